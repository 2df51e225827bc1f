#pragma once
// Run-time binding of the program's two libraries. Each library is opened from the
// program's folder at the first call of one of its exports, each export is looked up by
// its name at its first call and the address kept for every later call.

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace kestrave::frame {

// Raised after the failure handler has run when a library or an export is missing; the
// program's own handler ends the program before that.
class MissingExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SharedLibrary {
 public:
  // Told the text naming a missing library or export; the program shows it and ends.
  using FailureHandler = std::function<void(const std::string& message)>;

  SharedLibrary(std::string folder, std::string fileName);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  void setFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }

  // Address of an export, or nullptr with `failure` naming the missing library or export.
  void* exportAddress(const std::string& name, std::string* failure);

  // Runs the failure handler, then raises MissingExportError if the handler returned.
  [[noreturn]] void reportMissing(const std::string& message);

  const std::string& fileName() const { return fileName_; }
  std::string path() const { return folder_ + fileName_; }

 private:
  std::string folder_;
  std::string fileName_;
  void* handle_ = nullptr;
  std::unordered_map<std::string, void*> exports_;
  FailureHandler failureHandler_;
};

// One export of a library, bound at its first call.
template <typename Signature>
class LazyExport;

template <typename Result, typename... Arguments>
class LazyExport<Result(Arguments...)> {
 public:
  LazyExport(SharedLibrary& library, const char* name) : library_(library), name_(name) {}

  Result operator()(Arguments... arguments) { return address()(arguments...); }

  // Binds without reporting; false with `failure` set when the library or export is missing.
  bool bind(std::string* failure) {
    if (function_ == nullptr) function_ = reinterpret_cast<Function>(library_.exportAddress(name_, failure));
    return function_ != nullptr;
  }

  const char* name() const { return name_; }

 private:
  using Function = Result (*)(Arguments...);

  Function address() {
    std::string failure;
    if (!bind(&failure)) library_.reportMissing(failure);
    return function_;
  }

  SharedLibrary& library_;
  const char* name_;
  Function function_ = nullptr;
};

}  // namespace kestrave::frame
