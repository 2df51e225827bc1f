// Where the program keeps "TAVRIN.INI", "PARAM.DAT" and the scratch store, and where it finds
// its libraries: beside itself in a build folder, in the user's folders once installed or
// when its folder is read-only, and one clear notice when nothing can be written.
#include "frame/file_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "frame/library_exports.h"
#include "frame/startup.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "volume/parameter_file.h"

namespace kestrave::frame {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly. A file that can't be opened gives an empty text,
// so a default that was never copied shows up as a mismatch instead of stopping the test.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A home with a program folder in it; environment variables and read-only folders scripted.
class FilePlacesTest : public ::testing::Test {
 protected:
  FilePlacesTest() {
    // Both functions look into the fixture's members when they are called, not when they are
    // built. A test can therefore change variables_ or readOnly_ at any moment before
    // chooseFilePlaces, without touching the process's real environment.
    environment_.variable = [this](const char* name) -> const char* {
      auto found = variables_.find(name);
      // A null pointer stands for an unset variable, as with getenv. Otherwise the pointer belongs
      // to the string in the map and lasts only until that entry is changed or erased.
      return found == variables_.end() ? nullptr : found->second.c_str();
    };
    const FilePlaceEnvironment system = FilePlaceEnvironment::system();
    // A folder counts as writable only if it is not listed in readOnly_ and the real system check
    // agrees. Scripting the refusal keeps it effective when the tests run as root, whom permission
    // bits would not stop.
    environment_.folderWritable = [this, system](const std::string& folder) {
      // The lookup compares whole strings, so an entry must be spelled just as the code under test
      // passes it, closing slash included.
      return readOnly_.count(folder) == 0 && system.folderWritable(folder);
    };
    // HOME points into the temporary root, so folders made under it vanish with the root and the
    // real home is left alone.
    variables_["HOME"] = root_.file("home");
    fs::create_directories(root_.file("home"));
  }

  // A program folder as the build leaves it: the default "TAVRIN.INI" beside the program.
  std::string buildFolder() {
    fs::create_directories(root_.file("build/bin"));
    root_.write("build/bin/TAVRIN.INI", "build defaults\n");
    return root_.folder() + "build/bin/";
  }

  // An installed tree: PREFIX/bin and the defaults in PREFIX/share/kestrave.
  std::string installedFolder() {
    // The program folder itself is left empty: the defaults go into the sibling share folder. One
    // test counts the entries here and relies on that.
    fs::create_directories(root_.file("usr/bin"));
    fs::create_directories(root_.file("usr/share/kestrave"));
    root_.write("usr/share/kestrave/TAVRIN.INI", "installed defaults\n");
    return root_.folder() + "usr/bin/";
  }

  testing::TempFolder root_;
  std::map<std::string, std::string> variables_;
  std::set<std::string> readOnly_;
  FilePlaceEnvironment environment_;
};

TEST_F(FilePlacesTest, WritableBuildFolderKeepsEverythingBesideTheProgram) {
  const std::string folder = buildFolder();
  const FilePlaces places = chooseFilePlaces(folder, environment_);
  EXPECT_EQ(places.configFolder, folder);
  EXPECT_EQ(places.cacheFolder, folder);
  EXPECT_TRUE(places.writable);
  EXPECT_TRUE(places.notice.empty());
  EXPECT_FALSE(fs::exists(root_.file("home/.config/kestrave"))) << "nothing is made in the user's folders";
}

TEST_F(FilePlacesTest, UserFoldersFollowTheEnvironment) {
  // Values in the variables column are names under the temporary root, except the word "relative",
  // which is passed on as it stands. The last case sets only the cache variable, which shows that
  // the two folders are chosen independently.
  const struct {
    const char* name;
    bool installed;
    bool readOnlyProgramFolder;
    std::map<std::string, std::string> variables;  // over HOME
    const char* config;                            // under the temporary root
    const char* cache;
    const char* copied;  // the default "TAVRIN.INI" found in the configuration folder
  } cases[] = {
      {"installed, home defaults",
       true,
       false,
       {},
       "home/.config/kestrave/",
       "home/.cache/kestrave/",
       "installed defaults\n"},
      {"installed, XDG folders",
       true,
       true,
       {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_CACHE_HOME", "cch"}},
       "cfg/kestrave/",
       "cch/kestrave/",
       "installed defaults\n"},
      {"installed, relative XDG ignored",
       true,
       false,
       {{"XDG_CONFIG_HOME", "relative"}},
       "home/.config/kestrave/",
       "home/.cache/kestrave/",
       "installed defaults\n"},
      {"read-only build folder",
       false,
       true,
       {{"XDG_CACHE_HOME", "cch"}},
       "home/.config/kestrave/",
       "cch/kestrave/",
       "build defaults\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An existing "TAVRIN.INI" is kept, so a copy left by an earlier case would survive. The last
    // case would then find "installed defaults" where it expects "build defaults".
    fs::remove_all(root_.file("home/.config"));
    fs::remove_all(root_.file("cfg"));
    const std::string folder = c.installed ? installedFolder() : buildFolder();
    if (c.readOnlyProgramFolder) readOnly_.insert(folder);
    // "cfg" becomes an absolute path inside the root, while "relative" stays relative. The table
    // expects the latter to be passed over in favour of HOME's .config.
    for (const auto& [name, value] : c.variables) variables_[name] = value == "relative" ? value : root_.file(value);

    const FilePlaces places = chooseFilePlaces(folder, environment_);
    EXPECT_EQ(places.configFolder, root_.folder() + c.config);
    EXPECT_EQ(places.cacheFolder, root_.folder() + c.cache);
    EXPECT_TRUE(places.writable);
    EXPECT_TRUE(places.notice.empty()) << places.notice;
    EXPECT_EQ(contents(places.configFolder + "TAVRIN.INI"), c.copied);
    EXPECT_TRUE(fs::is_directory(places.cacheFolder));
    // The configuration folder must have mode 0700 exactly: full access for its owner and none for
    // group or others. The mask also covers the set-id and sticky bits, so one of those would fail
    // the check too.
    EXPECT_EQ(fs::status(places.configFolder).permissions() & fs::perms::all, fs::perms::owner_all);

    // The next case starts from HOME alone; a folder left in readOnly_ or an XDG variable left set
    // would change its outcome.
    readOnly_.clear();
    variables_.erase("XDG_CONFIG_HOME");
    variables_.erase("XDG_CACHE_HOME");
  }
}

// Being writable is not enough for an installed program's folder to be used, and a "TAVRIN.INI"
// the user already has is not replaced by the installed defaults.
TEST_F(FilePlacesTest, InstalledProgramNeverWritesBesideItselfAndKeepsTheUsersPresets) {
  const std::string folder = installedFolder();  // writable here, as /usr/bin is for root
  fs::create_directories(root_.file("home/.config/kestrave"));
  root_.write("home/.config/kestrave/TAVRIN.INI", "the user's own presets\n");
  const FilePlaces places = chooseFilePlaces(folder, environment_);
  EXPECT_EQ(places.configFolder, root_.folder() + "home/.config/kestrave/");
  EXPECT_EQ(contents(places.configFolder + "TAVRIN.INI"), "the user's own presets\n");
  // Counts the entries of the program folder; zero means that not even a passing file was left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);
}

TEST_F(FilePlacesTest, NothingWritableIsToldOnceAndPresetsComeFromTheDefaults) {
  const struct {
    const char* name;
    bool installed;
    bool noHome;
  } cases[] = {{"installed, configuration folder read-only", true, false},
               {"build folder and configuration folder read-only", false, false},
               {"installed, no home at all", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.installed ? installedFolder() : buildFolder();
    // Assignment replaces the set left by the previous case, so just these two folders are
    // refused: the program's own and the user's configuration folder.
    readOnly_ = {folder, root_.folder() + "home/.config/kestrave/"};
    if (c.noHome) variables_.erase("HOME");

    const FilePlaces places = chooseFilePlaces(folder, environment_);
    EXPECT_FALSE(places.writable);
    // With no place to copy to, the presets are read where the defaults already lie: the share
    // folder when installed, the program folder in a build.
    const std::string defaults = c.installed ? root_.folder() + "usr/share/kestrave/" : folder;
    EXPECT_EQ(places.configFolder, defaults);
    // Without HOME there is no path to name, so the notice falls back on general words.
    const std::string userPlace = c.noHome ? "a configuration folder" : root_.folder() + "home/.config/kestrave/";
    const std::string opening =
        c.installed ? "Kestrave cannot write its files in " + userPlace + " ("
                    : "Kestrave can write its files neither in " + folder + " nor in " + userPlace + " (";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason that follows the bracket is left open because it depends on the system.
    EXPECT_EQ(places.notice.rfind(opening, 0), 0u) << places.notice;
    EXPECT_NE(places.notice.find("window presets are read from " + defaults), std::string::npos) << places.notice;

    // Start-up tells the operator once; the parameter file then stays silent about it.
    testing::ScriptedDialogs dialogs;
    auto state = std::make_unique<ProgramState>();
    initialiseProgramState(*state, folder);
    settleFilePlaces(*state, places, dialogs);
    EXPECT_EQ(state->presetFilePath(), defaults + "TAVRIN.INI");
    EXPECT_TRUE(fs::is_regular_file(state->presetFilePath()));
    // The file's folder does not exist, so creating it must fail. The second argument, true here,
    // keeps that failure quiet because the operator has already had the notice; without it the
    // load would add a second message.
    volume::ParameterFile file(root_.file("absent/PARAM.DAT"), !state->filesWritable);
    volume::ParameterTexts boxes = volume::designDefaultTexts();
    int16_t set = 0;
    file.ParameterFileAccess(volume::ParameterFile::kLoadFirstSet, boxes, set, dialogs);
    // One message after both start-up and the load, and it is the notice itself.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], places.notice);
    // Puts HOME back for the next case, whether or not this one erased it.
    variables_["HOME"] = root_.file("home");
  }
}

TEST(LibraryPlaces, BuildFolderLoadsBesideTheProgramAndAnInstalledOneByVersionedName) {
  const std::string build = testing::programFolder();
  EXPECT_EQ(libraryFolderFor(build), build);
  EXPECT_EQ(libraryFileName(build, "tessik"), "libtessik.so");
  // Binding a real export goes further than comparing names: the library must load from the chosen
  // folder.
  TessikLibrary tessik(libraryFolderFor(build));
  std::string failure;
  EXPECT_TRUE(tessik.var2trn.bind(&failure)) << failure;

  // A fresh folder with no libraries in it plays the part of an installed program's folder.
  testing::TempFolder installedBin;
  EXPECT_EQ(libraryFolderFor(installedBin.folder()), "");
  EXPECT_EQ(libraryFileName("", "lumra"), std::string("liblumra.so.") + kLibrarySoVersion);
  // The build's soname is the name an installed program asks the loader for.
  EXPECT_TRUE(fs::exists(build + "liblumra.so." + kLibrarySoVersion));
  EXPECT_TRUE(fs::exists(build + "libtessik.so." + kLibrarySoVersion));
}

}  // namespace
}  // namespace kestrave::frame
