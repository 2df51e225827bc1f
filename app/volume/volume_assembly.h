#pragma once
// "Volmake": the catalogued slices of one series resampled into the 512^3 working volume so
// that the spacing along the table axis equals the pixel size, planes centred in the cube.

#include <functional>
#include <string>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

constexpr float kWidestSpacing = 1.25f;  // mm; wider slice spacing makes no volume
constexpr int16_t kAirValue = -1000;

// The geometry of an assembly, from the first two slice positions and the pixel size.
struct AssemblyGeometry {
  float spacing = 0.0f;       // |position(0) - position(1)|, mm
  float pixelSpacing = 0.0f;  // mm; taken once, the events run between planes may show another slice
  float extent = 0.0f;        // floor(spacing * (n - 1) / PixelSpacing): the planes wanted
  int zlen = 0;               // extent, at most 512
  int z0 = 0;                 // first plane filled: (512 - zlen) \ 2
};

struct AssemblyResult {
  enum class Outcome {
    Assembled,       // planes z0 .. z0 + planes - 1 filled
    SpacingTooWide,  // spacing above 1.25 mm: the volume holds only air, no message
    Refused,         // nothing could be made; `message` says why (already shown)
  };
  Outcome outcome = Outcome::Refused;
  std::string message;
  int slices = 0;
  AssemblyGeometry geometry;
  int planes = 0;  // planes filled
};

// What the caller does around each plane: the progress counter and the yield.
struct AssemblyProgress {
  std::function<void(int plane)> planeStarted;
  std::function<void()> planeDone;
};

// Refusals that need no volume: fewer than two slices, the first two at the same position,
// a pixel size that is not positive, positions that are not numbers. Empty when sound.
std::string assemblyRefusal(const frame::ProgramState& state);

// The plane count and first plane for n slices; call only when assemblyRefusal is empty.
AssemblyGeometry assemblyGeometry(const frame::ProgramState& state);

// Fills the working volume with air and resamples the catalogue into it (steps 1 to 5 of
// "Volmake"). "z-length is too long." with the extent when more planes are wanted than the
// cube holds. The slice buffers and the pixel offset are used as work space. Each plane is
// written once: while the assembly yields, a plane not yet made holds what the volume held.
AssemblyResult assembleVolume(frame::ProgramState& state, VolumeBuffer& working, frame::TessikLibrary& tessik,
                              frame::OperatorDialogs& dialogs, const AssemblyProgress& progress);

// One interpolated plane: (1 - f) * (a + offset) + f * (b + offset) in single precision,
// to the nearest integer with ties to even, kept within the 16-bit range; written to `out`
// (which may be `a`), kSliceSamples samples.
void interpolatePlane(const int16_t* a, const int16_t* b, int16_t offset, float f, int16_t* out);
// The same, written to `a`.
void interpolatePlane(frame::SliceBuffer& a, const frame::SliceBuffer& b, int16_t offset, float f);

// The vertical section through row 256 with the first plane at the bottom:
// slice(x, 511 - z) = volume(x, 256, z).
void sectionPreview(const VolumeBuffer& volume, frame::SliceBuffer& slice);

}  // namespace kestrave::volume
