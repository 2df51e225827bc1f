/*
 * Opens a shared library at the first lookup and remembers each address found. Failed opens and
 * lookups are not remembered, so a later call tries them again.
 */
#include "frame/library_binding.h"

#include <dlfcn.h>

namespace kestrave::frame {

SharedLibrary::SharedLibrary(std::string folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

SharedLibrary::~SharedLibrary() {
  // Addresses handed out earlier must not be called after this, so the object has to outlive its
  // users.
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::exportAddress(const std::string& name, std::string* failure) {
  auto known = exports_.find(name);
  if (known != exports_.end()) return known->second;
  if (handle_ == nullptr) {
    handle_ = dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      // Read once into a variable, because dlerror clears its message when called.
      const char* reason = dlerror();
      if (failure != nullptr) {
        *failure = "Cannot load the library " + fileName_ + " (" + path() + ")";
        if (reason != nullptr) *failure += ": " + std::string(reason);
      }
      return nullptr;
    }
  }
  dlerror();
  void* address = dlsym(handle_, name.c_str());
  if (address == nullptr) {
    if (failure != nullptr) *failure = "The library " + fileName_ + " has no entry point " + name;
    return nullptr;
  }
  exports_.emplace(name, address);
  return address;
}

void SharedLibrary::reportMissing(const std::string& message) {
  if (failureHandler_) failureHandler_(message);
  // Reached when no handler is set or the handler returns, so control never goes back to the
  // caller.
  throw MissingExportError(message);
}

}  // namespace kestrave::frame
