#include "phantom.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "kestrave/huge_pages.h"

namespace kestrave::phantom {
namespace {

// Small, fast, reproducible generator (xorshift32) for the noise.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  // Roughly normal with the given standard deviation (sum of four uniforms).
  float next(float deviation) {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += static_cast<float>(step() >> 8) * (1.0f / 16777216.0f);
    return (sum - 2.0f) * 1.7320508f * deviation;
  }

 private:
  uint32_t step() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t state_;
};

float square(float v) { return v * v; }

// CT number of the torso at normalised coordinates (-1..1 on each axis), without noise.
float tissueAt(float fx, float fy, float fz) {
  const float bodyRadius = square(fx / 0.80f) + square(fy / 0.55f);
  if (std::fabs(fz) > 0.92f || bodyRadius > 1.0f) return -1000.0f;

  // Spine: vertebral bodies along z behind the centre, separated by discs.
  const float spineRadius = std::sqrt(square(fx) + square(fy - 0.30f));
  const float vertebraPhase = std::fabs(std::fmod(fz + 1.0f, 0.12f) - 0.06f);
  if (spineRadius < 0.09f && vertebraPhase < 0.045f) return spineRadius > 0.07f ? 1300.0f : 500.0f;
  if (spineRadius < 0.09f) return 90.0f;

  // Ribs: thin elliptic hoops in the upper half, open at the front.
  if (fz < -0.05f && fz > -0.85f && fy > -0.40f) {
    const float ribPhase = std::fabs(std::fmod(fz + 1.0f, 0.10f) - 0.05f);
    const float hoop = std::sqrt(square(fx / 0.70f) + square(fy / 0.47f));
    if (ribPhase < 0.018f && std::fabs(hoop - 1.0f) < 0.04f) return 1100.0f;
  }

  // Pelvic ring in the lower part.
  if (fz > 0.55f && fz < 0.80f) {
    const float ring = std::sqrt(square(fx / 0.55f) + square((fy - 0.05f) / 0.38f));
    if (std::fabs(ring - 1.0f) < 0.07f) return 900.0f + 500.0f * (fz - 0.55f) * 4.0f;
  }

  // Organs: a liver-like region and a fatty layer under the skin.
  if (square((fx + 0.30f) / 0.30f) + square((fy + 0.05f) / 0.25f) + square((fz - 0.10f) / 0.30f) < 1.0f) return 60.0f;
  if (bodyRadius > 0.85f) return -90.0f;
  return 40.0f;
}

}  // namespace

std::vector<int16_t> makeVolume(int size, uint32_t seed) {
  if (size <= 0) return {};
  const size_t count = static_cast<size_t>(size) * size * size;
  std::vector<int16_t> samples;
  // Fresh pages from the system, not yet touched: huge pages, as the program asks for its volume, so that a render
  // of a large phantom costs what a render of the program's volume costs.
  samples.reserve(count);
  adviseHugePages(samples.data(), count * sizeof(int16_t));
  samples.resize(count);
  Noise noise(seed);
  const float scale = 2.0f / static_cast<float>(size);
  size_t index = 0;
  for (int z = 0; z < size; ++z) {
    const float fz = (static_cast<float>(z) + 0.5f) * scale - 1.0f;
    for (int y = 0; y < size; ++y) {
      const float fy = (static_cast<float>(y) + 0.5f) * scale - 1.0f;
      for (int x = 0; x < size; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f) * scale - 1.0f;
        const float base = tissueAt(fx, fy, fz);
        const float deviation = base <= -1000.0f ? 3.0f : 8.0f;
        float value = std::nearbyint(base + noise.next(deviation));
        if (value < -1024.0f) value = -1024.0f;
        if (base > -1000.0f && base < 100.0f && value < -200.0f) value = -200.0f;
        samples[index++] = static_cast<int16_t>(value);
      }
    }
  }
  return samples;
}

bool writeVolumeFile(const std::string& path, const std::vector<int16_t>& samples) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  std::vector<unsigned char> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto value = static_cast<uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<unsigned char>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(value >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return std::fclose(file.release()) == 0;
}

}  // namespace kestrave::phantom
