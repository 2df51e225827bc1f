/*
 * Loads and saves numbered parameter sets as fixed-size records, converting between box texts and
 * floats. An access first sees to it that a usable file exists, then settles the set number, and
 * then writes or reads the record at that number's offset. The boxes are replaced only after a
 * complete record has been read and its kAngX value found in range. The file is opened afresh for
 * each access, so no descriptor stays open between calls.
 */
#include "volume/parameter_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/number_conventions.h"
#include "frame/scoped_resources.h"

namespace kestrave::volume {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are read and written without swapping");

namespace {

constexpr off_t kShortestUsableFile = 16;
// Ten floats make 40 bytes, so the remaining 24 of a 64-byte record are never part of a transfer.
constexpr size_t kSetBytes = sizeof(float) * kRenderParameterCount;

// A short write counts as a failure, just like an error.
bool writeRecord(int descriptor, const RenderParameterSet& set, off_t offset) {
  return ::pwrite(descriptor, set.values.data(), kSetBytes, offset) == static_cast<ssize_t>(kSetBytes);
}

// The slash is kept, so a file directly under the root gives "/" rather than an empty text.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

const ParameterTexts& designDefaultTexts() {
  static const ParameterTexts texts{"5", "-10", "30", "30", "0.7", "60", "0.9", "0.3", "-950", "400"};
  return texts;
}

ParameterTexts parameterTexts(const RenderParameterSet& set) {
  ParameterTexts texts;
  for (int i = 0; i < kRenderParameterCount; ++i) {
    // A set that is loaded and saved again keeps only the decimals shown here.
    const bool twoDecimals = i == kAmbient || i == kDiffuse || i == kSpecular;
    texts[static_cast<size_t>(i)] = frame::formatFixed(set.values[static_cast<size_t>(i)], twoDecimals ? 2 : 0, false);
  }
  return texts;
}

void ParameterFile::reportOnce(frame::OperatorDialogs& dialogs, const std::string& reason) {
  // The constructor can set this flag too, which silences the message from the start.
  if (reported_) return;
  reported_ = true;
  dialogs.messageBox("PARAM.DAT cannot be written in " + folderOf(path_) + " (" + reason +
                     "): the rendering parameters keep their defaults.");
}

bool ParameterFile::ensureDefaultSet(frame::OperatorDialogs& dialogs) {
  struct stat status {};
  // A long enough file is accepted without opening it for writing, so a read-only one can still be
  // loaded.
  if (::stat(path_.c_str(), &status) == 0 && status.st_size >= kShortestUsableFile) return true;
  frame::FileDescriptor file(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    reportOnce(dialogs, std::strerror(errno));
    return false;
  }
  // Looks again through the open descriptor, since the file may have grown after the first check;
  // writing the defaults would then overwrite set 1.
  if (::fstat(file.get(), &status) == 0 && status.st_size >= kShortestUsableFile) return true;
  if (!writeRecord(file.get(), kDefaultParameterSet, 0)) {
    reportOnce(dialogs, std::strerror(errno));
    return false;
  }
  return true;
}

void ParameterFile::ParameterFileAccess(int16_t mode, ParameterTexts& boxes, int16_t& parameterSetNumber,
                                        frame::OperatorDialogs& dialogs) {
  if (parameterSetNumber == 0) parameterSetNumber = 1;
  // The result matters only for loading: a save still tries its own open and reports its own
  // failure.
  const bool usable = ensureDefaultSet(dialogs);
  if (mode > 0) {
    parameterSetNumber =
        frame::answerTo16(dialogs.inputBox("param. no = ", frame::writeSignedBlank(parameterSetNumber)));
  } else {
    parameterSetNumber = 1;
  }
  if (parameterSetNumber < 1 || parameterSetNumber > kParameterSetCount) {
    dialogs.messageBox("Wrong number");
    return;
  }
  // Numbers start at 1, so set 3 begins at byte 128.
  const off_t offset = static_cast<off_t>(parameterSetNumber - 1) * kParameterRecordBytes;

  if (mode == kSaveWithPrompt) {
    RenderParameterSet set;
    for (int i = 0; i < kRenderParameterCount; ++i) {
      set.values[static_cast<size_t>(i)] = static_cast<float>(frame::leadingNumber(boxes[static_cast<size_t>(i)]));
    }
    // Opened without truncation, so the other sets survive.
    frame::FileDescriptor file(::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0 || !writeRecord(file.get(), set, offset)) {
      dialogs.messageBox("Parameter set " + std::to_string(parameterSetNumber) + " could not be saved in " + path_ +
                         " (" + std::strerror(errno) + ").");
    }
    return;
  }

  // Without the file the boxes keep what they show; the reason was given once.
  if (!usable) return;
  frame::FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  // The range test below is a negated "inside the range", which refuses NaN as well.
  RenderParameterSet set;
  // A record that lies wholly or partly past the end was never saved: not a set.
  if (file.get() < 0 || ::pread(file.get(), set.values.data(), kSetBytes, offset) != static_cast<ssize_t>(kSetBytes) ||
      !(set.values[kAngX] >= -60.0f && set.values[kAngX] <= 60.0f)) {
    dialogs.messageBox("wrong no.");
    return;
  }
  boxes = parameterTexts(set);
}

}  // namespace kestrave::volume
