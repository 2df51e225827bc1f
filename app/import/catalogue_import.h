#pragma once
// Appending parsed DICOM files and raw slices to the catalogue: the Qt-free part of the
// import commands. Progress (the caption) and yielding to pending events are left to the
// caller through callbacks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/catalogue.h"
#include "frame/program_state.h"
#include "import/dicom_reader.h"
#include "import/skipped_files.h"

namespace kestrave::import {

// Raw slice files from this size up are skipped.
constexpr int64_t kRawSliceSizeLimit = 900000;
// Paths taken from one drop on the picture; the rest of a larger drop is refused.
constexpr int kMaximumDroppedFiles = 999;

// The catalogue entry of an accepted DICOM file.
frame::CatalogueEntry entryFromHeader(const ParsedHeader& header, const std::string& fileName, TransferSyntaxKind kind);

// The catalogue entry of a raw slice, the k-th file listed (counting every listed file).
frame::CatalogueEntry rawSliceEntry(const std::string& fileName, const std::string& filePath, int k, float increment,
                                    float dfov);

// Parses one file and copies the values the reader shares with the program (pixel offset,
// pixel spacing, field of view) into the state when the file was recognised.
TransferSyntaxKind parseIntoState(frame::ProgramState& state, DicomReader& reader, const std::string& path);

// Appends the parsed file when its kind is accepted (0 or 1, and 2 when acceptBigEndian) and
// the catalogue has room. True when an entry was added.
bool appendParsed(frame::ProgramState& state, const DicomReader& reader, const std::string& fileName,
                  bool acceptBigEndian);

// One file read into the catalogue: with the program's reader, and through GDCM when the reader
// rejects it (every frame of a multi-frame file becomes an entry, while there is room).
struct FileImport {
  int added = 0;            // entries appended
  bool skipped = false;     // the file was passed over (reason and detail say why)
  SkipReason reason = SkipReason::Unreadable;
  std::string detail;
  bool unreadable = false;  // the program's reader could not open or read it
};
FileImport importFile(frame::ProgramState& state, DicomReader& reader, const std::string& path,
                      const std::string& fileName, bool acceptBigEndian);

struct ImportProgress {
  std::function<void(const std::string& caption)> caption;  // the window caption
  std::function<void()> yield;                              // let pending events run
  SkippedFiles* skipped = nullptr;                          // files passed over, when wanted
};

// "Read": every file of the folder prefix in state.importFolder, appended while the
// catalogue has room. The caption shows the count and name of each accepted file; events run
// after every listed file. Returns the index of the first added entry (the count before).
int importDicomFolder(frame::ProgramState& state, DicomReader& reader, const ImportProgress& progress);

// "RawRead": every "*.raw" file of state.importFolder shorter than kRawSliceSizeLimit, at
// position k * increment for the k-th listed file. The caption shows the count and name after
// every listed file, and events run after each. Returns the count before.
int importRawFolder(frame::ProgramState& state, float increment, float dfov, const ImportProgress& progress);

// A drop on the picture: the first kMaximumDroppedFiles paths, in order, without yielding;
// the caption shows each path. Returns the count before.
int importDroppedFiles(frame::ProgramState& state, DicomReader& reader, const std::vector<std::string>& paths,
                       const ImportProgress& progress);

}  // namespace kestrave::import
