#include "volume/volume_assembly.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/number_conventions.h"
#include "frame/slice_loader.h"
#include "volume/slice_read_ahead.h"

namespace kestrave::volume {

namespace {

[[maybe_unused]] int16_t nearestEven16(float value) {
  const float rounded = std::nearbyint(value);
  if (rounded >= 32767.0f) return 32767;
  if (rounded <= -32768.0f) return -32768;
  return static_cast<int16_t>(rounded);
}

std::string describeUnreadable(const frame::ProgramState& state, int index, const frame::SliceLoadResult& load) {
  const std::string& path = load.unreadablePath.empty()
                                ? state.imageCatalogue.entries[static_cast<size_t>(index)].filePath
                                : load.unreadablePath;
  const std::string why = load.failure.empty() ? std::string() : ", " + load.failure;
  return "Slice " + std::to_string(index + 1) + " cannot be read (" + path + why + "): volume assembly stopped.";
}

struct CachedSlice {
  int entry = -1;  // catalogue entry held, -1 for none
  int16_t offset = 0;
  std::unique_ptr<frame::SliceBuffer> pixels = std::make_unique<frame::SliceBuffer>();
};

// Plane k lies between entries r and r + 1, at the fraction f from r.
struct PlanePosition {
  int entry;  // r
  float f;
};

// Planes k = 0, 1, ... until the last slice is reached or the cube is full.
std::vector<PlanePosition> planePositions(const AssemblyGeometry& geometry, int slices) {
  std::vector<PlanePosition> planes;
  for (int k = 0; k < kVolumeSide; ++k) {
    const float d = static_cast<float>(k) * geometry.pixelSpacing;
    const float t = d / geometry.spacing;
    const float whole = std::floor(t);
    const float f = t - whole;
    if (whole + 1.0f > static_cast<float>(slices - 1)) break;
    if (k + geometry.z0 >= kVolumeSide) break;  // never past the cube, whatever the rounding
    planes.push_back({static_cast<int>(whole), f});
  }
  return planes;
}

// Each entry the planes take, once and in ascending order, where it can be read ahead.
std::vector<SliceReadAhead::Request> readAheadRequests(const frame::ProgramState& state,
                                                       const std::vector<PlanePosition>& planes) {
  std::vector<SliceReadAhead::Request> requests;
  int next = 0;  // entries below it are listed or passed over
  for (const PlanePosition& plane : planes) {
    for (int entry = std::max(next, plane.entry); entry <= plane.entry + 1; ++entry) {
      const frame::CatalogueEntry& stored = state.imageCatalogue.entries[static_cast<size_t>(entry)];
      if (frame::isStoredSlice(stored)) requests.push_back({entry, stored});
    }
    next = std::max(next, plane.entry + 2);
  }
  return requests;
}

}  // namespace

std::string assemblyRefusal(const frame::ProgramState& state) {
  const int n = state.imageCatalogue.count;
  if (n < 2) return "Volmake needs at least two slices.";
  const float first = state.imageCatalogue.entries[0].slicePosition;
  const float second = state.imageCatalogue.entries[1].slicePosition;
  if (!std::isfinite(first) || !std::isfinite(second)) return "The slice positions are not numbers: no volume made.";
  if (first == second) return "The first two slices lie at the same position: no volume made.";
  if (!(state.pixelSpacing > 0.0f) || !std::isfinite(state.pixelSpacing)) {
    std::string size = frame::writeSignedBlankSingle(state.pixelSpacing);
    if (!size.empty() && size[0] == ' ') size.erase(0, 1);
    return "The pixel size is " + size + " mm: no volume made.";
  }
  return std::string();
}

AssemblyGeometry assemblyGeometry(const frame::ProgramState& state) {
  AssemblyGeometry geometry;
  const int n = state.imageCatalogue.count;
  geometry.spacing =
      std::fabs(state.imageCatalogue.entries[0].slicePosition - state.imageCatalogue.entries[1].slicePosition);
  geometry.pixelSpacing = state.pixelSpacing;
  const float wanted = geometry.spacing * static_cast<float>(n - 1);
  geometry.extent = std::floor(wanted / geometry.pixelSpacing);
  geometry.zlen = geometry.extent > static_cast<float>(kVolumeSide) ? kVolumeSide : static_cast<int>(geometry.extent);
  geometry.z0 = (kVolumeSide - geometry.zlen) / 2;
  return geometry;
}

void interpolatePlane(const int16_t* a, const int16_t* b, int16_t offset, float f, int16_t* out) {
  const float keep = 1.0f - f;
#if defined(__SSE2__)
  // Eight samples at a time, each with the operations of the scalar form: exact conversions of the sums, the
  // two products and their sum in single precision; the conversion to integers rounds as the current rounding
  // mode does (to nearest, ties to even, like nearbyint), and the packing saturates to the 16-bit range.
  const __m128 keepLanes = _mm_set1_ps(keep);
  const __m128 fLanes = _mm_set1_ps(f);
  const __m128i offsetLanes = _mm_set1_epi32(offset);
  const auto widen = [&offsetLanes](__m128i eight, __m128& low, __m128& high) {
    low = _mm_cvtepi32_ps(_mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(eight, eight), 16), offsetLanes));
    high = _mm_cvtepi32_ps(_mm_add_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(eight, eight), 16), offsetLanes));
  };
  static_assert(frame::kSliceSamples % 8 == 0, "whole groups of eight");
  for (size_t i = 0; i < frame::kSliceSamples; i += 8) {
    __m128 firstLow, firstHigh, secondLow, secondHigh;
    widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), firstLow, firstHigh);
    widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), secondLow, secondHigh);
    const __m128 low = _mm_add_ps(_mm_mul_ps(keepLanes, firstLow), _mm_mul_ps(fLanes, secondLow));
    const __m128 high = _mm_add_ps(_mm_mul_ps(keepLanes, firstHigh), _mm_mul_ps(fLanes, secondHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(low), _mm_cvtps_epi32(high)));
  }
#else
  for (size_t i = 0; i < frame::kSliceSamples; ++i) {
    const float first = static_cast<float>(a[i] + offset);
    const float second = static_cast<float>(b[i] + offset);
    out[i] = nearestEven16(keep * first + f * second);
  }
#endif
}

void interpolatePlane(frame::SliceBuffer& a, const frame::SliceBuffer& b, int16_t offset, float f) {
  interpolatePlane(a.data(), b.data(), offset, f, a.data());
}

void sectionPreview(const VolumeBuffer& volume, frame::SliceBuffer& slice) {
  for (int z = 0; z < kVolumeSide; ++z) {
    for (int x = 0; x < kVolumeSide; ++x) {
      slice[static_cast<size_t>(kVolumeSide - 1 - z) * kVolumeSide + static_cast<size_t>(x)] = volume.at(x, 256, z);
    }
  }
}

AssemblyResult assembleVolume(frame::ProgramState& state, VolumeBuffer& working, frame::TessikLibrary& tessik,
                              frame::OperatorDialogs& dialogs, const AssemblyProgress& progress) {
  AssemblyResult result;
  result.slices = state.imageCatalogue.count;
  result.message = assemblyRefusal(state);
  if (!result.message.empty()) {
    dialogs.messageBox(result.message);
    return result;
  }
  const int n = result.slices;
  result.geometry = assemblyGeometry(state);
  const AssemblyGeometry& geometry = result.geometry;
  // Every plane is written once: the planes that no slice reaches are filled with air, the others take their
  // interpolated values straight.
  const auto fillAir = [&](int firstPlane, int endPlane) {
    if (firstPlane >= endPlane) return;
    tessik.var2clr(working.data() + VolumeBuffer::index(0, 0, firstPlane), kAirValue,
                   static_cast<int32_t>(size_t{frame::kSliceSamples} * static_cast<size_t>(endPlane - firstPlane)));
  };
  if (geometry.spacing > kWidestSpacing) {
    fillAir(0, kVolumeSide);
    result.outcome = AssemblyResult::Outcome::SpacingTooWide;
    return result;
  }
  if (geometry.extent > static_cast<float>(kVolumeSide)) {
    dialogs.messageBox("z-length is too long." + frame::writeSignedBlankSingle(geometry.extent));
  }
  const std::vector<PlanePosition> planes = planePositions(geometry, n);
  fillAir(0, geometry.z0);

  // The files are read on another thread, each once, while the planes are made.
  SliceReadAhead reader(readAheadRequests(state, planes), state.scratchFilePath());

  // Neighbouring planes mostly take the same pair of slices: each slice is read once and kept. The slice
  // buffer and the pixel offset are left as loading both slices for every plane would leave them; `shown`
  // follows what the slice buffer would hold meanwhile, without copying it there for every plane.
  frame::SliceLoadResult lastLoad;
  CachedSlice lower;
  CachedSlice upper;
  const frame::SliceBuffer* shown = &state.sliceBuffer;
  int16_t shownOffset = state.pixelOffset;
  const auto loadInto = [&](CachedSlice& slot, int entry) {
    if (std::unique_ptr<frame::SliceBuffer> pixels = reader.take(entry)) {
      reader.giveBack(std::exchange(slot.pixels, std::move(pixels)));
      slot.offset = state.imageCatalogue.entries[static_cast<size_t>(entry)].rescaleIntercept;
      slot.entry = entry;
    } else {
      // Loaded here, into the slice buffer as the loads so far would have left it: an entry whose matrix is
      // not read keeps it.
      if (shown != &state.sliceBuffer) tessik.var2trn(state.sliceBuffer.data(), shown->data(), frame::kSliceSamples);
      state.pixelOffset = shownOffset;
      shown = &state.sliceBuffer;
      lastLoad = frame::LoadCatalogueSlice(state, entry);
      if (lastLoad.outcome == frame::SliceLoadResult::Outcome::Unreadable) return false;
      tessik.var2trn(slot.pixels->data(), state.sliceBuffer.data(), frame::kSliceSamples);
      slot.offset = state.pixelOffset;
      // Such an entry is loaded again each time it is needed.
      slot.entry = lastLoad.outcome == frame::SliceLoadResult::Outcome::Loaded ? entry : -1;
    }
    shown = slot.pixels.get();
    shownOffset = slot.offset;
    return true;
  };
  // The work slice holds the last plane made, or the lower slice when its partner could not be read.
  const int16_t* lastWork = nullptr;
  const auto finish = [&] {
    if (shown != &state.sliceBuffer) tessik.var2trn(state.sliceBuffer.data(), shown->data(), frame::kSliceSamples);
    state.pixelOffset = shownOffset;
    if (lastWork) tessik.var2trn(state.workSliceBuffer.data(), lastWork, frame::kSliceSamples);
    fillAir(geometry.z0 + result.planes, kVolumeSide);
  };
  const auto refuse = [&](int entry) {
    finish();
    result.message = describeUnreadable(state, entry, lastLoad);
    dialogs.messageBox(result.message);
    result.outcome = AssemblyResult::Outcome::Refused;
    return result;
  };
  for (int k = 0; k < kVolumeSide; ++k) {
    if (progress.planeStarted) progress.planeStarted(k);
    if (k >= static_cast<int>(planes.size())) break;  // the last slice is reached
    const int r = planes[static_cast<size_t>(k)].entry;

    // Entry r as the lower slice, entry r + 1 as the upper one with its offset.
    if (lower.entry != r) {
      if (upper.entry == r) {
        std::swap(lower, upper);
      } else if (!loadInto(lower, r)) {
        return refuse(r);
      }
    }
    if (upper.entry != r + 1) {
      if (!loadInto(upper, r + 1)) {
        lastWork = lower.pixels->data();
        return refuse(r + 1);
      }
      // The next slice is decoded (when compressed) while these planes are made.
      frame::PrefetchCatalogueSlice(state, r + 2);
    } else {
      shown = upper.pixels.get();
      shownOffset = upper.offset;
    }
    int16_t* plane = working.data() + VolumeBuffer::index(0, 0, k + geometry.z0);
    interpolatePlane(lower.pixels->data(), upper.pixels->data(), upper.offset, planes[static_cast<size_t>(k)].f, plane);
    lastWork = plane;
    result.planes = k + 1;
    if (progress.planeDone) progress.planeDone();
  }
  finish();
  result.outcome = AssemblyResult::Outcome::Assembled;
  return result;
}

}  // namespace kestrave::volume
