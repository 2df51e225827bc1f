#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrave::testing {

class TempFolder {
 public:
  TempFolder() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kestrave_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/", as the program keeps its own folder.
  std::string folder() const { return path_.string() + "/"; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
    return file(name);
  }

  template <typename T>
  std::string writeSamples(const std::string& name, const std::vector<T>& samples, size_t leadingBytes = 0) const {
    std::ofstream out(file(name), std::ios::binary);
    std::string lead(leadingBytes, '\x5a');
    out.write(lead.data(), static_cast<std::streamsize>(lead.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(T)));
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

// The folder of the running test program with a trailing "/" (the build's bin folder,
// where the libraries and the default preset file lie).
inline std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

}  // namespace kestrave::testing
