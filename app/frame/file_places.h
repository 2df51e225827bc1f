#pragma once
// Where the program finds its libraries and keeps the files it writes. Run from its build
// folder (or any folder of its own it may write), everything lies beside it, as always. An
// installed program, or one whose folder is read-only, keeps "TAVRIN.INI" and "PARAM.DAT" in
// the user's configuration folder and looks for the scratch store in the user's cache folder.

#include <functional>
#include <string>

namespace kestrave::frame {

// Major version of the libraries' sonames: an installed program loads them by that name.
extern const char* const kLibrarySoVersion;

// The folder holding "libtessik.so" and "liblumra.so" when they lie beside the program, or ""
// when they are installed and found by their versioned names on the library search path.
std::string libraryFolderFor(const std::string& programFolder);

// "libtessik.so" in `folder`, or "libtessik.so.0" (the versioned name) when `folder` is "".
std::string libraryFileName(const std::string& folder, const std::string& library);

// The installed default "TAVRIN.INI", relative to the program's folder.
std::string installedDefaultsFolder(const std::string& programFolder);

struct FilePlaces {
  std::string configFolder;  // "TAVRIN.INI" and "PARAM.DAT"; ends with '/'
  std::string cacheFolder;   // the scratch store "ATEMP"; ends with '/'
  bool writable = true;      // false: nothing the program writes is kept
  std::string notice;        // for the operator, once at start-up; empty when all is well
};

struct FilePlaceEnvironment {
  // Value of an environment variable, or nullptr.
  std::function<const char*(const char*)> variable;
  // True when a file can be created in `folder` (which exists).
  std::function<bool(const std::string& folder)> folderWritable;

  // The process's environment and a real creation test.
  static FilePlaceEnvironment system();
};

// Chooses the folders, creating the user's folders and copying the default "TAVRIN.INI"
// there on first start. `programFolder` ends with '/'.
FilePlaces chooseFilePlaces(const std::string& programFolder, const FilePlaceEnvironment& environment);

}  // namespace kestrave::frame
