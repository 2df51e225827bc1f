/*
 * Filters a slice by weighting its spectrum between a forward and an inverse transform. The
 * analytic and retained variants differ only in where the weights come from, and both finish in
 * smoothWithTransfer. Working arrays last for one call.
 */
#include "frequency_smoothing.h"

#include <new>
#include <vector>

#include "fft.h"
#include "kernel_arithmetic.h"
#include "transfer_function.h"
#include "transfer_function_slot.h"

namespace tessik {
namespace {

void multiplyInPlace(float* a, const float* b, int count) {
  for (int i = 0; i < count; ++i) a[i] = a[i] * b[i];
}

}  // namespace

void smoothWithTransfer(int16_t* src, int16_t* dst, const float* tf) {
  try {
    std::vector<float> re(kTransferFloats);
    std::vector<float> im(kTransferFloats);
    complexTransform2d(src, re.data(), im.data(), kTransferSide, 1);
    // The same real weight on both parts scales a frequency's amplitude and, when not negative,
    // keeps its phase.
    multiplyInPlace(re.data(), tf, kTransferFloats);
    multiplyInPlace(im.data(), tf, kTransferFloats);
    complexTransform2d(src, re.data(), im.data(), kTransferSide, -1);
    // Rounded from re rather than copied from src, with halves going away from zero: -1.5 becomes
    // -2.
    for (int i = 0; i < kTransferFloats; ++i) dst[i] = arithmetic::store16(arithmetic::roundAwayFromZero(re[i]));
  } catch (const std::bad_alloc&) {
    // Without working memory both slices stay as they were.
  }
}

void smoothWithAnalyticTransfer(int16_t* src, int16_t* dst, float pixel, float f0, float p, int type) {
  try {
    std::vector<float> tf(kTransferFloats);
    fillAnalyticTransfer(tf.data(), pixel, f0, p, type);
    smoothWithTransfer(src, dst, tf.data());
  } catch (const std::bad_alloc&) {
  }
}

void smoothWithRetainedTransfer(int16_t* src, int16_t* dst) {
  const float* tf = transferSlot();
  if (tf == nullptr) return;
  smoothWithTransfer(src, dst, tf);
}

}  // namespace tessik
