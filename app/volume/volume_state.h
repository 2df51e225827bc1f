#pragma once
// The program-wide state of the volume side: the two 512^3 volumes, the view and the
// render settings that persist between commands, and the busy flags of the long
// commands. One instance lives beside ProgramState for the whole run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrave::volume {

constexpr int kVolumeSide = 512;
constexpr size_t kVolumeSamples = size_t{1} << 27;  // 512^3
constexpr size_t kVolumeBytes = kVolumeSamples * sizeof(int16_t);

// 512 x 512 x 512 signed 16-bit CT numbers; element (x, y, z) at x + 512 * (y + 512 * z).
class VolumeBuffer {
 public:
  // A zero-filled volume whose pages are only touched when written (large blocks come
  // straight from the kernel's zero pages). nullptr when the memory is not available.
  static std::unique_ptr<VolumeBuffer> create();
  ~VolumeBuffer();
  VolumeBuffer(const VolumeBuffer&) = delete;
  VolumeBuffer& operator=(const VolumeBuffer&) = delete;

  int16_t* data() { return samples_; }
  const int16_t* data() const { return samples_; }
  int16_t& at(int x, int y, int z) { return samples_[index(x, y, z)]; }
  int16_t at(int x, int y, int z) const { return samples_[index(x, y, z)]; }

  static size_t index(int x, int y, int z) {
    return static_cast<size_t>(x) + kVolumeSide * (static_cast<size_t>(y) + kVolumeSide * static_cast<size_t>(z));
  }

  // Names the samples as they are, for the renderer to keep what it builds from them: unique across every buffer
  // of the run, and renewed by markChanged, which whoever writes the samples calls once done.
  uint64_t generation() const { return generation_; }
  void markChanged();

  // Every sample reads zero again, as in a new buffer; the memory goes back to the system until written.
  void clear();

 private:
  explicit VolumeBuffer(int16_t* samples) : samples_(samples) { markChanged(); }
  int16_t* samples_;
  uint64_t generation_ = 0;
};

// Spin, tilt and rotation in degrees.
struct ViewAngles {
  float spin = 0.0f;
  float tilt = 0.0f;
  float rotation = 0.0f;
};

// Red 0..255, green 256..511, blue 512..767.
using ColourTable = std::array<float, 768>;
// Specular exponent, diffuse weight, specular weight in entries 0..2; the rest stay 0.
using MaterialParams = std::array<float, 8>;

struct VolumeState {
  std::unique_ptr<VolumeBuffer> workingVolume;  // "vol": rendered and cut
  std::unique_ptr<VolumeBuffer> backupVolume;   // "vol.org": what depth cuts start from
  std::string volumeFileName;
  int16_t volumeLoaded = 0;

  ViewAngles viewAngles;
  ViewAngles typedAngles;            // the last answers to "Ang"
  std::array<float, 2> renderPan{};  // horizontal, vertical
  ColourTable colourTable{};
  MaterialParams materialParams{};
  int16_t parameterSetNumber = 0;  // 0 reads as 1

  // The render picture: 32-bit blue, green, red, unused; row 0 at the bottom.
  int16_t renderWidth = 0;
  int16_t renderHeight = 0;
  std::array<uint8_t, 40> renderDib{};
  std::vector<uint8_t> renderBuffer;

  int16_t renderBusy = 0;
  int16_t cutBusy = 0;
  bool assemblyRunning = false;  // "Volmake" reads the catalogue between its yields

  // The depth of the projection slab's centre or of the section, chosen by VS1 or the gauge while a
  // projection is shown (they cut only in the shaded mode).
  float slabCentre = 0.0f;

  std::array<float, 3> sliderCutAngles{};  // radians, for VS1
  std::array<float, 3> gaugeCutAngles{};   // radians, for the gauge VH1
};

}  // namespace kestrave::volume
