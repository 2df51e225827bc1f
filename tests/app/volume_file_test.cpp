/*
 * Tests reading a volume file into the working and backup volumes, writing one back, and the
 * behaviour when memory for the volumes runs out. The loading tests build small or sparse files in
 * a temporary folder and check both volumes after accepted and rejected files, since a rejection
 * must not leave a half-changed pair. The writing tests also count the folder's entries to catch
 * leftover partial files. The memory tests run in child processes, because the address-space limit
 * they set would stay in force for the tests that follow; the child reports its verdict through
 * its exit code.
 */
#include "volume/volume_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "volume/volume_make.h"

namespace kestrave::volume {
namespace {

using testing::ScriptedDialogs;
using testing::TempFolder;

// 134217728 bytes, half of the 268435456 that 512 * 512 * 512 samples of two bytes take.
constexpr uint64_t kHalfFile = uint64_t{1} << 27;

// A sparse file of `length` bytes with one sample written at each of the given element indices.
std::string sparseVolumeFile(const TempFolder& folder, const std::string& name, uint64_t length,
                             const std::vector<std::pair<size_t, int16_t>>& samples) {
  // ftruncate sets the length without writing data, so the gaps read as zeros and a file of 128
  // MiB costs hardly any disk space. An index counts samples, hence the doubling for the byte
  // position.
  std::string path = folder.file(name);
  int descriptor = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  EXPECT_GE(descriptor, 0);
  EXPECT_EQ(::ftruncate(descriptor, static_cast<off_t>(length)), 0);
  for (const auto& [index, value] : samples) {
    EXPECT_EQ(::pwrite(descriptor, &value, sizeof value, static_cast<off_t>(index * 2)), 2);
  }
  ::close(descriptor);
  return path;
}

TEST(VolumeFileAcceptable, HalfTheFullSizeIsTheBoundary) {
  EXPECT_TRUE(volumeFileAcceptable(kHalfFile));
  EXPECT_TRUE(volumeFileAcceptable(kVolumeBytes));
  // A file longer than the volume is accepted as well; only the lower end is a limit.
  EXPECT_TRUE(volumeFileAcceptable(kVolumeBytes + 1));
  EXPECT_FALSE(volumeFileAcceptable(kHalfFile - 1));
  EXPECT_FALSE(volumeFileAcceptable(0));
  // With 8 as the second argument the boundary is 8 bytes, half of the 16 bytes that 8 samples
  // take.
  EXPECT_TRUE(volumeFileAcceptable(8, 8));
  EXPECT_FALSE(volumeFileAcceptable(7, 8));
}

// One pair of full-size volumes serves the whole sequence: each volume is 256 MiB by design.
TEST(LoadVolumeFile, LengthBoundaryAndRejectionsLeaveBothVolumesAsTheyWere) {
  TempFolder folder;
  ScriptedDialogs dialogs;
  frame::TessikLibrary tessik(testing::programFolder());
  VolumeState volumes;
  ASSERT_TRUE(CreateVolumes(volumes, dialogs));
  EXPECT_EQ(volumes.workingVolume->at(5, 5, 5), 0);

  // Exactly half the full size: read from the first byte; the rest of the volume keeps its zeros.
  const size_t lastHalfSample = kHalfFile / 2 - 1;
  std::string half = sparseVolumeFile(folder, "half.dat", kHalfFile, {{0, 1234}, {lastHalfSample, -5}});
  volumes.workingVolume->data()[kHalfFile / 2] = 99;  // beyond the file: keeps this value
  // The generations are noted before loading, because the load has to change them on both volumes
  // for the new contents to be noticed.
  const uint64_t workingBefore = volumes.workingVolume->generation();
  const uint64_t backupBefore = volumes.backupVolume->generation();
  ASSERT_TRUE(LoadVolumeFile(half, volumes, tessik, dialogs));
  EXPECT_TRUE(dialogs.messages.empty());
  // Both volumes are new to the renderer.
  EXPECT_NE(volumes.workingVolume->generation(), workingBefore);
  EXPECT_NE(volumes.backupVolume->generation(), backupBefore);
  EXPECT_NE(volumes.workingVolume->generation(), volumes.backupVolume->generation());
  EXPECT_EQ(volumes.workingVolume->data()[0], 1234);
  EXPECT_EQ(volumes.workingVolume->data()[lastHalfSample], -5);
  EXPECT_EQ(volumes.workingVolume->data()[kHalfFile / 2], 99);
  EXPECT_EQ(volumes.backupVolume->data()[0], 1234);
  EXPECT_EQ(volumes.backupVolume->data()[lastHalfSample], -5);
  // The file never held this 99, so the backup must be a copy of the whole working volume and not
  // just of the part that was read.
  EXPECT_EQ(volumes.backupVolume->data()[kHalfFile / 2], 99);

  // A cut changed the working volume; every rejected file leaves both volumes alone.
  volumes.workingVolume->data()[0] = 77;
  // One byte under the boundary. Its sample 555 would turn up in the working volume if the file
  // were read before its length was checked.
  std::string short1 = sparseVolumeFile(folder, "short.dat", kHalfFile - 1, {{0, 555}});
  std::filesystem::create_directory(folder.file("folder.dat"));
  for (const std::string& path : {short1, folder.file("missing.dat"), folder.file("folder.dat")}) {
    SCOPED_TRACE(path);
    dialogs.messages.clear();
    EXPECT_FALSE(LoadVolumeFile(path, volumes, tessik, dialogs));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Wrong file!"});
    EXPECT_EQ(volumes.workingVolume->data()[0], 77);
    EXPECT_EQ(volumes.backupVolume->data()[0], 1234);
    EXPECT_EQ(volumes.workingVolume->data()[lastHalfSample], -5);
  }
}

// Loading into buffers that still hold an earlier volume, as into newly created ones: what the file does not write
// reads as zero, after a short file and after a rejected one.
TEST(LoadVolumeFile, IntoEmptyVolumesNothingOfTheEarlierVolumeRemains) {
  TempFolder folder;
  ScriptedDialogs dialogs;
  frame::TessikLibrary tessik(testing::programFolder());
  constexpr size_t kSamples = 8;
  // The length of 12 is given explicitly because the zero bytes would otherwise end the string
  // after the first one. The samples are little-endian: 01 00 is 1 and ff ff is -1. Twelve bytes
  // pass the limit of 8 for 8 samples and leave the last two samples unwritten.
  const std::string sixSamples =
      folder.write("six.dat", std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\xff\xff", 12));
  std::vector<int16_t> working(kSamples, 111), backup(kSamples, 222);
  ASSERT_TRUE(
      LoadVolumeFile(sixSamples, working.data(), backup.data(), kSamples, tessik, dialogs, LoadInto::kEmptyVolumes));
  EXPECT_EQ(working, (std::vector<int16_t>{1, 2, 3, 4, 5, -1, 0, 0}));
  EXPECT_EQ(backup, working);
  // The same file as it always was: the samples past it keep theirs.
  std::fill(working.begin(), working.end(), 111);
  ASSERT_TRUE(LoadVolumeFile(sixSamples, working.data(), backup.data(), kSamples, tessik, dialogs));
  EXPECT_EQ(working, (std::vector<int16_t>{1, 2, 3, 4, 5, -1, 111, 111}));

  // Three bytes fall below the limit of 8, and the other file does not exist. Both buffers must
  // come out zeroed even though nothing was loaded.
  for (const std::string& rejected : {folder.write("tiny.dat", "abc"), folder.file("missing.dat")}) {
    SCOPED_TRACE(rejected);
    std::fill(working.begin(), working.end(), 111);
    std::fill(backup.begin(), backup.end(), 222);
    dialogs.messages.clear();
    EXPECT_FALSE(
        LoadVolumeFile(rejected, working.data(), backup.data(), kSamples, tessik, dialogs, LoadInto::kEmptyVolumes));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Wrong file!"});
    EXPECT_EQ(working, std::vector<int16_t>(kSamples, 0));
    EXPECT_EQ(backup, std::vector<int16_t>(kSamples, 0));
  }
}

// No volumes exist beforehand, and a rejected file must leave both pointers null instead of a pair
// of empty buffers.
TEST(LoadVolumeFile, RejectedFileCreatesNoVolumes) {
  TempFolder folder;
  ScriptedDialogs dialogs;
  frame::TessikLibrary tessik(testing::programFolder());
  VolumeState volumes;
  EXPECT_FALSE(LoadVolumeFile(folder.write("tiny.dat", "abc"), volumes, tessik, dialogs));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Wrong file!"});
  EXPECT_EQ(volumes.workingVolume, nullptr);
  EXPECT_EQ(volumes.backupVolume, nullptr);
}

TEST(ReadExactly, AnEarlyEndIsAFailureNamingHowFarItGot) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The write end is closed before reading: with it open, the read after the third byte would wait
  // for more data instead of reporting the end.
  ASSERT_EQ(::write(ends[1], "abc", 3), 3);
  ::close(ends[1]);
  char buffer[10] = {};
  std::string failure;
  EXPECT_FALSE(readExactly(ends[0], buffer, sizeof buffer, &failure));
  EXPECT_EQ(failure, "the file ended after 3 of 10 bytes");
  EXPECT_EQ(std::string(buffer, 3), "abc");
  ::close(ends[0]);

  // The descriptor is valid but write-only, so the first read fails with an error, unlike the
  // early end above. The message still has to say how far it got.
  int closed = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(closed, 0);
  EXPECT_FALSE(readExactly(closed, buffer, 4, &failure));  // not open for reading
  EXPECT_NE(failure.find("after 0 of 4 bytes"), std::string::npos) << failure;
  ::close(closed);
}

TEST(WriteVolumeFile, WritesTheWholeVolumeAndLeavesNothingBesideIt) {
  TempFolder folder;
  std::unique_ptr<VolumeBuffer> volume = VolumeBuffer::create();
  ASSERT_NE(volume, nullptr);
  volume->at(0, 0, 0) = -1000;
  volume->at(511, 511, 511) = 3071;
  volume->at(3, 256, 300) = 12;
  // An earlier file of another length is replaced as a whole.
  std::string path = folder.write("volume.dat", "earlier content");
  std::string failure;
  ASSERT_TRUE(writeVolumeFile(path, *volume, &failure)) << failure;
  EXPECT_EQ(std::filesystem::file_size(path), kVolumeBytes);
  std::ifstream in(path, std::ios::binary);
  // 4194304 samples, or 8 MiB, per block. The volume is exactly 32 such blocks, so the last read
  // is a full one too.
  std::vector<int16_t> chunk(size_t{1} << 22);
  for (size_t start = 0; start < kVolumeSamples; start += chunk.size()) {
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * 2));
    ASSERT_TRUE(in) << "short at sample " << start;
    ASSERT_EQ(std::memcmp(chunk.data(), volume->data() + start, chunk.size() * 2), 0)
        << "differs in the block at " << start;
  }
  // Reads one sample at its computed byte position, which ties the file layout to
  // VolumeBuffer::index independently of the block comparison.
  in.seekg(static_cast<std::streamoff>(VolumeBuffer::index(3, 256, 300) * 2));
  int16_t marker = 0;
  in.read(reinterpret_cast<char*>(&marker), 2);
  EXPECT_EQ(marker, 12);
  // Any temporary file left next to the target would raise this count above 1.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.folder())) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST(WriteVolumeFile, AFailedSaveSaysWhyAndKeepsWhatWasThere) {
  TempFolder folder;
  std::unique_ptr<VolumeBuffer> volume = VolumeBuffer::create();
  ASSERT_NE(volume, nullptr);
  std::string failure;
  // A folder that does not exist: nothing can be created.
  EXPECT_FALSE(writeVolumeFile(folder.file("absent/volume.dat"), *volume, &failure));
  EXPECT_NE(failure.find("cannot create a file in"), std::string::npos) << failure;

  // The target is a folder holding a file: the rename fails and the folder stays whole.
  std::filesystem::create_directory(folder.file("taken.dat"));
  folder.write("taken.dat/inside", "keep");
  failure.clear();
  EXPECT_FALSE(writeVolumeFile(folder.file("taken.dat"), *volume, &failure));
  EXPECT_FALSE(failure.empty());
  std::ifstream inside(folder.file("taken.dat/inside"));
  std::string kept;
  inside >> kept;
  EXPECT_EQ(kept, "keep");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.folder())) entries += entry.exists() ? 1 : 0;
  // The iterator does not descend into folders, so the one entry is taken.dat itself.
  EXPECT_EQ(entries, 1);  // the partial file was removed
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve huge address ranges for their shadow memory, which an address-space limit
// of this size cannot accommodate.
#define KESTRAVE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The nested #if is needed because a preprocessor without __has_feature could not parse the call
// on the #elif line itself.
#define KESTRAVE_UNDER_ASAN 1
#endif
#endif

#ifndef KESTRAVE_UNDER_ASAN
// The limit of 256 MiB equals a single volume, and the process already uses part of it, so the
// pair cannot fit. Exit code 0 means that creation failed, exactly the expected message appeared
// and neither volume was left behind.
[[noreturn]] void createVolumesWithoutMemory() {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = size_t{256} << 20;
  ::setrlimit(RLIMIT_AS, &limit);
  ScriptedDialogs dialogs;
  VolumeState volumes;
  bool created = CreateVolumes(volumes, dialogs);
  bool named = dialogs.messages.size() == 1 &&
               dialogs.messages[0] == "Not enough memory for the volume: 512 MiB (536870912 bytes) needed.";
  // _Exit skips destructors and exit handlers, so nothing but this condition decides the child's
  // result.
  std::_Exit(!created && named && !volumes.workingVolume && !volumes.backupVolume ? 0 : 1);
}
#endif

#ifndef KESTRAVE_UNDER_ASAN
// Volmake with a volume already held, in an address space with no room for a second one: a
// message naming the size, and the held volume, the slice and the title stay as they were.
[[noreturn]] void volmakeWithoutMemory() {
  auto state = std::make_unique<frame::ProgramState>();
  // Two entries 1 mm apart with a positive pixel size form a valid catalogue, so Volmake gets past
  // its catalogue checks and the missing memory is what stops it.
  for (float position : {0.0f, 1.0f}) {
    frame::CatalogueEntry entry;
    entry.fileName = "slice";
    entry.matrixSize = 512;
    entry.slicePosition = position;
    state->imageCatalogue.append(entry);
  }
  state->pixelSpacing = 0.5f;
  state->sliceBuffer.fill(123);
  state->pixelOffset = -7;
  VolumeState volumes;
  volumes.workingVolume = VolumeBuffer::create();
  if (!volumes.workingVolume) std::_Exit(2);
  volumes.workingVolume->at(1, 2, 3) = 77;
  // The address is kept as well as a sample, so replacing the held buffer by an equal copy would
  // also be noticed.
  const int16_t* held = volumes.workingVolume->data();

  long pages = 0;
  // The first number in statm is the total size of the address space in pages, which is the
  // quantity RLIMIT_AS limits.
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) std::_Exit(3);
  // 64 MiB above the present use leaves room for the library and small allocations, but not for
  // another volume of 256 MiB.
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
  const rlimit limit{cap, cap};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);

  ScriptedDialogs dialogs;
  frame::TessikLibrary tessik(testing::programFolder());
  std::vector<std::string> titles;
  VolmakeHooks hooks;
  hooks.setTitle = [&titles](const std::string& title) { titles.push_back(title); };
  const AssemblyResult result = Volmake(*state, volumes, tessik, dialogs, hooks);
  const bool told =
      dialogs.messages == std::vector<std::string>{volumeMemoryMessage(1)} && result.message == dialogs.messages[0];
  const bool kept = volumes.workingVolume && volumes.workingVolume->data() == held &&
                    volumes.workingVolume->at(1, 2, 3) == 77 && !volumes.assemblyRunning && titles.empty() &&
                    dialogs.fileFilters.empty();
  const bool sliceKept =
      state->sliceBuffer[0] == 123 && state->sliceBuffer[frame::kSliceSamples - 1] == 123 && state->pixelOffset == -7;
  // 0 is success and 1 a failed expectation; 2, 3 and 4 above mean that the setup itself did not
  // work.
  std::_Exit(told && kept && sliceKept ? 0 : 1);
}
#endif

TEST(CreateVolumesDeathTest, VolmakeWithoutMemoryKeepsTheHeldVolume) {
#ifdef KESTRAVE_UNDER_ASAN
  GTEST_SKIP() << "the address-space limit cannot be applied under the address and thread sanitizers";
#else
  EXPECT_EXIT(volmakeWithoutMemory(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(CreateVolumesDeathTest, MissingMemoryIsAMessageNamingTheSize) {
#ifdef KESTRAVE_UNDER_ASAN
  GTEST_SKIP() << "the address-space limit cannot be applied under the address sanitizer";
#else
  // In a child process whose address space cannot hold the volumes.
  EXPECT_EXIT(createVolumesWithoutMemory(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace kestrave::volume
