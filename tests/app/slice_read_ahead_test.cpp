#include "volume/slice_read_ahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kestrave::volume {
namespace {

using testing::TempFolder;

constexpr size_t kSliceBytes = size_t{frame::kSliceSamples} * 2;

// Entry i reads slice i of one file of `slices` slices, whose samples are i * 100 + (sample index % 50).
class SliceReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<int16_t> samples(static_cast<size_t>(kSlices) * frame::kSliceSamples);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(i / frame::kSliceSamples * 100 + i % frame::kSliceSamples % 50);
    path_ = folder_.writeSamples("slices.bin", samples);
  }

  SliceReadAhead::Request request(int index) const {
    SliceReadAhead::Request request;
    request.index = index;
    request.entry.fileName = "slices.bin";
    request.entry.filePath = path_;
    request.entry.matrixSize = 512;
    request.entry.pixelDataOffset = static_cast<int32_t>(index * kSliceBytes);
    return request;
  }

  static void expectSlice(const std::unique_ptr<frame::SliceBuffer>& pixels, int slice) {
    ASSERT_NE(pixels, nullptr) << "slice " << slice;
    for (size_t i = 0; i < pixels->size(); i += 4099)
      ASSERT_EQ((*pixels)[i], slice * 100 + static_cast<int>(i % 50)) << "slice " << slice << ", sample " << i;
  }

  static constexpr int kSlices = 8;
  TempFolder folder_;
  std::string path_;
};

TEST_F(SliceReadAheadTest, GivesTheRequestedSlicesInOrderAndNothingElse) {
  std::vector<SliceReadAhead::Request> requests = {request(0), request(1), request(3), request(4), request(6)};
  requests[3].entry.pixelDataOffset = 1 << 30;  // entry 4 lies past the end of the file
  SliceReadAhead reader(requests, folder_.folder() + "ATEMP", 2);
  std::unique_ptr<frame::SliceBuffer> first = reader.take(0);
  expectSlice(first, 0);
  reader.giveBack(std::move(first));
  expectSlice(reader.take(1), 1);
  EXPECT_EQ(reader.take(2), nullptr);  // never requested
  std::unique_ptr<frame::SliceBuffer> fourth = reader.take(3);
  expectSlice(fourth, 3);
  EXPECT_EQ(reader.take(4), nullptr);  // could not be read in full: the caller loads it and reports
  expectSlice(reader.take(6), 6);
  EXPECT_EQ(reader.take(7), nullptr);  // past the last request
}

TEST_F(SliceReadAheadTest, PassingOverSlicesAndStoppingEarlyNeverBlock) {
  std::vector<SliceReadAhead::Request> requests;
  for (int i = 0; i < kSlices; ++i) requests.push_back(request(i));
  {
    SliceReadAhead reader(requests, std::string(), 1);
    expectSlice(reader.take(5), 5);  // slices 0 .. 4 are read and dropped on the way
    EXPECT_EQ(reader.take(2), nullptr);
  }
  // Destroyed while the reading thread waits for a buffer that never comes back.
  SliceReadAhead untouched(requests, std::string(), 1);
}

}  // namespace
}  // namespace kestrave::volume
