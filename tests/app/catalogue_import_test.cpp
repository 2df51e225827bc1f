// Appending parsed files and raw slices to the catalogue, and the folder listings behind it.
#include "import/catalogue_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/slice_loader.h"
#include "import/folder_listing.h"
#include "temp_folder.h"

namespace kestrave::import {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// A name ending in a slash, such as "study/", gives a folder prefix to which a file name can be
// appended directly.
std::string fixture(const std::string& name) {
  return std::string(KESTRAVE_DICOM_FIXTURES) + "/" + name;
}

// Collects what an import reports, so the tests can check both the caption texts with their order
// and the number of yields.
struct Recorder {
  std::vector<std::string> captions;
  int yields = 0;
  // The callbacks hold a pointer to this recorder, so it must outlive the import call. A temporary
  // Recorder() passed inside the call's own expression lives just long enough.
  ImportProgress progress() {
    ImportProgress p;
    p.caption = [this](const std::string& caption) { captions.push_back(caption); };
    p.yield = [this] { ++yields; };
    return p;
  }
};

// Goes by count and not by the size of entries, because slots past count are not part of the
// catalogue.
std::vector<std::string> fileNames(const frame::ImageCatalogue& catalogue) {
  std::vector<std::string> names;
  for (int i = 0; i < catalogue.count; ++i) names.push_back(catalogue.entries[static_cast<size_t>(i)].fileName);
  return names;
}

// The folder part keeps its closing separator, so folder and name joined give the path back, and a
// plain name has an empty folder. A typed folder gets forward slashes and one closing slash, but
// an empty one stays empty and does not turn into the root "/".
TEST(FolderListing, PathPiecesAndTypedFolders) {
  EXPECT_EQ(fileNameOf("/data/ct/IM0001.dcm"), "IM0001.dcm");
  EXPECT_EQ(folderOf("/data/ct/IM0001.dcm"), "/data/ct/");
  EXPECT_EQ(fileNameOf("C:\\ct\\IM0002"), "IM0002");
  EXPECT_EQ(folderOf("C:\\ct\\IM0002"), "C:\\ct\\");
  EXPECT_EQ(fileNameOf("plain"), "plain");
  EXPECT_EQ(folderOf("plain"), "");
  EXPECT_EQ(importFolderPrefix("/data/ct/"), "/data/ct/");
  EXPECT_EQ(importFolderPrefix("/data/ct"), "/data/ct/");
  EXPECT_EQ(importFolderPrefix("data\\ct\\"), "data/ct/");
  EXPECT_EQ(importFolderPrefix(""), "");
}

// Names come back in byte order, capitals first, which is why DICOMDIR precedes a.RAW. The pattern
// "*.*" also takes a name without a dot, "*.raw" ignores case, and hidden files and folders are
// left out even when their names match. A missing folder gives an empty list, not an error.
TEST(FolderListing, OrdinaryFilesByNameAndPattern) {
  TempFolder folder;
  for (const char* name : {"b.raw", "a.RAW", "c.dcm", "DICOMDIR", ".hidden.raw"}) folder.write(name, "x");
  fs::create_directories(folder.file("sub.raw"));
  EXPECT_EQ(listFolder(folder.folder(), "*.*"), (std::vector<std::string>{"DICOMDIR", "a.RAW", "b.raw", "c.dcm"}));
  EXPECT_EQ(listFolder(folder.folder(), "*.raw"), (std::vector<std::string>{"a.RAW", "b.raw"}));
  EXPECT_TRUE(listFolder(folder.folder() + "missing/", "*.*").empty());
}

// Google Test builds a new fixture for each test, so a catalogue never carries over from one test
// to the next. Within a test the one reader serves every parse.
class CatalogueImport : public ::testing::Test {
 protected:
  std::unique_ptr<frame::ProgramState> state = std::make_unique<frame::ProgramState>();
  DicomReader reader;
};

TEST_F(CatalogueImport, FolderOfSlicesSkipsOtherFilesAndShowsProgress) {
  state->importFolder = fixture("study/");
  Recorder recorder;
  // The return value is the index of the first slice this import appended: 0 for the empty
  // catalogue here, 3 for the second pass below.
  EXPECT_EQ(importDicomFolder(*state, reader, recorder.progress()), 0);
  EXPECT_EQ(fileNames(state->imageCatalogue), (std::vector<std::string>{"IM0001.dcm", "IM0002.dcm", "IM0003.dcm"}));
  // The number in a caption is the catalogue count after the append, and files that are not slices
  // get no caption at all.
  EXPECT_EQ(recorder.captions, (std::vector<std::string>{" 1 IM0001.dcm", " 2 IM0002.dcm", " 3 IM0003.dcm"}));
  EXPECT_EQ(recorder.yields, 5);  // after every listed file: DICOMDIR, three slices, notes.txt
  // The name of the last file tried stays in the state even though that file was not taken.
  EXPECT_EQ(state->importFileName, "notes.txt");

  // Reading the same folder again appends the same slices after the first ones.
  EXPECT_EQ(importDicomFolder(*state, reader, Recorder().progress()), 3);
  EXPECT_EQ(state->imageCatalogue.count, 6);
  EXPECT_EQ(state->imageCatalogue.entries[3].filePath, fixture("study/") + "IM0001.dcm");
}

TEST_F(CatalogueImport, EntryTakesEveryValueOfTheParsedFile) {
  state->importFolder = fixture("study/");
  // Runs without a caption or yield callback being supplied; the import has to work without them.
  importDicomFolder(*state, reader, {});
  const frame::CatalogueEntry& entry = state->imageCatalogue.entries[1];
  EXPECT_EQ(entry.fileName, "IM0002.dcm");
  EXPECT_EQ(entry.filePath, fixture("study/IM0002.dcm"));
  EXPECT_EQ(entry.patientName, "STUDY^2 ");
  EXPECT_EQ(entry.kernel, "FC12");
  EXPECT_EQ(entry.slicePosition, 5.0f);
  EXPECT_EQ(entry.seriesNumber, 2);
  // The pixels are the last 512 * 512 * 2 = 524288 bytes of the file, so the expected offset
  // follows from the file size and needs no fixed header length.
  EXPECT_EQ(static_cast<uintmax_t>(entry.pixelDataOffset), fs::file_size(entry.filePath) - 524288);
  EXPECT_EQ(entry.rescaleIntercept, -1024);
  EXPECT_EQ(entry.sliceThickness, 1.25f);
  EXPECT_EQ(entry.dfov, 256.0f);
  EXPECT_EQ(entry.exposureTime, 0.75f);
  EXPECT_EQ(entry.matrixSize, 512);
  EXPECT_EQ(entry.exposure, 188);
  EXPECT_EQ(entry.tubeCurrent, 250.0f);
  EXPECT_EQ(entry.ctdiVol, 12.346f);
  EXPECT_EQ(entry.kv, 120);
  // These three numbers equal the digits in the file name IM0002.dcm, the patient name STUDY^2 and
  // the kernel FC12.
  EXPECT_EQ(entry.fileNumber, 2);
  EXPECT_EQ(entry.patientNumber, 2);
  EXPECT_EQ(entry.kernelNumber, 12);
  EXPECT_FALSE(entry.bigEndianPixels);
  // The values the reader shares with the program are those of the last file parsed.
  EXPECT_EQ(state->pixelOffset, -1024);
  EXPECT_EQ(state->pixelSpacing, 0.5f);
  EXPECT_EQ(state->dfov, 256.0f);
}

// Parsing and appending are separate steps: the parsed file stays in the reader, so the same parse
// can be refused with the flag off and then taken with it on. The refusal must leave no entry
// behind, since the accepted one is expected at index 0. The flag does not help the JPEG file,
// which is refused even when big endian is allowed.
TEST_F(CatalogueImport, BigEndianIsTakenOnlyWhereAllowed) {
  parseIntoState(*state, reader, fixture("explicit_be.dcm"));
  EXPECT_FALSE(appendParsed(*state, reader, "explicit_be.dcm", false));
  EXPECT_TRUE(appendParsed(*state, reader, "explicit_be.dcm", true));
  EXPECT_TRUE(state->imageCatalogue.entries[0].bigEndianPixels);
  EXPECT_EQ(state->imageCatalogue.entries[0].seriesNumber, 12);
  parseIntoState(*state, reader, fixture("jpeg_lossless_syntax.dcm"));
  EXPECT_FALSE(appendParsed(*state, reader, "jpeg_lossless_syntax.dcm", true));
  EXPECT_EQ(state->imageCatalogue.count, 1);
}

TEST_F(CatalogueImport, FullCatalogueStopsTheListing) {
  // Setting the count alone leaves one free slot without filling the entries before it.
  state->imageCatalogue.count = frame::kCatalogueCapacity - 1;
  state->importFolder = fixture("study/");
  Recorder recorder;
  EXPECT_EQ(importDicomFolder(*state, reader, recorder.progress()), frame::kCatalogueCapacity - 1);
  EXPECT_EQ(state->imageCatalogue.count, frame::kCatalogueCapacity);
  EXPECT_EQ(state->imageCatalogue.entries[frame::kCatalogueCapacity - 1].fileName, "IM0001.dcm");
  EXPECT_EQ(recorder.yields, 2);  // DICOMDIR and IM0001.dcm, then the listing stops
}

// A raw slice must be exactly 524288 bytes, so b.raw is skipped, yet it still uses up a place
// along z. c.raw is third in the listing and therefore lies at 2 * 0.5 = 1.0, not at 0.5.
TEST_F(CatalogueImport, RawFolderCountsEveryListedFileForThePosition) {
  TempFolder folder;
  folder.write("a.raw", std::string(524288, '\1'));
  folder.write("b.raw", std::string(1000000, '\2'));
  folder.write("c.raw", std::string(524288, '\3'));
  folder.write("d.txt", "not a slice");
  state->importFolder = folder.folder();
  Recorder recorder;
  EXPECT_EQ(importRawFolder(*state, 0.5f, 300.0f, recorder.progress()), 0);
  ASSERT_EQ(state->imageCatalogue.count, 2);
  // Skipped files are captioned here too, with the count left as it was, hence the second 1. d.txt
  // is not listed, so it adds neither a caption nor a yield.
  EXPECT_EQ(recorder.captions, (std::vector<std::string>{" 1 a.raw", " 1 b.raw", " 2 c.raw"}));
  EXPECT_EQ(recorder.yields, 3);
  const frame::CatalogueEntry& c = state->imageCatalogue.entries[1];
  EXPECT_EQ(c.fileName, "c.raw");
  EXPECT_EQ(c.filePath, folder.file("c.raw"));
  EXPECT_EQ(state->imageCatalogue.entries[0].slicePosition, 0.0f);
  EXPECT_EQ(c.slicePosition, 1.0f);
  EXPECT_EQ(c.sliceThickness, 0.5f);
  EXPECT_EQ(c.dfov, 300.0f);
  EXPECT_EQ(c.pixelDataOffset, 0);
  EXPECT_EQ(c.matrixSize, 512);
  EXPECT_EQ(c.seriesNumber, 1);
  // Raw files carry no header, so from here on the fields hold fixed defaults and nothing read
  // from the file.
  EXPECT_EQ(c.kernel, "na");
  EXPECT_EQ(c.patientName, "");
  EXPECT_EQ(c.rescaleIntercept, 0);
  EXPECT_EQ(c.kv, 0);
  EXPECT_EQ(c.ctdiVol, 0.0f);
  EXPECT_EQ(c.exposureTime, 0.0f);
  EXPECT_EQ(c.fileNumber, 0);
  EXPECT_EQ(c.kernelNumber, 0);
}

TEST_F(CatalogueImport, DropTakesAtMost999PathsWithoutYielding) {
  // Of the 1000 paths the last is never tried. The remaining 999 all get a caption, and the one at
  // index 998 is refused, which leaves 998 entries.
  std::vector<std::string> paths(1000, fixture("implicit_le.dcm"));
  paths[0] = fixture("explicit_le.dcm");
  paths[998] = fixture("explicit_be.dcm");  // skipped: big endian is not taken from a drop
  Recorder recorder;
  EXPECT_EQ(importDroppedFiles(*state, reader, paths, recorder.progress()), 0);
  EXPECT_EQ(state->imageCatalogue.count, 998);
  EXPECT_EQ(recorder.captions.size(), 999u);
  // A drop shows the full path, without the running number that the folder imports put in front.
  EXPECT_EQ(recorder.captions.front(), fixture("explicit_le.dcm"));
  EXPECT_EQ(recorder.yields, 0);
  EXPECT_EQ(state->imageCatalogue.entries[0].fileName, "explicit_le.dcm");
  EXPECT_EQ(state->imageCatalogue.entries[1].fileName, "implicit_le.dcm");
}

}  // namespace
}  // namespace kestrave::import

namespace kestrave::import {
namespace {

// Files that change between the listing and their turn: one vanishes (skipped, named in the
// caption), one shrinks after it was taken (its slice then cannot be loaded, and loading it
// changes nothing).
TEST_F(CatalogueImport, FilesChangingAfterTheListingAreSkippedOrRefusedByName) {
  TempFolder folder;
  for (const char* name : {"IM0001.dcm", "IM0002.dcm", "IM0003.dcm"})
    fs::copy_file(fixture(std::string("study/") + name), folder.file(name));
  state->importFolder = folder.folder();
  Recorder recorder;
  ImportProgress progress = recorder.progress();
  progress.yield = [&] {
    // The first yield comes after IM0001.dcm has been handled, when the list of names is already
    // fixed, so IM0002.dcm disappears before its turn. This callback replaces the recorder's own
    // and therefore has to count the yields itself.
    if (++recorder.yields == 1) fs::remove(folder.file("IM0002.dcm"));
  };
  EXPECT_EQ(importDicomFolder(*state, reader, progress), 0);
  EXPECT_EQ(fileNames(state->imageCatalogue), (std::vector<std::string>{"IM0001.dcm", "IM0003.dcm"}));
  EXPECT_EQ(recorder.captions, (std::vector<std::string>{" 1 IM0001.dcm", "Cannot read IM0002.dcm", " 2 IM0003.dcm"}));

  fs::resize_file(folder.file("IM0003.dcm"), 450000);  // the header stays, the pixels are cut
  // Marker values: if the failed load wrote any samples or took over the file's offset, the checks
  // on 77 and 5 below would show it.
  state->sliceBuffer.fill(77);
  state->pixelOffset = 5;
  // Index 1 is IM0003.dcm, because the vanished file took no slot.
  const frame::SliceLoadResult result = frame::LoadCatalogueSlice(*state, 1);
  EXPECT_EQ(result.outcome, frame::SliceLoadResult::Outcome::Unreadable);
  EXPECT_EQ(result.unreadablePath, folder.file("IM0003.dcm"));
  EXPECT_EQ(state->sliceBuffer[0], 77);
  EXPECT_EQ(state->sliceBuffer[frame::kSliceSamples - 1], 77);
  EXPECT_EQ(state->pixelOffset, 5);

  // A raw slice that vanishes after the listing is skipped but still named and counted.
  TempFolder rawFolder;
  for (const char* name : {"a.raw", "b.raw", "c.raw"}) rawFolder.write(name, std::string(524288, '\1'));
  state->importFolder = rawFolder.folder();
  Recorder rawRecorder;
  ImportProgress rawProgress = rawRecorder.progress();
  rawProgress.yield = [&] {
    if (++rawRecorder.yields == 1) fs::remove(rawFolder.file("b.raw"));
  };
  // The catalogue already holds the two DICOM slices, so the first raw slice goes to index 2 and
  // the captions count on from 3.
  EXPECT_EQ(importRawFolder(*state, 0.5f, 256.0f, rawProgress), 2);
  EXPECT_EQ(rawRecorder.captions, (std::vector<std::string>{" 3 a.raw", " 3 b.raw", " 4 c.raw"}));
  EXPECT_EQ(state->imageCatalogue.entries[3].slicePosition, 1.0f);  // c.raw is still the third listed

  // A drop of a missing file names it after trying it.
  Recorder dropRecorder;
  importDroppedFiles(*state, reader, {folder.file("IM0002.dcm")}, dropRecorder.progress());
  EXPECT_EQ(dropRecorder.captions,
            (std::vector<std::string>{folder.file("IM0002.dcm"), "Cannot read " + folder.file("IM0002.dcm")}));
  // Two DICOM and two raw slices; the failed drop added nothing.
  EXPECT_EQ(state->imageCatalogue.count, 4);
}

}  // namespace
}  // namespace kestrave::import
