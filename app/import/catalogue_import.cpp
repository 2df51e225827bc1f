/*
 * Turns the files of a folder or a drop into catalogue entries. The DICOM loops give each file to
 * importFile, which parses it with one reader reused for all files and appends an entry for an
 * accepted encoding; a file the reader does not recognise is tried as an encoded one and may add
 * an entry per frame. Raw files have no header, so their geometry comes from the caller. Each loop
 * returns the catalogue count from before it began, which is the index of the first new entry.
 */
#include "import/catalogue_import.h"

#include <sys/stat.h>

#include <algorithm>

#include "frame/number_conventions.h"
#include "import/encoded_import.h"
#include "import/folder_listing.h"

namespace kestrave::import {
namespace {

bool isAccepted(TransferSyntaxKind kind, bool acceptBigEndian) {
  // Little-endian files pass in either form; big-endian ones pass only when the caller asks for
  // them.
  return kind == TransferSyntaxKind::ImplicitLittleEndian || kind == TransferSyntaxKind::ExplicitLittleEndian ||
         (acceptBigEndian && kind == TransferSyntaxKind::ExplicitBigEndian);
}

// Size of a regular file, or -1.
int64_t regularFileSize(const std::string& path) {
  struct stat status {};
  // Folders and other special files give -1 just as missing ones do, so the caller needs a single
  // test for "not usable".
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return status.st_size;
}

std::string countCaption(int count, const std::string& name) {
  // The blank style puts a space in front of the count: 12 and "a.dcm" give " 12 a.dcm".
  return frame::writeSignedBlank(count) + " " + name;
}

// A listed file that could not be read when its turn came (it vanished, or changed length
// while being read) is skipped, but the operator is told which one.
std::string unreadableCaption(const std::string& name) {
  return "Cannot read " + name;
}

// The values a recognised file shares with the program: its pixel offset, pixel spacing and
// field of view.
void shareHeaderValues(frame::ProgramState& state, const ParsedHeader& header) {
  state.pixelOffset = header.rescaleIntercept;
  state.pixelSpacing = header.pixelSpacing;
  state.dfov = header.dfov;
}

}  // namespace

frame::CatalogueEntry entryFromHeader(const ParsedHeader& header, const std::string& fileName,
                                      TransferSyntaxKind kind) {
  frame::CatalogueEntry entry;
  entry.fileName = fileName;
  entry.filePath = header.filePath;
  entry.patientName = header.patientName;
  entry.kernel = header.kernel;
  entry.slicePosition = header.slicePosition;
  entry.seriesNumber = header.seriesNumber;
  entry.pixelDataOffset = header.pixelDataOffset;
  entry.rescaleIntercept = header.rescaleIntercept;
  entry.sliceThickness = header.sliceThickness;
  entry.dfov = header.dfov;
  entry.exposureTime = header.exposureTime;
  entry.matrixSize = header.columns;
  entry.exposure = header.exposure;
  entry.tubeCurrent = header.tubeCurrent;
  entry.ctdiVol = header.ctdiVol;
  entry.kv = header.kv;
  entry.fileNumber = frame::STONUM(fileName);
  entry.patientNumber = frame::STONUM(header.patientName);
  entry.kernelNumber = frame::STONUM(header.kernel);
  // The slice loader exchanges the bytes of each sample when this is set.
  entry.bigEndianPixels = kind == TransferSyntaxKind::ExplicitBigEndian;
  return entry;
}

frame::CatalogueEntry rawSliceEntry(const std::string& fileName, const std::string& filePath, int k, float increment,
                                    float dfov) {
  frame::CatalogueEntry entry;
  entry.fileName = fileName;
  entry.filePath = filePath;
  entry.pixelDataOffset = 0;
  entry.matrixSize = 512;
  // Positions follow from the place in the listing: with an increment of 2.5 the file at k = 3
  // lies at 7.5.
  entry.slicePosition = static_cast<float>(k) * increment;
  entry.sliceThickness = increment;
  entry.dfov = dfov;
  entry.seriesNumber = 1;
  entry.kernel = "na";
  entry.fileNumber = frame::STONUM(fileName);
  return entry;
}

TransferSyntaxKind parseIntoState(frame::ProgramState& state, DicomReader& reader, const std::string& path) {
  // DCMANA takes no path, so it goes into the header first; entryFromHeader later copies it from
  // there into the entry.
  reader.header().filePath = path;
  const TransferSyntaxKind kind = reader.DCMANA();
  // The values are shared as soon as the file is recognised, even if no entry is appended for it
  // afterwards.
  if (kind != TransferSyntaxKind::Unrecognised) shareHeaderValues(state, reader.header());
  return kind;
}

bool appendParsed(frame::ProgramState& state, const DicomReader& reader, const std::string& fileName,
                  bool acceptBigEndian) {
  // Works on what the reader holds from its last parse, so parseIntoState must have run for this
  // same file.
  if (!isAccepted(reader.kind(), acceptBigEndian)) return false;
  return state.imageCatalogue.append(entryFromHeader(reader.header(), fileName, reader.kind()));
}

FileImport importFile(frame::ProgramState& state, DicomReader& reader, const std::string& path,
                      const std::string& fileName, bool acceptBigEndian) {
  FileImport result;
  const int before = state.imageCatalogue.count;
  const TransferSyntaxKind kind = parseIntoState(state, reader, path);
  if (appendParsed(state, reader, fileName, acceptBigEndian)) {
    result.added = 1;
    return result;
  }
  // Assumed from here on; the branches that turn out not to be a refusal of the file clear it
  // again.
  result.skipped = true;
  // Asked before the encoding is judged, so a read failure is reported as such and not tried as a
  // compressed file.
  if (reader.fileUnreadable()) {
    result.unreadable = true;
    result.reason = SkipReason::Unreadable;
    return result;
  }
  if (kind == TransferSyntaxKind::ExplicitBigEndian) {
    result.reason = SkipReason::UnreadableEncoding;
    result.detail = "explicit VR big endian, read from a drop on the window";
    return result;
  }
  if (kind != TransferSyntaxKind::Unrecognised) {  // accepted by the reader, but no room left
    // A full catalogue counts as neither added nor skipped, so the file does not appear in the
    // operator's list of skipped files.
    result.skipped = false;
    return result;
  }

  const EncodedFileHeaders encoded = readEncodedHeaders(frame::encodedDicomOf(state), path);
  if (!encoded.accepted) {
    result.reason = encoded.reason;
    result.detail = encoded.detail;
    return result;
  }
  result.skipped = false;
  // The plain parser shared nothing for this file, so the first frame supplies the values. This
  // relies on an accepted file having at least one header.
  shareHeaderValues(state, encoded.headers.front());
  for (size_t k = 0; k < encoded.headers.size(); ++k) {
    frame::CatalogueEntry entry =
        entryFromHeader(encoded.headers[k], fileName, TransferSyntaxKind::ExplicitLittleEndian);
    // A frame number of 0 or more makes the slice loader decode the entry instead of reading
    // samples at its pixel offset.
    entry.encodedFrame = static_cast<int32_t>(k);
    if (!state.imageCatalogue.append(entry)) break;
  }
  // Counted from the catalogue because the loop may stop early: 40 frames with room for 10 give
  // 10.
  result.added = state.imageCatalogue.count - before;
  return result;
}

int importDicomFolder(frame::ProgramState& state, DicomReader& reader, const ImportProgress& progress) {
  const int start = state.imageCatalogue.count;
  for (const std::string& name : listFolder(state.importFolder, "*.*")) {
    // Tested before each file, so none is parsed once there is no room for its entry.
    if (state.imageCatalogue.count >= frame::kCatalogueCapacity) break;
    state.importFileName = name;
    const FileImport file = importFile(state, reader, state.importFolder + name, name, false);
    if (file.added > 0 && progress.caption) {
      progress.caption(countCaption(state.imageCatalogue.count, name));
    } else if (file.unreadable && progress.caption) {
      progress.caption(unreadableCaption(name));
    }
    if (file.skipped && progress.skipped) progress.skipped->add(file.reason, name);
    if (progress.yield) progress.yield();
  }
  return start;
}

int importRawFolder(frame::ProgramState& state, float increment, float dfov, const ImportProgress& progress) {
  const int start = state.imageCatalogue.count;
  int k = 0;
  for (const std::string& name : listFolder(state.importFolder, "*.raw")) {
    if (state.imageCatalogue.count >= frame::kCatalogueCapacity) break;
    state.importFileName = name;
    const std::string path = state.importFolder + name;
    const int64_t size = regularFileSize(path);
    // The lower bound drops the -1 of an unusable file, which would otherwise pass as smaller than
    // the limit.
    if (size >= 0 && size < kRawSliceSizeLimit) {
      state.imageCatalogue.append(rawSliceEntry(name, path, k, increment, dfov));
    }
    if (progress.caption) progress.caption(countCaption(state.imageCatalogue.count, name));
    // Advances for refused files too, so the others keep their positions: the third file lies at
    // twice the increment even when the second was left out.
    ++k;
    if (progress.yield) progress.yield();
  }
  return start;
}

int importDroppedFiles(frame::ProgramState& state, DicomReader& reader, const std::vector<std::string>& paths,
                       const ImportProgress& progress) {
  const int start = state.imageCatalogue.count;
  // Paths beyond the maximum are ignored without a caption or an entry in the skipped list.
  const size_t taken = std::min(paths.size(), static_cast<size_t>(kMaximumDroppedFiles));
  for (size_t i = 0; i < taken && state.imageCatalogue.count < frame::kCatalogueCapacity; ++i) {
    // Shown before the file is read, so the caption of a failed read replaces it.
    if (progress.caption) progress.caption(paths[i]);
    const FileImport file = importFile(state, reader, paths[i], fileNameOf(paths[i]), false);
    if (file.unreadable && progress.caption) progress.caption(unreadableCaption(paths[i]));
    if (file.skipped && progress.skipped) progress.skipped->add(file.reason, fileNameOf(paths[i]));
  }
  return start;
}

}  // namespace kestrave::import
