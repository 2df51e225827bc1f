#include "volume/volume_assembly.h"

#include <cmath>
#include <memory>
#include <utility>

#include "frame/number_conventions.h"
#include "frame/slice_loader.h"

namespace kestrave::volume {

namespace {

int16_t nearestEven16(float value) {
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

void interpolatePlane(frame::SliceBuffer& a, const frame::SliceBuffer& b, int16_t offset, float f) {
  const float keep = 1.0f - f;
  for (size_t i = 0; i < a.size(); ++i) {
    const float first = static_cast<float>(a[i] + offset);
    const float second = static_cast<float>(b[i] + offset);
    a[i] = nearestEven16(keep * first + f * second);
  }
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
  tessik.var2clr(working.data(), kAirValue, static_cast<int32_t>(kVolumeSamples));
  const int n = result.slices;
  result.geometry = assemblyGeometry(state);
  const AssemblyGeometry& geometry = result.geometry;
  if (geometry.spacing > kWidestSpacing) {
    result.outcome = AssemblyResult::Outcome::SpacingTooWide;
    return result;
  }
  if (geometry.extent > static_cast<float>(kVolumeSide)) {
    dialogs.messageBox("z-length is too long." + frame::writeSignedBlankSingle(geometry.extent));
  }

  // Neighbouring planes mostly take the same pair of slices: each slice is read once and
  // kept, and the slice buffer is given exactly what loading it again would give.
  frame::SliceLoadResult lastLoad;
  CachedSlice lower;
  CachedSlice upper;
  const auto loadInto = [&state, &tessik, &lastLoad](CachedSlice& slot, int entry) {
    lastLoad = frame::LoadCatalogueSlice(state, entry);
    if (lastLoad.outcome == frame::SliceLoadResult::Outcome::Unreadable) return false;
    tessik.var2trn(slot.pixels->data(), state.sliceBuffer.data(), frame::kSliceSamples);
    slot.offset = state.pixelOffset;
    // A matrix that is not read leaves the buffer as it was: such an entry is read again each time.
    slot.entry = lastLoad.outcome == frame::SliceLoadResult::Outcome::Loaded ? entry : -1;
    return true;
  };
  const auto refuse = [&](int entry) {
    result.message = describeUnreadable(state, entry, lastLoad);
    dialogs.messageBox(result.message);
    result.outcome = AssemblyResult::Outcome::Refused;
    return result;
  };
  for (int k = 0; k < kVolumeSide; ++k) {
    if (progress.planeStarted) progress.planeStarted(k);
    const float d = static_cast<float>(k) * geometry.pixelSpacing;
    const float t = d / geometry.spacing;
    const float whole = std::floor(t);
    const float f = t - whole;
    if (whole + 1.0f > static_cast<float>(n - 1)) break;
    const int r = static_cast<int>(whole);
    if (k + geometry.z0 >= kVolumeSide) break;  // never past the cube, whatever the rounding

    // Entry r into the work slice, entry r + 1 into the slice buffer with its offset.
    if (lower.entry != r) {
      if (upper.entry == r) {
        std::swap(lower, upper);
      } else if (!loadInto(lower, r)) {
        return refuse(r);
      }
    }
    tessik.var2trn(state.workSliceBuffer.data(), lower.pixels->data(), frame::kSliceSamples);
    if (upper.entry != r + 1) {
      if (!loadInto(upper, r + 1)) return refuse(r + 1);
      // The next slice is decoded (when compressed) while these planes are made.
      frame::PrefetchCatalogueSlice(state, r + 2);
    } else {
      tessik.var2trn(state.sliceBuffer.data(), upper.pixels->data(), frame::kSliceSamples);
      state.pixelOffset = upper.offset;
    }
    interpolatePlane(state.workSliceBuffer, state.sliceBuffer, state.pixelOffset, f);
    tessik.var2trn(working.data() + VolumeBuffer::index(0, 0, k + geometry.z0), state.workSliceBuffer.data(),
                   frame::kSliceSamples);
    result.planes = k + 1;
    if (progress.planeDone) progress.planeDone();
  }
  result.outcome = AssemblyResult::Outcome::Assembled;
  return result;
}

}  // namespace kestrave::volume
