#include "volume/volume_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/scoped_resources.h"
#include "kestrave/worker_fan_out.h"

namespace kestrave::volume {

// The files are little-endian and the samples are read and written as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "volume files are read and written without swapping");

namespace {

constexpr size_t kChunkBytes = size_t{8} << 20;  // large blocks keep the copy at disk-cache speed

std::string systemReason(int errorNumber) {
  return std::strerror(errorNumber);
}

bool writeExactly(int descriptor, const void* source, size_t bytes, std::string* failure) {
  const char* cursor = static_cast<const char*>(source);
  size_t done = 0;
  while (done < bytes) {
    const size_t chunk = std::min(kChunkBytes, bytes - done);
    const ssize_t written = ::write(descriptor, cursor + done, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      *failure = systemReason(errno);
      return false;
    }
    if (written == 0) {
      *failure = "nothing more could be written";
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool volumeFileAcceptable(uint64_t length, size_t samples) {
  // At least half the full size: samples * 2 bytes / 2.
  return length >= samples;
}

std::string volumeMemoryMessage(size_t volumeCount) {
  const size_t bytes = volumeCount * kVolumeBytes;
  return "Not enough memory for the volume: " + std::to_string(bytes >> 20) + " MiB (" + std::to_string(bytes) +
         " bytes) needed.";
}

bool CreateVolumes(VolumeState& volumes, frame::OperatorDialogs& dialogs) {
  // Release first: the old and the new volumes need not fit side by side.
  volumes.workingVolume.reset();
  volumes.backupVolume.reset();
  std::unique_ptr<VolumeBuffer> working = VolumeBuffer::create();
  std::unique_ptr<VolumeBuffer> backup = working ? VolumeBuffer::create() : nullptr;
  if (!working || !backup) {
    dialogs.messageBox(volumeMemoryMessage(2));
    return false;
  }
  volumes.workingVolume = std::move(working);
  volumes.backupVolume = std::move(backup);
  return true;
}

namespace {

// Reads `bytes` bytes into destination through read(destination, count, done), which reads at most count bytes at
// `done` bytes into the request. A failure names the position in a whole read of `total` bytes, this request
// starting `offset` bytes into it.
template <typename Read>
bool readAll(char* destination, size_t bytes, size_t offset, size_t total, std::string* failure, const Read& read) {
  size_t done = 0;
  while (done < bytes) {
    const ssize_t got = read(destination + done, std::min(kChunkBytes, bytes - done), done);
    if (got < 0) {
      if (errno == EINTR) continue;
      *failure =
          systemReason(errno) + " after " + std::to_string(offset + done) + " of " + std::to_string(total) + " bytes";
      return false;
    }
    if (got == 0) {
      *failure = "the file ended after " + std::to_string(offset + done) + " of " + std::to_string(total) + " bytes";
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool readExactly(int descriptor, void* destination, size_t bytes, std::string* failure) {
  return readAll(static_cast<char*>(destination), bytes, 0, bytes, failure,
                 [descriptor](char* into, size_t count, size_t) { return ::read(descriptor, into, count); });
}

namespace {

// Reads `bytes` bytes at `offset` of an open file; a failure names the position in the whole read of `total` bytes.
bool readExactlyAt(int descriptor, char* destination, size_t bytes, size_t offset, size_t total, std::string* failure) {
  return readAll(destination, bytes, offset, total, failure,
                 [descriptor, offset](char* into, size_t count, size_t done) {
                   return ::pread(descriptor, into, count, static_cast<off_t>(offset + done));
                 });
}

// Parts of a whole volume for the threads of a read or a copy: one thread alone does not reach the memory's speed.
// Parts start on 2 MiB boundaries, the huge pages of the volumes.
struct VolumeParts {
  static constexpr size_t kAlignment = size_t{2} << 20;
  explicit VolumeParts(size_t bytes) : bytes(bytes), count(std::max(1, std::min(4, kestrave::availableCores()))) {
    const size_t each = (bytes / static_cast<size_t>(count) + kAlignment - 1) & ~(kAlignment - 1);
    size = std::max(kAlignment, each);
  }
  size_t begin(int part) const { return std::min(bytes, size * static_cast<size_t>(part)); }
  size_t end(int part) const { return std::min(bytes, size * static_cast<size_t>(part + 1)); }
  size_t bytes;
  int count;
  size_t size = 0;
};

// The first `bytes` bytes of the file into destination, in parts side by side. On failure, the reason of the part
// that failed nearest the start.
bool readInParts(int descriptor, void* destination, size_t bytes, std::string* failure) {
  const VolumeParts parts(bytes);
  // A failed part leaves its reason, which is never empty.
  std::vector<std::string> failures(static_cast<size_t>(parts.count));
  kestrave::fanOut(parts.count, [&](int part) {
    const size_t begin = parts.begin(part), end = parts.end(part);
    readExactlyAt(descriptor, static_cast<char*>(destination) + begin, end - begin, begin, bytes, &failures[part]);
  });
  for (const std::string& reason : failures) {
    if (reason.empty()) continue;
    *failure = reason;
    return false;
  }
  return true;
}

// tessik's copy of a whole volume, in parts side by side (2 MiB boundaries hold whole samples).
void copyInParts(frame::TessikLibrary& tessik, int16_t* destination, const int16_t* source, size_t samples) {
  // Bound here, before the threads call it; a missing export is reported by the one call as usual.
  std::string missing;
  if (!tessik.var2trn.bind(&missing)) {
    tessik.var2trn(destination, source, static_cast<int32_t>(samples));
    return;
  }
  const VolumeParts parts(samples * sizeof(int16_t));
  kestrave::fanOut(parts.count, [&](int part) {
    const size_t begin = parts.begin(part) / sizeof(int16_t), end = parts.end(part) / sizeof(int16_t);
    if (end > begin) tessik.var2trn(destination + begin, source + begin, static_cast<int32_t>(end - begin));
  });
}

// The loader over volumes of `samples` elements; `volumesFor` hands them out once the file
// is accepted (creating them if needed), or returns false after saying why. `emptyBoth`
// zeroes both volumes after a failure to load into empty ones.
bool loadVolume(const std::string& path, size_t samples,
                const std::function<bool(int16_t** working, int16_t** backup)>& volumesFor,
                const std::function<void()>& emptyBoth, frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs,
                LoadInto into) {
  frame::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      !volumeFileAcceptable(static_cast<uint64_t>(status.st_size), samples)) {
    if (into == LoadInto::kEmptyVolumes) emptyBoth();
    dialogs.messageBox("Wrong file!");
    return false;
  }
  int16_t* working = nullptr;
  int16_t* backup = nullptr;
  if (!volumesFor(&working, &backup)) return false;
  const size_t bytes = std::min(static_cast<size_t>(status.st_size), samples * sizeof(int16_t));
  std::string failure;
  if (!readInParts(file.get(), working, bytes, &failure)) {
    if (into == LoadInto::kEmptyVolumes) {
      emptyBoth();
    } else {
      // Part of the working volume was overwritten: put the backup back so that what is
      // rendered is a whole volume, never a mixture.
      tessik.var2trn(working, backup, static_cast<int32_t>(samples));
    }
    dialogs.messageBox("Could not read " + path + ": " + failure + ".");
    return false;
  }
  // A whole sample count is read (the byte count may be odd: its last byte joins the zeros).
  if (into == LoadInto::kEmptyVolumes && bytes < samples * sizeof(int16_t)) {
    char* first = reinterpret_cast<char*>(working);
    std::memset(first + bytes, 0, samples * sizeof(int16_t) - bytes);
  }
  copyInParts(tessik, backup, working, samples);
  return true;
}

}  // namespace

void ClearVolumes(VolumeState& volumes) {
  if (volumes.workingVolume) volumes.workingVolume->clear();
  if (volumes.backupVolume) volumes.backupVolume->clear();
}

bool LoadVolumeFile(const std::string& path, VolumeState& volumes, frame::TessikLibrary& tessik,
                    frame::OperatorDialogs& dialogs, LoadInto into) {
  auto volumesFor = [&](int16_t** working, int16_t** backup) {
    if (!volumes.workingVolume || !volumes.backupVolume) {
      if (!CreateVolumes(volumes, dialogs)) return false;
    }
    *working = volumes.workingVolume->data();
    *backup = volumes.backupVolume->data();
    return true;
  };
  const bool loaded = loadVolume(
      path, kVolumeSamples, volumesFor, [&] { ClearVolumes(volumes); }, tessik, dialogs, into);
  // Even a failed read may have written (and then mended) the samples.
  if (volumes.workingVolume) volumes.workingVolume->markChanged();
  if (volumes.backupVolume) volumes.backupVolume->markChanged();
  return loaded;
}

bool LoadVolumeFile(const std::string& path, int16_t* working, int16_t* backup, size_t samples,
                    frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs, LoadInto into) {
  auto volumesFor = [&](int16_t** workingOut, int16_t** backupOut) {
    *workingOut = working;
    *backupOut = backup;
    return true;
  };
  const auto emptyBoth = [&] {
    std::memset(working, 0, samples * sizeof(int16_t));
    std::memset(backup, 0, samples * sizeof(int16_t));
  };
  return loadVolume(path, samples, volumesFor, emptyBoth, tessik, dialogs, into);
}

bool writeVolumeFile(const std::string& path, const VolumeBuffer& volume, std::string* failure) {
  std::string partial = folderOf(path) + "/.kestrave-save-XXXXXX";
  frame::FileDescriptor file(::mkstemp(partial.data()));
  if (file.get() < 0) {
    *failure = "cannot create a file in " + folderOf(path) + " (" + systemReason(errno) + ")";
    return false;
  }
  // mkstemp makes the file private; give it the permissions a plainly created file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.get(), 0666 & ~mask);
  std::string reason;
  bool written = writeExactly(file.get(), volume.data(), kVolumeBytes, &reason);
  if (!file.close() && written) {
    written = false;
    reason = systemReason(errno);
  }
  if (written && ::rename(partial.c_str(), path.c_str()) != 0) {
    written = false;
    reason = systemReason(errno);
  }
  if (!written) {
    ::unlink(partial.c_str());
    *failure = reason;
    return false;
  }
  return true;
}

}  // namespace kestrave::volume
