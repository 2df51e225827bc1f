// Compressed, deflated and multi-frame DICOM files read through GDCM: the same header values and
// stored pixels as the uncompressed originals, frames as entries, and rejections with reasons.
#include "import/encoded_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <csignal>

#include "frame/encoded_dicom_service.h"
#include "frame/slice_loader.h"
#include "import/catalogue_import.h"
#include "import/skipped_files.h"
#include "series/series_sort.h"
#include "temp_folder.h"

namespace kestrave::import {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
  return std::string(KESTRAVE_ENCODED_FIXTURES) + "/" + name;
}

class EncodedImportTest : public ::testing::Test {
 protected:
  void SetUp() override { state_ = std::make_unique<frame::ProgramState>(); }

  // Imports one file, expecting entries; returns the index of the first.
  int importAccepted(const std::string& path) {
    const int before = state_->imageCatalogue.count;
    const FileImport file = importFile(*state_, reader_, path, fs::path(path).filename().string(), false);
    EXPECT_FALSE(file.skipped) << path << ": " << skipReasonText(file.reason) << " " << file.detail;
    EXPECT_GE(file.added, 1) << path;
    return before;
  }

  frame::SliceBuffer pixelsOf(int index) {
    const frame::SliceLoadResult load = frame::LoadCatalogueSlice(*state_, index);
    EXPECT_EQ(load.outcome, frame::SliceLoadResult::Outcome::Loaded) << load.failure;
    return state_->sliceBuffer;
  }

  const frame::CatalogueEntry& entry(int index) const {
    return state_->imageCatalogue.entries[static_cast<size_t>(index)];
  }

  std::unique_ptr<frame::ProgramState> state_;
  DicomReader reader_;
};

// Every value the catalogue keeps from the header, apart from where the pixels lie.
void expectSameHeader(const frame::CatalogueEntry& a, const frame::CatalogueEntry& b) {
  EXPECT_EQ(a.patientName, b.patientName);
  EXPECT_EQ(a.kernel, b.kernel);
  EXPECT_EQ(a.slicePosition, b.slicePosition);
  EXPECT_EQ(a.seriesNumber, b.seriesNumber);
  EXPECT_EQ(a.rescaleIntercept, b.rescaleIntercept);
  EXPECT_EQ(a.sliceThickness, b.sliceThickness);
  EXPECT_EQ(a.dfov, b.dfov);
  EXPECT_EQ(a.exposureTime, b.exposureTime);
  EXPECT_EQ(a.matrixSize, b.matrixSize);
  EXPECT_EQ(a.exposure, b.exposure);
  EXPECT_EQ(a.tubeCurrent, b.tubeCurrent);
  EXPECT_EQ(a.ctdiVol, b.ctdiVol);
  EXPECT_EQ(a.kv, b.kv);
  EXPECT_EQ(a.patientNumber, b.patientNumber);
  EXPECT_EQ(a.kernelNumber, b.kernelNumber);
}

struct Encoding {
  const char* file;
  int maximumError;     // 0 for lossless
  double maximumRms = 0;  // root mean square error
};

class EncodedTwinTest : public EncodedImportTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(EncodedTwinTest, DecodesToTheOriginalWithItsHeader) {
  const Encoding encoding = GetParam();
  const int original = importAccepted(fixture("original.dcm"));
  ASSERT_EQ(entry(original).encodedFrame, -1) << "the uncompressed original is the program's own reader's";
  const frame::SliceBuffer expected = pixelsOf(original);
  const int twin = importAccepted(fixture(encoding.file));
  ASSERT_EQ(state_->imageCatalogue.count, 2);
  EXPECT_EQ(entry(twin).encodedFrame, 0);
  expectSameHeader(entry(twin), entry(original));
  EXPECT_EQ(state_->pixelOffset, entry(original).rescaleIntercept);

  const frame::SliceBuffer decoded = pixelsOf(twin);
  int worst = 0;
  size_t worstAt = 0;
  double squares = 0;
  for (size_t i = 0; i < decoded.size(); ++i) {
    const int error = std::abs(int{decoded[i]} - int{expected[i]});
    squares += double(error) * error;
    if (error > worst) {
      worst = error;
      worstAt = i;
    }
  }
  EXPECT_LE(std::sqrt(squares / double(decoded.size())), encoding.maximumRms);
  EXPECT_LE(worst, encoding.maximumError) << "pixel (" << worstAt % 512 << ", " << worstAt / 512 << ") decodes to "
                                          << decoded[worstAt] << ", the original holds " << expected[worstAt];
  // Shown again, the slice comes from the cache with the same values.
  EXPECT_EQ(pixelsOf(twin), decoded);
}

// JPEG-LS near-lossless promises an error of at most its NEAR value (2 here). JPEG 2000 lossy
// promises no peak error (its wavelets ring at the ramp's jumps): its file was encoded for a
// quality of 80 dB, held here as a mean error within 1 % of the ramp's 2000 range.
INSTANTIATE_TEST_SUITE_P(Syntaxes, EncodedTwinTest,
                         ::testing::Values(Encoding{"jpeg_lossless_sv1_gdcm.dcm", 0},
                                           Encoding{"jpeg_lossless_sv1_dcmtk.dcm", 0},
                                           Encoding{"jpeg_lossless_p14_dcmtk.dcm", 0},
                                           Encoding{"jpegls_lossless_dcmtk.dcm", 0},
                                           Encoding{"jpegls_lossless_gdcm.dcm", 0},
                                           Encoding{"jpegls_near_gdcm.dcm", 2, 2.0}, Encoding{"j2k_lossless_gdcm.dcm", 0},
                                           Encoding{"j2k_lossy_gdcm.dcm", 65535, 20.0}, Encoding{"rle_gdcm.dcm", 0},
                                           Encoding{"rle_dcmtk.dcm", 0}, Encoding{"deflated_dcmtk.dcm", 0},
                                           Encoding{"large_plain.dcm", 0}),
                         [](const ::testing::TestParamInfo<Encoding>& info) {
                           std::string name = fs::path(info.param.file).stem().string();
                           return name;
                         });

// The multi-frame file, sorted, gives the same entries (positions, values, pixels) as its frames
// written as single files, whichever way its frames are stored.
TEST_F(EncodedImportTest, MultiFrameFileSortsLikeItsFramesAsSingleFiles) {
  for (const char* multi : {"multiframe.dcm", "multiframe_jpeg.dcm"}) {
    SCOPED_TRACE(multi);
    state_ = std::make_unique<frame::ProgramState>();
    state_->importFolder = fixture("frames") + "/";
    const int singles = importDicomFolder(*state_, reader_, ImportProgress{});
    const int frames = state_->imageCatalogue.count;
    ASSERT_EQ(frames, 6);
    const int start = importAccepted(fixture(multi));
    ASSERT_EQ(state_->imageCatalogue.count, 12);
    series::SSORT(state_->imageCatalogue.entries.data(), singles, frames - 1, series::SortSettings{}, [](int) {});
    series::SSORT(state_->imageCatalogue.entries.data(), start, 11, series::SortSettings{}, [](int) {});
    for (int k = 0; k < frames; ++k) {
      SCOPED_TRACE("entry " + std::to_string(k));
      const frame::CatalogueEntry& single = entry(singles + k);
      const frame::CatalogueEntry& framed = entry(start + k);
      EXPECT_EQ(framed.slicePosition, single.slicePosition);
      EXPECT_EQ(framed.rescaleIntercept, single.rescaleIntercept);
      EXPECT_EQ(framed.dfov, single.dfov);
      EXPECT_EQ(framed.sliceThickness, single.sliceThickness);
      EXPECT_EQ(pixelsOf(start + k), pixelsOf(singles + k));
    }
  }
}

TEST_F(EncodedImportTest, FramesStopAtTheCatalogueCapacity) {
  state_->imageCatalogue.count = frame::kCatalogueCapacity - 2;
  const FileImport file = importFile(*state_, reader_, fixture("multiframe_jpeg.dcm"), "multiframe_jpeg.dcm", false);
  EXPECT_EQ(file.added, 2);
  EXPECT_EQ(state_->imageCatalogue.count, frame::kCatalogueCapacity);
  EXPECT_EQ(entry(frame::kCatalogueCapacity - 1).encodedFrame, 1);
}

struct Rejection {
  const char* file;
  SkipReason reason;
};

class RejectedFileTest : public EncodedImportTest, public ::testing::WithParamInterface<Rejection> {};

TEST_P(RejectedFileTest, PassedOverWithItsReasonAndNothingElseChanged) {
  importAccepted(fixture("jpeg_lossless_sv1_gdcm.dcm"));
  const frame::CatalogueEntry before = entry(0);
  const FileImport file =
      importFile(*state_, reader_, fixture(std::string("rejected/") + GetParam().file), GetParam().file, false);
  EXPECT_TRUE(file.skipped);
  EXPECT_EQ(file.added, 0);
  EXPECT_EQ(file.reason, GetParam().reason) << skipReasonText(file.reason) << " (" << file.detail << ")";
  ASSERT_EQ(state_->imageCatalogue.count, 1);
  EXPECT_EQ(entry(0).filePath, before.filePath);
  expectSameHeader(entry(0), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RejectedFileTest,
                         ::testing::Values(Rejection{"rgb_jpeg.dcm", SkipReason::NotCtImage},
                                           Rejection{"mono8.dcm", SkipReason::NotCtImage},
                                           Rejection{"report.dcm", SkipReason::NotCtImage},
                                           Rejection{"DICOMDIR", SkipReason::NotCtImage},
                                           Rejection{"notes.txt", SkipReason::NotDicom},
                                           Rejection{"jpeg_cut_short.dcm", SkipReason::UnreadableEncoding},
                                           Rejection{"jpeg_corrupted.dcm", SkipReason::UnreadableEncoding},
                                           Rejection{"meta_cut_short.dcm", SkipReason::Unreadable},
                                           Rejection{"missing.dcm", SkipReason::Unreadable}),
                         [](const ::testing::TestParamInfo<Rejection>& info) {
                           std::string name = fs::path(info.param.file).stem().string();
                           return name.empty() ? std::string("unnamed") : name;
                         });

// A folder read passes over what it cannot take and tallies why; the accepted files still come in.
TEST_F(EncodedImportTest, FolderImportTalliesWhatItPassedOver) {
  state_->importFolder = fixture("rejected") + "/";
  SkippedFiles skipped;
  ImportProgress progress;
  progress.skipped = &skipped;
  importDicomFolder(*state_, reader_, progress);
  EXPECT_EQ(state_->imageCatalogue.count, 0);
  EXPECT_EQ(skipped.total(), 8);
  EXPECT_EQ(skipped.count(SkipReason::NotCtImage), 4);
  EXPECT_EQ(skipped.count(SkipReason::NotDicom), 1);
  EXPECT_EQ(skipped.count(SkipReason::UnreadableEncoding), 2);
  EXPECT_EQ(skipped.count(SkipReason::Unreadable), 1);
  EXPECT_EQ(skipped.summary(),
            "8 files passed over: 1 not DICOM (notes.txt), 4 not a CT image (DICOMDIR, mono8.dcm, report.dcm, ...), "
            "2 an encoding that cannot be read (jpeg_corrupted.dcm, jpeg_cut_short.dcm), 1 unreadable "
            "(meta_cut_short.dcm)");
}

// A big-endian file in a folder stays the program's reader's, passed over by "Read" as before but
// now with its reason.
TEST_F(EncodedImportTest, BigEndianFileInAFolderIsPassedOverWithItsReason) {
  const FileImport file = importFile(*state_, reader_, std::string(KESTRAVE_DICOM_FIXTURES) + "/explicit_be.dcm",
                                     "explicit_be.dcm", false);
  EXPECT_TRUE(file.skipped);
  EXPECT_EQ(file.reason, SkipReason::UnreadableEncoding);
  EXPECT_EQ(state_->imageCatalogue.count, 0);
}

// A compressed file replaced on disk after it was shown is decoded again, not taken from the cache.
TEST_F(EncodedImportTest, ChangedFileIsDecodedAgain) {
  testing::TempFolder folder;
  const std::string path = folder.file("slice.dcm");
  fs::copy_file(fixture("jpeg_lossless_sv1_gdcm.dcm"), path);
  importAccepted(path);
  const frame::SliceBuffer first = pixelsOf(0);
  fs::copy_file(fixture("frames/FR0003.dcm"), folder.file("plain.dcm"));
  // The third frame's pixels, compressed in place of the first file.
  ASSERT_EQ(std::system(("gdcmconv --jpeg " + folder.file("plain.dcm") + " " + path + " > /dev/null 2>&1").c_str()), 0);
  const frame::SliceBuffer second = pixelsOf(0);
  EXPECT_NE(first, second);
  importAccepted(folder.file("plain.dcm"));
  EXPECT_EQ(second, pixelsOf(1));
}

// GDCM stops the process on a file cut short in its meta group: only the worker goes down, the
// file is passed over, and the next file is read by a fresh worker.
TEST_F(EncodedImportTest, WorkerStoppedByAFileLeavesTheProgramAndTheNextFileWhole) {
  const FileImport cut = importFile(*state_, reader_, fixture("rejected/meta_cut_short.dcm"), "meta_cut_short.dcm", false);
  EXPECT_TRUE(cut.skipped);
  EXPECT_EQ(cut.detail, "the decoder stopped on it");
  const int status = frame::encodedDicomOf(*state_).worker().lastEndStatus();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "worker ended with status " << status;
  importAccepted(fixture("rle_gdcm.dcm"));
  EXPECT_EQ(frame::LoadCatalogueSlice(*state_, 0).outcome, frame::SliceLoadResult::Outcome::Loaded);
}

TEST(SkippedFiles, SummaryCountsEveryReasonAndNamesTheFirstFew) {
  SkippedFiles skipped;
  EXPECT_EQ(skipped.summary(), "");
  skipped.add(SkipReason::Unreadable, "a.dcm");
  EXPECT_EQ(skipped.summary(), "1 file passed over: 1 unreadable (a.dcm)");
}

}  // namespace
}  // namespace kestrave::import
