/*
 * Decides where the program reads its defaults and writes its files. chooseFilePlaces tries the
 * program's own folder first, then the user's configuration and cache folders, and finally settles
 * for reading the defaults with a notice that nothing can be saved. Environment variables and the
 * write test come through FilePlaceEnvironment, so the choice can be run against substitutes for
 * both. Folder strings carry a trailing slash throughout, because file names are appended to them
 * directly.
 */
#include "frame/file_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#ifndef KESTRAVE_LIBRARY_SOVERSION
#define KESTRAVE_LIBRARY_SOVERSION "0"
#endif
#ifndef KESTRAVE_DEFAULTS_FROM_PROGRAM
#define KESTRAVE_DEFAULTS_FROM_PROGRAM "../share/kestrave/"
#endif

namespace kestrave::frame {

const char* const kLibrarySoVersion = KESTRAVE_LIBRARY_SOVERSION;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPresetFile = "TAVRIN.INI";

bool isFile(const std::string& path) {
  std::error_code ignored;
  // The overload with an error code does not throw; a path that cannot be examined counts as no
  // file.
  return fs::is_regular_file(path, ignored);
}

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// $NAME when set to an absolute path (relative ones are ignored), else $HOME/fallback.
std::string userFolder(const FilePlaceEnvironment& environment, const char* name, const char* fallback) {
  const char* value = environment.variable(name);
  if (value != nullptr && value[0] == '/') return withSlash(value);
  const char* home = environment.variable("HOME");
  // With HOME set to "/home/user" and the fallback ".config" this gives "/home/user/.config/".
  if (home != nullptr && home[0] == '/') return withSlash(home) + fallback + "/";
  return std::string();
}

// Creates `folder` (private to the user) and answers whether files can be written in it.
bool usableFolder(const std::string& folder, const FilePlaceEnvironment& environment, std::string* reason) {
  if (folder.empty()) {
    *reason = "neither HOME nor XDG_CONFIG_HOME is set";
    return false;
  }
  std::error_code error;
  // Returns true only when a folder was created. One that exists already gives false without an
  // error, so its permissions are left as the user set them.
  const bool made = fs::create_directories(folder, error);
  if (error) {
    *reason = error.message();
    return false;
  }
  if (made) ::chmod(folder.c_str(), 0700);  // the user's own files; a failure here changes nothing else
  if (!environment.folderWritable(folder)) {
    *reason = "not writable";
    return false;
  }
  return true;
}

}  // namespace

std::string libraryFolderFor(const std::string& programFolder) {
  return isFile(withSlash(programFolder) + "libtessik.so") ? withSlash(programFolder) : std::string();
}

std::string libraryFileName(const std::string& folder, const std::string& library) {
  const std::string name = "lib" + library + ".so";
  return folder.empty() ? name + "." + kLibrarySoVersion : name;
}

std::string installedDefaultsFolder(const std::string& programFolder) {
  // Works on the text alone, without consulting the disk: with the default setting, "/usr/bin/"
  // becomes "/usr/share/kestrave/". The trailing slash survives normalisation.
  return fs::path(withSlash(programFolder) + KESTRAVE_DEFAULTS_FROM_PROGRAM).lexically_normal().string();
}

FilePlaceEnvironment FilePlaceEnvironment::system() {
  FilePlaceEnvironment environment;
  environment.variable = [](const char* name) -> const char* { return std::getenv(name); };
  environment.folderWritable = [](const std::string& folder) {
    // Creating a file is the only sure test: permissions, read-only mounts and access lists all count.
    std::string probe = withSlash(folder) + ".kestrave-write-test-XXXXXX";
    // mkstemp writes the chosen name over the X characters in place, so the probe string
    // afterwards names the very file to remove.
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) return false;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
  };
  return environment;
}

FilePlaces chooseFilePlaces(const std::string& programFolder, const FilePlaceEnvironment& environment) {
  const std::string beside = withSlash(programFolder);
  const std::string defaults = installedDefaultsFolder(beside);
  // An installed program never writes into its own folder, even when it could (run by root).
  const bool installed = isFile(defaults + kPresetFile);
  // The installed test comes first, so no probe file is ever created beside an installed program.
  if (!installed && environment.folderWritable(beside)) return {beside, beside, true, std::string()};

  const std::string defaultsFolder = installed ? defaults : beside;
  const std::string configHome = userFolder(environment, "XDG_CONFIG_HOME", ".config");
  const std::string cacheHome = userFolder(environment, "XDG_CACHE_HOME", ".cache");
  const std::string config = configHome.empty() ? std::string() : configHome + "kestrave/";
  const std::string cache = cacheHome.empty() ? std::string() : cacheHome + "kestrave/";
  std::string reason;
  if (usableFolder(config, environment, &reason)) {
    // Kept apart from the reason above: a missing cache folder alone is no failure and does not
    // appear in the notice.
    std::string cacheReason;
    // The scratch store is only read: without a cache folder it is looked for beside the presets.
    const std::string cacheFolder = usableFolder(cache, environment, &cacheReason) ? cache : config;
    std::error_code error;
    // Copies only when the user has no file yet, so edited presets survive later starts. When
    // there is no default either, nothing is copied and the folder is still used.
    if (!isFile(config + kPresetFile) && isFile(defaultsFolder + kPresetFile)) {
      fs::copy_file(defaultsFolder + kPresetFile, config + kPresetFile, error);
    }
    if (!error) return {config, cacheFolder, true, std::string()};
    // A failed copy falls through to the read-only result, although the folder itself is writable.
    reason = "\"TAVRIN.INI\" could not be copied there: " + error.message();
  }

  const std::string userPlace = config.empty() ? std::string("a configuration folder") : config;
  // The cache folder is only named here; it may not exist, since usableFolder is not run on it
  // along this path.
  FilePlaces readOnly{defaultsFolder, cache.empty() ? defaultsFolder : cache, false, std::string()};
  readOnly.notice = (installed ? "Kestrave cannot write its files in " + userPlace
                               : "Kestrave can write its files neither in " + beside + " nor in " + userPlace) +
                    " (" + reason + "). The window presets are read from " + defaultsFolder +
                    "; rendering parameter sets cannot be saved in this session.";
  return readOnly;
}

}  // namespace kestrave::frame
