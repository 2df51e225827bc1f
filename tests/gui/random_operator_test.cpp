// A seeded random operator: the real program (both windows, offscreen) driven by a long
// random stream of actions - clicks on every visible control (disabled ones included), text
// of every kind typed into every box, every prompt answered at random, file dialogs answered
// with good, truncated and random files, folders and missing paths, pointer gestures with
// every button on both pictures (drags leaving the picture included), arrow keys, drops, the
// viewer closed and reopened. After every action the invariants below are checked.
//
// Action i depends only on the seed and i, so any subset of actions can be replayed. The test
// runs the actions in a worker process; when the worker fails (an invariant, a sanitizer
// report, a crash) the supervisor shrinks the failing run to the shortest replay it finds
// within its time and prints it.
//
// Environment:
//   KESTRAVE_RANDOM_SEED     a number, or "fresh" for one taken from the clock (default 20261216)
//   KESTRAVE_RANDOM_SECONDS  how long to act (default 30)
//   KESTRAVE_RANDOM_ACTIONS  replay exactly these actions, e.g. "0-17,40,52" (no time bound)
//   KESTRAVE_RANDOM_SHRINK_SECONDS  time for shrinking a failure (default 180)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/operator_dialogs.h"
#include "program_under_test.h"

namespace {

using kestrave::testing::ProgramUnderTest;
using kestrave::testing::TempFolder;
using Random = std::mt19937_64;

// Derives an independent seed from the run's seed, an index and a salt. The salts separate the
// consumers: 1 for the file pool, 2 for the operator's set-up, 3 for an action's own choices and 4
// for the dialog answers during that action. Reusing a salt would tie two streams together, and
// changing the arithmetic gives every recorded seed a different run.
uint64_t mix(uint64_t seed, uint64_t index, uint64_t salt) {
  uint64_t value = seed ^ (index * 0x9E3779B97F4A7C15ull) ^ (salt * 0xC2B2AE3D27D4EB4Full);
  value ^= value >> 31;
  value *= 0xBF58476D1CE4E5B9ull;
  value ^= value >> 27;
  return value;
}

// Needs a non-empty list, since the size is the divisor. The result is a reference into the list,
// so the list has to outlive its use. An item listed twice comes up twice as often, which several
// lists below use as a weight.
template <typename Item>
const Item& pick(Random& random, const std::vector<Item>& items) {
  return items[static_cast<size_t>(random() % items.size())];
}

// Both ends are included and high must not be below low: between(random, -40, 40) reduces the draw
// modulo 81 and gives -40 to 40.
int between(Random& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<uint64_t>(high - low + 1));
}

// True for draws 0 to percent - 1 out of 0 to 99, so chance(random, 30) holds for 0 to 29. Each
// call consumes one draw, which shifts what later draws in the same stream decide.
bool chance(Random& random, int percent) {
  return static_cast<int>(random() % 100) < percent;
}

// --- the files the operator chooses from --------------------------------------------------

std::string readWhole(const std::string& path) {
  // A file that cannot be opened reads as an empty string; no error is raised here.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string randomBytes(Random& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Builds 16-bit little-endian samples in a repeating ramp from -1100 to 2000. The default size is
// 512 x 512 samples of two bytes, and the salt shifts the ramp so that slices differ from one
// another. With an odd size the last byte stays zero.
std::string sliceBytes(int salt, size_t size = 524288) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i + 1 < size; i += 2) {
    // The remainder is 0 to 3100, and the subtraction runs in unsigned arithmetic, so small values
    // wrap until the cast to 16 bits brings the sign back. Salt 1 at i = 0 gives 13 - 1100 =
    // -1087, stored as the bytes C1 FB.
    const auto value = static_cast<int16_t>(((i / 2) * 7 + static_cast<size_t>(salt) * 13) % 3101 - 1100);
    bytes[i] = static_cast<char>(value & 0xFF);
    bytes[i + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  return bytes;
}

// Folders of good, truncated and random files, written once from the seed.
struct FilePool {
  explicit FilePool(uint64_t seed) {
    // The generator serves the noise file alone; the rest of the pool has the same contents for
    // every seed.
    Random random(mix(seed, 0, 1));
    for (const char* folder : {"good", "mixed/inner", "raw"}) std::filesystem::create_directories(files.file(folder));
    const std::string fixtures = KESTRAVE_DICOM_FIXTURES;
    const std::string good = readWhole(fixtures + "/explicit_le.dcm");
    for (const char* name : {"study/IM0001.dcm", "study/IM0002.dcm", "study/IM0003.dcm"}) {
      const std::string bytes = readWhole(fixtures + "/" + name);
      // Only the file name is kept, so the study's images land beside the single fixtures in one
      // "good" folder and a folder choice offers them together.
      goodFiles.push_back(files.write(std::string("good/") + std::filesystem::path(name).filename().string(), bytes));
    }
    for (const char* name : {"explicit_le.dcm", "implicit_le.dcm", "explicit_be.dcm", "icon_first.dcm", "long_kernel.dcm"}) {
      goodFiles.push_back(files.write(std::string("good/") + name, readWhole(fixtures + "/" + name)));
    }
    // Accepted by the reader, but the pixel data runs past the end; a head only; noise.
    badFiles.push_back(files.write("mixed/truncated.dcm", good.substr(0, 450000)));
    badFiles.push_back(files.write("mixed/head.dcm", good.substr(0, 2000)));
    badFiles.push_back(files.write("mixed/noise.dcm", randomBytes(random, 500000)));
    badFiles.push_back(files.write("mixed/empty.dcm", ""));
    badFiles.push_back(files.write("mixed/notes.txt", "not an image\n"));
    // A readable image placed among the unreadable ones, so that choosing the folder "mixed" meets
    // both kinds.
    goodFiles.push_back(files.write("mixed/IM0007.dcm", good));
    // Not entered in a list: it can be reached through its folder, not as a directly chosen file.
    files.write("mixed/inner/IM0008.dcm", good);
    // Raw slices: whole, one byte short, too long, empty, and one whose name looks like a slot.
    rawFiles.push_back(files.write("raw/a.raw", sliceBytes(1)));
    rawFiles.push_back(files.write("raw/b.raw", sliceBytes(2, 1000000)));
    rawFiles.push_back(files.write("raw/c.raw", sliceBytes(3, 524287)));
    rawFiles.push_back(files.write("raw/d.RAW", ""));
    rawFiles.push_back(files.write("raw/ATEMP0001.raw", sliceBytes(4)));
    rawFiles.push_back(files.write("raw/e.raw", sliceBytes(5)));
    // Volume files: one whole (a hole of zeros but the full length), one exactly half, one a
    // byte short of half; and places to save into, one of them read-only.
    std::filesystem::create_directories(files.file("volumes"));
    // The whole length is 512 x 512 x 512 samples of two bytes, 268435456; half of it is
    // 134217728, and the short file stops one byte before that. The order matters, because
    // chooseFile takes the first entry as the whole volume.
    for (const auto& [name, length] : {std::pair<const char*, uintmax_t>{"whole.dat", 268435456},
                                       {"half.dat", 134217728}, {"short.dat", 134217727}}) {
      volumeFiles.push_back(files.write(std::string("volumes/") + name, ""));
      // Extending an empty file by resizing makes it read as zeros without writing the bytes out.
      std::filesystem::resize_file(volumeFiles.back(), length);
    }
    std::filesystem::create_directories(files.file("out"));
    std::filesystem::create_directories(files.file("locked"));
    // Without the write permission a save into this folder is refused to an ordinary user. The
    // superuser is not bound by it.
    std::filesystem::permissions(files.file("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The writable file is listed twice, so it is picked two times in five and a later save often
    // meets a file that already exists. The last entry is a folder, not a file name.
    savePaths = {files.file("out/saved.dat"), files.file("out/saved.dat"), files.file("locked/saved.dat"),
                 files.file("missing/saved.dat"), files.file("out/")};
    // "good" and "mixed/inner" appear without a closing slash so that both spellings of a folder
    // path are tried. The folder "missing" is never created.
    folders = {files.file("good/"), files.file("mixed/"), files.file("raw/"), files.file("missing/"),
               files.file("mixed/inner"), files.file("good")};
    // Not every entry is absent: "mixed/" and "/" are existing folders offered where a file is
    // expected.
    missing = {files.file("missing/none.dcm"), files.file("good/none.raw"), files.file("mixed/"), "/", "\\\\server\\x"};
  }

  TempFolder files;
  std::vector<std::string> goodFiles;
  std::vector<std::string> badFiles;
  std::vector<std::string> rawFiles;
  std::vector<std::string> folders;
  std::vector<std::string> missing;
  // Entry 0 has to stay the full-length file; see chooseFile.
  std::vector<std::string> volumeFiles;
  std::vector<std::string> savePaths;
};

// --- answers -------------------------------------------------------------------------------

const std::vector<std::string> kGarbage = {"abc", "1,5", "--3", ".", "e5", "+.e", "0x10", "NaN", "inf", "-inf",
                                           "\xc3\xa9\xc3\xa8", "\xe4\xb8\xad\xe6\x96\x87", "\xef\xbc\x91\xef\xbc\x92",
                                           "\xf0\x9f\x98\x80", " \t ", "1 2 3", "\xff\xfe", "12abc", "%s%n"};
// Values at and just past the limits of 16-bit and 32-bit integers, numbers too large or too small
// for an ordinary double (1e309 overflows, 1e-320 is subnormal), and halves, where rounding rules
// differ.
const std::vector<std::string> kExtremes = {"32767", "32768", "-32768", "-32769", "65536", "2147483648", "-2147483649",
                                            "1e308", "1e309", "-1e309", "1e-320", "99999999999999999999999", "0",
                                            "-0", "0.5", "1.5", "2.5", "-0.5", "4096", "2048", "2047", "-1", "1000000"};

std::string numberText(Random& random) {
  switch (random() % 4) {
    case 0:
      return std::to_string(between(random, -40, 40));
    case 1:
      return std::to_string(between(random, -3000, 3000));
    // to_string writes six decimals, so a draw of -37 becomes "-3.700000".
    case 2:
      return std::to_string(between(random, -100, 100) / 10.0f);
    default:
      return pick(random, kExtremes);
  }
}

// Text of every kind an operator might type.
std::string typedText(Random& random) {
  switch (random() % 7) {
    case 0:
      return "";
    case 1:
      return pick(random, kGarbage);
    case 2:
      return pick(random, kExtremes);
    case 3:
      return std::string(static_cast<size_t>(between(random, 100, 5000)), chance(random, 50) ? '9' : 'x');
    case 4:
      // The number may already carry a sign, so "-12" turns into "--12", which is no number at
      // all.
      return "-" + numberText(random);
    default:
      return numberText(random);
  }
}

// Answers the program's dialogs in place of a person, at once and without showing anything.
// RandomOperator reseeds it before each action, hands it to the program and collects what it logs,
// so the description of an action also tells which questions came up and what the messages said.
class RandomDialogs : public kestrave::frame::OperatorDialogs {
 public:
  // Keeps a reference, so the pool has to outlive the dialogs.
  explicit RandomDialogs(const FilePool& pool) : pool_(pool) {}

  // Reseeding per action keeps the answers independent of how many questions earlier actions
  // raised; without it, leaving out one action in a replay would change the answers of all later
  // ones.
  void startAction(uint64_t seed) {
    random_.seed(seed);
    questions_ = 0;
  }

  std::optional<std::string> inputBox(const std::string& prompt, const std::string& defaultText) override {
    log("prompt '" + prompt + "'");
    ++prompts;
    // From the 41st question of one action on, the answer is no value at all, so code that asks
    // again until it gets a usable answer can leave its loop. Prompts and file dialogs share the
    // count; messages do not add to it.
    if (++questions_ > 40) return std::nullopt;
    // Six in ten such prompts get a path: 48 in 100 a listed folder and 12 in 100 an entry of the
    // missing list. The other 40 fall through to the general answers below.
    if (prompt.find("Folder") != std::string::npos && chance(random_, 60)) {
      return chance(random_, 80) ? pick(random_, pool_.folders) : pick(random_, pool_.missing);
    }
    switch (random_() % 8) {
      case 0:
      case 1:
        return defaultText;
      case 2:
        return std::string();
      case 3:
        // No value, as distinct from the empty text of the case above.
        return std::nullopt;
      case 4:
        return pick(random_, kGarbage);
      case 5:
        return pick(random_, kExtremes);
      default:
        return numberText(random_);
    }
  }

  void messageBox(const std::string& text) override {
    log("message '" + text + "'");
    ++messages;
  }

  void notice(const std::string& text) override { log("notice '" + text + "'"); }

  std::string openFileDialog(const std::string& filter) override { return chooseFile("open", filter); }

  // Saves go to a folder of their own (writable, read-only or missing), never over the pool.
  std::string saveFileDialog(const std::string& filter) override {
    log("save dialog " + filter);
    ++fileDialogs;
    // An empty string stands for no file chosen. Past the limit the answer is settled without
    // consuming a draw.
    if (++questions_ > 40 || chance(random_, 40)) return std::string();
    return pick(random_, pool_.savePaths);
  }

  // These totals run over the whole run for the closing summary and are not reset by startAction,
  // unlike questions_.
  int messages = 0;
  int prompts = 0;
  int fileDialogs = 0;
  // Starts as a function that does nothing, so logging works before the operator installs its own.
  std::function<void(const std::string&)> log = [](const std::string&) {};

 private:
  std::string chooseFile(const char* kind, const std::string& filter) {
    log(std::string(kind) + " dialog " + filter);
    ++fileDialogs;
    if (++questions_ > 40) return std::string();
    // A volume file is asked for with its own filter; each whole one read costs 512 MiB of
    // volumes, so the good ones come less often than the refused ones.
    if (filter.find("*.dat") != std::string::npos && chance(random_, 70)) {
      // Within this branch the whole file comes up half the time: 25% directly plus a third of the
      // remaining 75%. Over all requests with this filter that is 35%, with 17.5% for each of the
      // other two files; the remaining 30% use the general mix.
      return chance(random_, 25) ? pool_.volumeFiles[0] : pick(random_, pool_.volumeFiles);
    }
    // Nine equal cases, three of which reach the default, so a third of the answers are good files
    // and two ninths are raw slices.
    switch (random_() % 9) {
      case 0:
        return std::string();
      case 1:
        return pick(random_, pool_.missing);
      case 2:
        return pick(random_, pool_.badFiles);
      case 3:
      case 4:
        return pick(random_, pool_.rawFiles);
      case 5:
        return pick(random_, pool_.folders);
      default:
        return pick(random_, pool_.goodFiles);
    }
  }

  const FilePool& pool_;
  Random random_;
  int questions_ = 0;
};

// --- the operator --------------------------------------------------------------------------

class RandomOperator {
 public:
  // Prepares the program without starting it: the preset contents, the scratch file and the
  // dialogs are all in place before start() runs. These choices depend on the seed alone, so every
  // replay of a seed begins from the same set-up.
  RandomOperator(uint64_t seed, const FilePool& pool) : seed_(seed), pool_(pool), dialogs_(pool) {
    Random random(mix(seed, 0, 2));
    std::optional<std::string> presets = ProgramUnderTest::defaultPresetFile();
    // One run in eight has no presets, one has them cut after 63 bytes and one has 200 random
    // bytes; the other five use the default contents.
    switch (random() % 8) {
      case 0:
        presets = std::nullopt;
        break;
      case 1:
        presets = presets->substr(0, 63);
        break;
      case 2:
        presets = randomBytes(random, 200);
        break;
      default:
        break;
    }
    program_ = std::make_unique<ProgramUnderTest>(presets);
    // A scratch file of one and a half slots, or none.
    if (chance(random, 50)) program_->folder.write("ATEMP", sliceBytes(9, 524288 + 262144));
    // Set before start(), so questions raised during start-up are answered as well. The generator
    // then still has its fixed default state, which keeps even those answers repeatable.
    program_->services.dialogs = &dialogs_;
    // The lambda holds this object's address, so the operator must not be moved afterwards.
    dialogs_.log = [this](const std::string& line) { trail_ += " | " + line; };
  }

  // Has to succeed before act() or check() is called. It also fails when the window is not exposed
  // within Qt's waiting time.
  bool start() {
    if (!program_->start()) return false;
    program_->window->show();
    return QTest::qWaitForWindowExposed(program_->window.get());
  }

  // Runs action `index`; returns what it did.
  std::string act(int index) {
    // The action's choices and the dialog answers come from separate streams (salts 3 and 4), so
    // the number of questions asked does not shift what the action itself draws. Adding, removing
    // or reordering draws in an action changes what existing seeds and replay lists do.
    Random random(mix(seed_, static_cast<uint64_t>(index), 3));
    dialogs_.startAction(mix(seed_, static_cast<uint64_t>(index), 4));
    trail_.clear();
    std::string done;
    // The thresholds are cumulative percentages: 26 clicks, 14 typing, 4 double clicks, 11 scroll
    // bars, 23 pointer gestures, 8 keys, 7 drops, 3 closing the viewer and 4 waiting.
    const int kind = static_cast<int>(random() % 100);
    if (kind < 26) {
      done = clickControl(random);
    } else if (kind < 40) {
      done = typeIntoBox(random);
    } else if (kind < 44) {
      done = doubleClickBox(random);
    } else if (kind < 55) {
      done = moveScrollBar(random);
    } else if (kind < 78) {
      done = pointerGesture(random);
    } else if (kind < 86) {
      done = arrowKeys(random);
    } else if (kind < 93) {
      done = dropFiles(random);
    } else if (kind < 96) {
      done = closeViewer();
    } else {
      QTest::qWait(between(random, 0, 5));
      done = "wait";
    }
    // Delivers what the action left in the event queue, so that check() sees its results and
    // dialogs raised by it still log into this action's trail.
    QCoreApplication::processEvents();
    return done + trail_;
  }

  // The invariants; empty when all hold.
  std::string check() {
    std::ostringstream failure;
    auto& state = program_->state();
    const int count = state.imageCatalogue.count;
    // An empty catalogue still allows index 0, so the limit is 0 both for no entries and for one.
    const int last = std::max(count - 1, 0);
    largestCatalogue_ = std::max(largestCatalogue_, count);
    if (count < 0 || count > kestrave::frame::kCatalogueCapacity) failure << "catalogue count " << count << "; ";
    if (state.currentImageIndex < 0 || state.currentImageIndex > last) {
      failure << "current image " << state.currentImageIndex << " of " << count << "; ";
    }
    auto* scroll = mainControl<QScrollBar>("HS1");
    // Only the upper side is bounded by the catalogue: a range that ends before the last entry
    // passes.
    if (scroll->minimum() != 0 || scroll->maximum() > last || scroll->value() > last) {
      failure << "image scroll bar " << scroll->minimum() << ".." << scroll->maximum() << " at " << scroll->value()
              << " for " << count << " entries; ";
    }
    checkNumberLabel(*mainControl<QLabel>("Label1"), count, "main", failure);
    checkRegion(state.roiRect, mainControl<QWidget>("SH1"), "main", failure);
    checkSurface(program_->window->picture(), "main", failure);
    checkDisplayPicture(state.displayPicture, failure);

    auto& viewer = program_->window->comparisonViewer();
    // Applies to a closed viewer too, as long as its window object exists; a hidden window has to
    // stay consistent with the catalogue.
    if (viewer.windowExists()) {
      auto& window = viewer.window();
      if (window.scroll().maximum() > last || window.scroll().value() > last) {
        failure << "viewer scroll bar up to " << window.scroll().maximum() << " at " << window.scroll().value()
                << " for " << count << " entries; ";
      }
      checkNumberLabel(window.number(), count, "viewer", failure);
      checkRegion(window.viewer().roiRect, window.findChild<QWidget*>(QStringLiteral("SH1")), "viewer", failure);
      checkSurface(window.picture(), "viewer", failure);
    }
    return failure.str();
  }

  // What the run went through, for its closing line.
  std::string summary() const {
    std::ostringstream text;
    text << dialogs_.prompts << " prompts, " << dialogs_.fileDialogs << " file dialogs, " << dialogs_.messages
         << " messages; catalogue up to " << largestCatalogue_ << " entries";
    return text.str();
  }

 private:
  // Every visible widget of a kind in both windows, in creation order.
  template <typename Widget>
  std::vector<Widget*> visible() {
    std::vector<Widget*> found;
    std::vector<QWidget*> windows{program_->window.get()};
    auto& viewer = program_->window->comparisonViewer();
    // A hidden viewer offers no controls, since an operator could not reach them.
    if (viewer.windowExists() && viewer.window().isVisible()) windows.push_back(&viewer.window());
    for (QWidget* window : windows) {
      for (Widget* widget : window->findChildren<Widget*>()) {
        // The viewer is a child of the main window, so a search from the main window also finds
        // the viewer's widgets. Comparing the top-level window keeps each widget in its own list
        // and prevents it from being listed twice.
        if (widget->window() == window && widget->isVisible()) found.push_back(widget);
      }
    }
    return found;
  }

  // A control of the main window itself (the viewer, a child window, has controls of the same names).
  template <typename Widget>
  Widget* mainControl(const char* name) {
    for (Widget* widget : program_->window->findChildren<Widget*>(QString::fromLatin1(name))) {
      if (widget->window() == program_->window.get()) return widget;
    }
    return nullptr;
  }

  // Gives "window.object", which tells apart controls of the same name in the two windows. An
  // object that is not a widget gets no prefix.
  static std::string nameOf(const QObject* object) {
    const QWidget* window = qobject_cast<const QWidget*>(object) ? static_cast<const QWidget*>(object)->window() : nullptr;
    return (window ? window->objectName().toStdString() + "." : std::string()) + object->objectName().toStdString();
  }

  // Commands that build or read whole 512^3 volumes (256 MiB each): clicked on one pick in
  // ten of the times they come up, so that a run does many other things.
  static bool heavy(const QAbstractButton* button) {
    const QString name = button->objectName();
    // A disabled button does not count as heavy, since clicking it starts no work.
    return button->isEnabled() && (name == QLatin1String("VOLMAKEBTN") || name == QLatin1String("VRBTN") ||
                                   name == QLatin1String("VOLRSTRBTN") || name == QLatin1String("VOLSAVEBTN"));
  }

  std::string clickControl(Random& random) {
    // The random number picks a position in the list of this moment, so the same action can hit
    // another control when a replay leaves out earlier actions that opened or closed the viewer.
    std::vector<QAbstractButton*> buttons = visible<QAbstractButton>();
    if (buttons.empty()) return "click: nothing visible";
    QAbstractButton* button = pick(random, buttons);
    // A heavy pick stays with a chance of one in ten and is otherwise drawn again. After the
    // second check the third pick stands whatever it is, so the draw ends even if only heavy
    // buttons are visible.
    if (heavy(button) && !chance(random, 10)) button = pick(random, buttons);
    if (heavy(button) && !chance(random, 10)) button = pick(random, buttons);
    // Taken before the click, because the click may change the button's enabled state.
    const std::string name = nameOf(button) + (button->isEnabled() ? "" : " (disabled)");
    QTest::mouseClick(button, Qt::LeftButton);
    return "click " + name;
  }

  std::string typeIntoBox(Random& random) {
    std::vector<QLineEdit*> boxes = visible<QLineEdit>();
    if (boxes.empty()) return "type: no box";
    QLineEdit* box = pick(random, boxes);
    const std::string text = typedText(random);
    const std::string name = nameOf(box);
    QTest::mouseClick(box, Qt::LeftButton);
    // With the old text selected, the first typed character replaces it. An empty text sends no
    // keys, so the box then keeps its old content.
    box->selectAll();
    // Bytes that are not valid UTF-8, such as FF FE, turn into replacement characters.
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The length is counted in bytes. The runs of 100 to 5000 characters go in through setText in
    // one step instead of as thousands of key events.
    if (text.size() <= 24) {
      // Key events carrying the text, so characters without a key of their own come in too.
      for (const QChar character : typed) {
        // Key code 0 leaves the text as the only content of the event. A character outside the
        // basic plane arrives as two events, one for each half of its surrogate pair.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(box, &release);
      }
    } else {
      box->setText(typed);
    }
    if (chance(random, 30)) QTest::keyClick(box, Qt::Key_Return);
    return "type '" + (text.size() > 24 ? text.substr(0, 8) + "... (" + std::to_string(text.size()) + " chars)" : text) +
           "' into " + name;
  }

  std::string doubleClickBox(Random& random) {
    std::vector<QLineEdit*> boxes = visible<QLineEdit>();
    if (boxes.empty()) return "double click: no box";
    QLineEdit* box = pick(random, boxes);
    QTest::mouseDClick(box, Qt::LeftButton);
    return "double click " + nameOf(box);
  }

  std::string moveScrollBar(Random& random) {
    std::vector<QScrollBar*> bars = visible<QScrollBar>();
    if (bars.empty()) return "scroll: no bar";
    QScrollBar* bar = pick(random, bars);
    std::ostringstream done;
    done << "scroll " << nameOf(bar);
    switch (random() % 3) {
      case 0: {
        // Reaches three past either end; Qt clamps the value to the range. For a bar of 0 to 2 the
        // request lies between -3 and 5, and the description shows the request, not the clamped
        // result.
        const int value = between(random, bar->minimum() - 3, bar->maximum() + 3);
        bar->setValue(value);
        done << " to " << value;
        break;
      }
      case 1: {
        const auto action = static_cast<QAbstractSlider::SliderAction>(between(random, 1, 8));
        bar->triggerAction(action);
        done << " by action " << action;
        break;
      }
      default:
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(between(random, 0, bar->width() - 1), between(random, 0, bar->height() - 1)));
        done << " by a click";
        break;
    }
    return done.str();
  }

  QWidget* somePicture(Random& random) {
    std::vector<QWidget*> pictures{&program_->window->picture()};
    auto& viewer = program_->window->comparisonViewer();
    if (viewer.windowExists() && viewer.window().isVisible()) pictures.push_back(&viewer.window().picture());
    return pick(random, pictures);
  }

  // Presses pass false and start inside the 512 x 512 picture; drag steps pass true, and a quarter
  // of those points come from a wider square that reaches outside it.
  static QPoint somePoint(Random& random, bool mayLeave) {
    if (mayLeave && chance(random, 25)) return QPoint(between(random, -300, 900), between(random, -300, 900));
    return QPoint(between(random, 0, 511), between(random, 0, 511));
  }

  std::string pointerGesture(Random& random) {
    QWidget* picture = somePicture(random);
    // The repeated entries are weights: left and right are each a third of the gestures, middle
    // and back a sixth each.
    const std::vector<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::RightButton,
                                                  Qt::MiddleButton, Qt::BackButton};
    const std::vector<Qt::KeyboardModifiers> modifiers = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                                          Qt::ControlModifier};
    const Qt::MouseButton button = pick(random, buttons);
    const Qt::KeyboardModifiers modifier = pick(random, modifiers);
    // A press near the region grabs it or a handle more often than a random point does.
    const auto& region = picture == &program_->window->picture() ? program_->state().roiRect
                                                                 : program_->window->comparisonWindow().viewer().roiRect;
    QPoint at = somePoint(random, false);
    if (chance(random, 50)) {
      // Two points lie two pixels inside opposite corners, the third in the centre. A region at
      // 100,100 of size 50 x 40 gives 102,102, then 148,138, then 125,120. If the region has been
      // pushed off the picture, the press lands outside it as well.
      const std::vector<QPoint> grips = {QPoint(region.x0 + 2, region.y0 + 2),
                                         QPoint(region.x0 + region.width - 2, region.y0 + region.height - 2),
                                         QPoint(region.x0 + region.width / 2, region.y0 + region.height / 2)};
      at = pick(random, grips);
    }
    std::ostringstream done;
    done << "pointer " << button << " mod " << modifier << " on " << nameOf(picture) << " at " << at.x() << "," << at.y();
    switch (random() % 5) {
      case 0:
        QTest::mouseClick(picture, button, modifier, at);
        done << " click";
        break;
      case 1:
        QTest::mouseDClick(picture, button, modifier, at);
        done << " double click";
        break;
      default: {
        QTest::mousePress(picture, button, modifier, at);
        const int steps = between(random, 1, 12);
        QPoint to = at;
        for (int step = 0; step < steps; ++step) {
          // Most steps move up to 40 pixels per axis from the previous point, and such steps can
          // add up to leave the picture; the others jump to a fresh point.
          to = chance(random, 60) ? to + QPoint(between(random, -40, 40), between(random, -40, 40)) : somePoint(random, true);
          QTest::mouseMove(picture, to);
        }
        // Keys arrive while the button is still down. The picture they go to is drawn again, so it
        // may be the other window's. The returned text is dropped, so these keys do not show in
        // the description.
        if (chance(random, 15)) arrowKeys(random);
        // Releases the same button where the drag ended, so no gesture carries over into the next
        // action.
        QTest::mouseRelease(picture, button, modifier, to);
        done << " drag to " << to.x() << "," << to.y() << " in " << steps << " steps";
      }
    }
    return done.str();
  }

  std::string arrowKeys(Random& random) {
    QWidget* picture = somePicture(random);
    const std::vector<Qt::Key> keys = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_A, Qt::Key_Space};
    const Qt::Key key = pick(random, keys);
    const int repeats = between(random, 1, 60);
    picture->setFocus();
    for (int i = 0; i < repeats; ++i) {
      // Every press after the first is marked as auto-repeat and a single release follows the
      // loop, as when a key is held down.
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
      QCoreApplication::sendEvent(picture, &press);
    }
    QTest::keyRelease(picture, key);
    return "key " + std::to_string(key) + " x" + std::to_string(repeats) + " on " + nameOf(picture);
  }

  std::string dropFiles(Random& random) {
    std::vector<std::string> paths;
    // Zero is included, so a drop with an empty list of files is tried too.
    const int count = between(random, 0, 4);
    for (int i = 0; i < count; ++i) {
      switch (random() % 4) {
        case 0:
          paths.push_back(pick(random, pool_.badFiles));
          break;
        case 1:
          paths.push_back(pick(random, pool_.missing));
          break;
        default:
          paths.push_back(pick(random, pool_.goodFiles));
      }
    }
    QWidget* target = chance(random, 50) ? static_cast<QWidget*>(&program_->window->picture()) : program_->window.get();
    // Lives on the stack, which is enough because sendEvent returns only after the receiver has
    // handled the event.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Sent whether or not the enter event was accepted.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return "drop " + std::to_string(count) + " files on " + nameOf(target);
  }

  std::string closeViewer() {
    auto& viewer = program_->window->comparisonViewer();
    if (!viewer.windowExists() || !viewer.window().isVisible()) return "close viewer: not shown";
    viewer.window().close();
    return "close viewer";
  }

  static void checkNumberLabel(const QLabel& label, int count, const char* which, std::ostringstream& failure) {
    bool ok = false;
    const int number = label.text().toInt(&ok);
    // The number may equal the count, unlike the scroll bars, which stop at count - 1: with three
    // entries 0 to 3 pass. Text that is not a number fails, an empty label included.
    if (!ok || number < 0 || number > count) {
      failure << which << " image number '" << label.text().toStdString() << "' for " << count << " entries; ";
    }
  }

  static void checkRegion(const kestrave::frame::RoiRect& region, const QWidget* outline, const char* which,
                          std::ostringstream& failure) {
    // Arrow keys may push the region past the picture's edge, and a handle dragged then
    // stretches it beyond 512 pixels (the statistics clip it to the slice); but a handle never
    // crosses the other one, and the outline always shows the region.
    if (region.width < 0 || region.height < 0) {
      failure << which << " region size " << region.width << "x" << region.height << "; ";
    }
    // A missing outline widget skips this comparison; a size of zero is allowed by the check
    // above.
    if (outline != nullptr && outline->geometry() != QRect(region.x0, region.y0, region.width, region.height)) {
      failure << which << " outline " << outline->x() << "," << outline->y() << " " << outline->width() << "x"
              << outline->height() << " for region " << region.x0 << "," << region.y0 << " " << region.width << "x"
              << region.height << "; ";
    }
  }

  static void checkSurface(const kestrave::display::PictureView& picture, const char* which, std::ostringstream& failure) {
    if (picture.surface().size() != QSize(512, 512)) failure << which << " picture surface resized; ";
  }

  // The picture's header and palette are never written after start-up: a change means
  // something was drawn outside the pixels.
  static void checkDisplayPicture(const kestrave::frame::DisplayPicture& picture, std::ostringstream& failure) {
    // Builds the expected header and palette anew on each check, so no copy from start-up has to
    // be kept.
    kestrave::frame::DisplayPicture fresh;
    fresh.fillHeaderAndPalette();
    if (picture.header != fresh.header || picture.palette != fresh.palette) failure << "picture header or palette changed; ";
  }

  uint64_t seed_;
  const FilePool& pool_;
  // Declared before program_, so it is destroyed after it: the program holds a pointer to these
  // dialogs and must not outlive them.
  RandomDialogs dialogs_;
  std::unique_ptr<ProgramUnderTest> program_;
  // Collects the dialog lines of the current action; act() clears it first, which also drops lines
  // logged during start-up.
  std::string trail_;
  int largestCatalogue_ = 0;
};

// --- worker and supervisor -----------------------------------------------------------------

std::vector<int> parseActions(const std::string& text) {
  // Keeps the order and any repeats: "0-2,5" becomes 0, 1, 2, 5. Empty parts are skipped, a range
  // that runs backwards adds nothing, and text that is not a number makes stoi throw.
  std::vector<int> actions;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) {
    if (part.empty()) continue;
    const size_t dash = part.find('-');
    if (dash == std::string::npos) {
      actions.push_back(std::stoi(part));
    } else {
      for (int i = std::stoi(part.substr(0, dash)); i <= std::stoi(part.substr(dash + 1)); ++i) actions.push_back(i);
    }
  }
  return actions;
}

// The inverse of parseActions: 0, 1, 2, 5 becomes "0-2,5". The list is not sorted, so the order
// survives the trip through the environment to the worker.
std::string formatActions(const std::vector<int>& actions) {
  std::string text;
  for (size_t i = 0; i < actions.size();) {
    size_t j = i;
    while (j + 1 < actions.size() && actions[j + 1] == actions[j] + 1) ++j;
    if (!text.empty()) text += ",";
    text += std::to_string(actions[i]);
    if (j > i) text += "-" + std::to_string(actions[j]);
    i = j + 1;
  }
  return text;
}

std::string environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset. spawnWorker sets the action list to an empty value for a
  // timed run.
  return value != nullptr && *value != '\0' ? value : fallback;
}

// Runs the actions (or, without a list, actions 0, 1, ... for `seconds`), writing each
// action's index and description to the trail file before it runs. 0 when every invariant held.
int runWorker(int argc, char** argv, uint64_t seed, const std::vector<int>& replay, double seconds,
              const std::string& trailPath) {
  // The offscreen platform says so at every raise of a window; nothing else is hidden.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("does not support raise()"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  });
  // Created before the operator's widgets and, by reverse order of destruction, removed after
  // them. The pool likewise outlives the operator, which keeps a reference to it.
  QApplication application(argc, argv);
  FILE* trail = std::fopen(trailPath.c_str(), "w");
  // Status 3 means the run could not be set up, as against 1 for a broken invariant.
  if (trail == nullptr) return 3;
  FilePool pool(seed);
  RandomOperator randomOperator(seed, pool);
  if (!randomOperator.start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 3;
  }
  // Starts after the pool is written and the program is up, so the time limit covers acting alone.
  const auto begin = std::chrono::steady_clock::now();
  long done = 0;
  for (size_t step = 0;; ++step) {
    int index = 0;
    if (!replay.empty()) {
      if (step >= replay.size()) break;
      index = replay[step];
    } else {
      // The limit is tested between actions, so a long action can overrun it. A replay ignores the
      // limit and runs its whole list.
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() >= seconds) break;
      index = static_cast<int>(step);
    }
    std::fprintf(trail, "%d\n", index);
    // Flushed before the action runs, because a crash would lose buffered output and with it the
    // index of the action that caused it.
    std::fflush(trail);
    const std::string description = randomOperator.act(index);
    // The "# " prefix tells spawnWorker a description from an index. It is flushed before check(),
    // so a crash inside the checks still leaves the description behind.
    std::fprintf(trail, "# %s\n", description.c_str());
    std::fflush(trail);
    ++done;
    const std::string failure = randomOperator.check();
    if (!failure.empty()) {
      std::fprintf(stderr, "action %d (%s) broke: %s\n", index, description.c_str(), failure.c_str());
      std::fclose(trail);
      return 1;
    }
  }
  std::fclose(trail);
  std::printf("seed %llu: %ld actions in %.1f s (%s), every invariant held\n", static_cast<unsigned long long>(seed),
              done, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
              randomOperator.summary().c_str());
  return 0;
}

struct WorkerResult {
  int status = 0;                // 0 when the run held
  std::vector<int> actions;      // the actions started, in order
  std::vector<std::string> log;  // their descriptions
};

WorkerResult spawnWorker(uint64_t seed, const std::string& actions, double seconds, const std::string& trailPath,
                         bool quiet) {
  // Output still in the buffers would be copied into the child by fork and could appear twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv("KESTRAVE_RANDOM_ROLE", "worker", 1);
    // Passes the seed as a number, so a run started with "fresh" is repeated by its workers with
    // the very same seed.
    setenv("KESTRAVE_RANDOM_SEED", std::to_string(seed).c_str(), 1);
    setenv("KESTRAVE_RANDOM_ACTIONS", actions.c_str(), 1);
    setenv("KESTRAVE_RANDOM_SECONDS", std::to_string(seconds).c_str(), 1);
    setenv("KESTRAVE_RANDOM_TRAIL", trailPath.c_str(), 1);
    if (quiet) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
    }
    // Starts this same program again, so each worker begins with fresh Qt and program state and
    // learns its role from the environment set above.
    execl("/proc/self/exe", "random_operator_test", static_cast<char*>(nullptr));
    // Reached only if exec failed. _Exit ends the copy at once, without running the parent's exit
    // handlers or flushing its streams.
    std::_Exit(4);
  }
  WorkerResult result;
  int status = 0;
  waitpid(child, &status, 0);
  // Folds both ways of ending into one number: an exit code as it is, a signal as 128 plus its
  // number, so a segmentation fault (11) gives 139. Whatever is not 0 counts as a failure.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream trail(trailPath);
  std::string line;
  while (std::getline(trail, line)) {
    if (line.rfind("# ", 0) == 0) {
      result.log.push_back(line.substr(2));
    } else if (!line.empty()) {
      result.actions.push_back(std::stoi(line));
    }
  }
  // An action that crashed has an index but no description. Padding makes both lists equally long,
  // which supervise() relies on when it prints them side by side.
  result.log.resize(result.actions.size(), "(did not finish)");
  return result;
}

// Delta debugging over the failing actions: drop chunks while the run still fails.
std::vector<int> shrink(uint64_t seed, std::vector<int> failing, double budget, const std::string& trailPath) {
  const auto begin = std::chrono::steady_clock::now();
  auto timeLeft = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() < budget; };
  // The current list is cut into this many pieces, and each is left out in turn. A failing replay
  // becomes the new list; if none fails, the pieces get smaller.
  size_t chunks = 2;
  int attempts = 0;
  while (failing.size() > 1 && timeLeft()) {
    // Rounds up, so ten actions in four chunks give pieces of 3, 3, 3 and 1.
    const size_t chunk = (failing.size() + chunks - 1) / chunks;
    bool reduced = false;
    for (size_t start = 0; start < failing.size() && timeLeft(); start += chunk) {
      // The candidate is the list without the piece from start to start + chunk; the end is capped
      // because the last piece may be shorter.
      std::vector<int> candidate(failing.begin(), failing.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(), failing.begin() + static_cast<long>(std::min(start + chunk, failing.size())),
                       failing.end());
      // An empty list would tell the worker to run by time rather than to replay.
      if (candidate.empty()) continue;
      ++attempts;
      // Any nonzero status counts, even if the replay fails in another way than the first run did.
      const WorkerResult result = spawnWorker(seed, formatActions(candidate), 0, trailPath, true);
      if (result.status != 0) {
        // The run may have failed before its last action: keep only what it started.
        failing.assign(result.actions.begin(), result.actions.end());
        // With one piece gone, one chunk fewer keeps the piece size about the same; the search
        // then starts over from the front of the shorter list.
        chunks = std::max<size_t>(chunks - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      // Pieces of one action are the smallest there are, so nothing is left to try when none of
      // them could be dropped.
      if (chunk == 1) break;
      // Doubles the number of pieces up to one per action. Six actions go from 2 to 4 to 6 chunks,
      // that is pieces of 3, then 2, then 1.
      chunks = std::min(failing.size(), chunks * 2);
    }
  }
  std::printf("shrinking: %d replays in %.0f s\n", attempts,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  return failing;
}

int supervise(uint64_t seed, double seconds) {
  // Holds the trail file that every worker of this run writes in turn, so it has to last until the
  // final replay has been read.
  TempFolder scratch;
  const std::string trailPath = scratch.file("trail");
  std::printf("random operator: seed %llu for %.0f s (replay: KESTRAVE_RANDOM_SEED=%llu)\n",
              static_cast<unsigned long long>(seed), seconds, static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  // The empty list selects the timed run, with the worker's output left visible.
  const WorkerResult run = spawnWorker(seed, "", seconds, trailPath, false);
  if (run.status == 0) return 0;
  // Shows -1 when the worker failed before its first action, for example because the program did
  // not start.
  std::printf("seed %llu failed (status %d) at action %d: %s\n", static_cast<unsigned long long>(seed), run.status,
              run.actions.empty() ? -1 : run.actions.back(), run.log.empty() ? "" : run.log.back().c_str());
  const double budget = std::stod(environment("KESTRAVE_RANDOM_SHRINK_SECONDS", "180"));
  const std::vector<int> shortest = shrink(seed, run.actions, budget, trailPath);
  // Runs the shortened list once more with its output visible, since the shrinking runs were
  // silent; this shows the failure message and yields the descriptions printed below.
  const WorkerResult replay = spawnWorker(seed, formatActions(shortest), 0, trailPath, false);
  std::printf("shortest replay found (%zu actions, status %d):\n  KESTRAVE_RANDOM_SEED=%llu KESTRAVE_RANDOM_ACTIONS=%s\n",
              shortest.size(), replay.status, static_cast<unsigned long long>(seed), formatActions(shortest).c_str());
  for (size_t i = 0; i < replay.actions.size(); ++i) std::printf("  %d: %s\n", replay.actions[i], replay.log[i].c_str());
  // The first run failed, so the test fails whatever status the last replay had.
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication exists and inherited by the workers; a platform chosen by the caller
  // is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string seedText = environment("KESTRAVE_RANDOM_SEED", "20261216");
  uint64_t seed = 0;
  if (seedText == "fresh") {
    // The remainder keeps a clock seed at ten digits or fewer, short enough to type again for a
    // replay.
    seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ull;
  } else {
    seed = std::stoull(seedText);
  }
  const double seconds = std::stod(environment("KESTRAVE_RANDOM_SECONDS", "30"));
  const std::vector<int> actions = parseActions(environment("KESTRAVE_RANDOM_ACTIONS", ""));
  // Tested before anything else: the worker of a timed run has an empty action list and would
  // otherwise become a supervisor itself and start another worker, without end.
  if (environment("KESTRAVE_RANDOM_ROLE", "") == "worker") {
    return runWorker(argc, argv, seed, actions, seconds, environment("KESTRAVE_RANDOM_TRAIL", "/dev/null"));
  }
  if (!actions.empty()) {
    // A replay asked for by hand runs in this process, with its trail on the terminal.
    return runWorker(argc, argv, seed, actions, seconds, "/dev/stdout");
  }
  return supervise(seed, seconds);
}
