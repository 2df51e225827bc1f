#pragma once
// The program-wide state shared by every command of the program. It lives for the whole
// run and nothing of it is saved at the end. Allocate it on the heap (it holds several
// slice-sized buffers).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/catalogue.h"
#include "frame/window_presets.h"

namespace kestrave::frame {

class EncodedDicomService;

constexpr int kSliceSide = 512;
constexpr int kSliceSamples = kSliceSide * kSliceSide;

// Row-major, row 0 at the top; element (x, y) at y * side + x.
using SliceBuffer = std::array<int16_t, kSliceSamples>;
using StagingBuffer1024 = std::array<int16_t, 1024 * 1024>;
using StagingBuffer768 = std::array<int16_t, 768 * 768>;

// The 8-bit picture of the main view: a 40-byte bitmap information header, a 256-entry
// palette of (blue, green, red, 0) and 512 x 512 palette indices stored bottom-up
// (image row r at byte (511 - r) * 512).
struct DisplayPicture {
  std::array<uint8_t, 40> header{};
  std::array<uint8_t, 1024> palette{};
  std::array<uint8_t, kSliceSamples> pixels{};

  // Header for a bottom-up 512 x 512 8-bit picture and the linear grey palette.
  void fillHeaderAndPalette();
};

// Inclusive pixel ranges: columns x0 .. x0 + width, rows y0 .. y0 + height.
struct RoiRect {
  int16_t x0 = 240;
  int16_t y0 = 240;
  int16_t width = 50;
  int16_t height = 50;
};

struct RenderTint {
  float red = 150.0f;
  float green = 70.0f;
  float blue = 0.0f;
  float factor = 0.5f;
};

struct ProgramState {
  std::string appFolder;  // the program's folder followed by "/"
  std::string versionText;

  SliceBuffer sliceBuffer{};
  SliceBuffer workSliceBuffer{};
  StagingBuffer1024 stagingBuffer1024{};
  StagingBuffer768 stagingBuffer768{};
  DisplayPicture displayPicture;

  ImageCatalogue imageCatalogue;
  int16_t currentImageIndex = 0;
  int16_t pixelOffset = 0;

  int16_t windowWidth = 500;
  int16_t windowLevel = 30;
  WindowPresets windowPresets{};  // all zero until "TAVRIN.INI" is read

  int16_t displayMode = 0;  // 0 slice shown, 1 rendered picture shown
  int16_t magnificationStep = 0;

  RoiRect roiRect;
  std::string roiText;  // last region result, printed at the foot of the view

  float pi = 0.0f;
  float twoPi = 0.0f;
  RenderTint renderTint;

  std::string importFolder;
  std::string importFileName;
  float pixelSpacing = 0.0f;
  float dfov = 0.0f;
  int16_t sortDescending = 0;
  // The decoding worker and the decoded frames of compressed entries; made at the first use.
  std::shared_ptr<EncodedDicomService> encodedDicom;

  // Where "TAVRIN.INI" and "PARAM.DAT", and the scratch file, lie: the program's folder
  // unless start-up chose the user's folders (an installed program). Each ends with '/'.
  std::string configFolder;
  std::string cacheFolder;
  bool filesWritable = true;  // false once the operator was told that nothing written is kept

  std::string presetFilePath() const { return (configFolder.empty() ? appFolder : configFolder) + "TAVRIN.INI"; }
  std::string parameterFilePath() const { return (configFolder.empty() ? appFolder : configFolder) + "PARAM.DAT"; }
  std::string scratchFilePath() const { return (cacheFolder.empty() ? appFolder : cacheFolder) + "ATEMP"; }
};

}  // namespace kestrave::frame
