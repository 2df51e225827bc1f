#pragma once
// The real main window started in a temporary program folder (its own "TAVRIN.INI" and
// "ATEMP"), with the libraries of the build and a scripted operator.

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workstation/main_window.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace kestrave::testing {

class ProgramUnderTest {
 public:
  // presetFile: the content of "TAVRIN.INI", or nullopt for none; by default the build's file.
  explicit ProgramUnderTest(std::optional<std::string> presetFile = defaultPresetFile(),
                            std::string libraryFolder = programFolder()) {
    if (presetFile) folder.write("TAVRIN.INI", *presetFile);
    services.appFolder = folder.folder();
    services.libraryFolder = std::move(libraryFolder);
    services.dialogs = &dialogs;
    services.onMissingExport = [this](const std::string& message) { missingExports.push_back(message); };
  }

  static std::string defaultPresetFile() {
    std::ifstream in(programFolder() + "TAVRIN.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool start() {
    window = std::make_unique<workstation::MainWindow>(services);
    return window->runStartup();
  }

  frame::ProgramState& state() { return window->state(); }

  template <typename Control>
  Control* control(const char* name) {
    return window->findChild<Control*>(QString::fromLatin1(name));
  }

  // Writes a raw 512 x 512 slice file and appends its catalogue entry.
  frame::CatalogueEntry& addSlice(const std::string& name, const std::vector<int16_t>& samples, int16_t intercept = 0) {
    frame::CatalogueEntry entry;
    entry.fileName = name;
    entry.filePath = folder.writeSamples(name, samples);
    entry.matrixSize = 512;
    entry.rescaleIntercept = intercept;
    entry.kernel = "na";
    entry.seriesNumber = 1;
    entry.dfov = 256.0f;
    entry.fileNumber = frame::STONUM(name);
    state().imageCatalogue.append(entry);
    return state().imageCatalogue.entries[static_cast<size_t>(state().imageCatalogue.count - 1)];
  }

  TempFolder folder;
  ScriptedDialogs dialogs;
  workstation::ProgramServices services;
  std::vector<std::string> missingExports;
  std::unique_ptr<workstation::MainWindow> window;
};

// The window mapping of one CT number, written out independently of the library.
inline uint8_t referenceWindowByte(int ctNumber, int width, int level) {
  int half = static_cast<int16_t>(width) / 2;
  float hi = static_cast<float>(static_cast<int16_t>(level) + half);
  float lo = static_cast<float>(static_cast<int16_t>(level) - half);
  float v = static_cast<float>(ctNumber);
  if (v >= hi) return 255;
  if (v <= lo) return 0;
  return static_cast<uint8_t>(static_cast<int>((v - lo) / (hi - lo) * 255.0f + 0.5f));
}

// A slice with every value from -1100 to 2000 and a slope across it.
inline std::vector<int16_t> rampSlice(int salt = 0) {
  std::vector<int16_t> slice(512 * 512);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x)
      slice[static_cast<size_t>(y) * 512 + x] = static_cast<int16_t>(((x * 7 + y * 13 + salt) % 3101) - 1100);
  }
  return slice;
}

// 1000 where x + y is even, 1100 elsewhere.
inline std::vector<int16_t> checkerboard() {
  std::vector<int16_t> slice(512 * 512);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) slice[static_cast<size_t>(y) * 512 + x] = (x + y) % 2 == 0 ? 1000 : 1100;
  }
  return slice;
}

// "x0,y0,width,height" of a region, for comparisons that name all four.
inline QString regionText(const kestrave::frame::RoiRect& region) {
  return QStringLiteral("%1,%2,%3,%4").arg(region.x0).arg(region.y0).arg(region.width).arg(region.height);
}

inline int grey(const QImage& image, int x, int y) {
  return qRed(image.pixel(x, y));
}

}  // namespace kestrave::testing
