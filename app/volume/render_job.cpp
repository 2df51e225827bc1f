/*
 * Renders a volume from command-line options, with no window. parseRenderJob checks the options
 * and fills the job, jobParameterTexts turns its parameters into the texts the boxes would hold,
 * and runRenderJob loads the volume, makes the cut if asked and renders each frame through the
 * dispatcher. A panel with fixed answers and a dialog class that only collects messages take the
 * place of the operator, so failures come back as text in error.
 */
#include "volume/render_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "volume/colour_table.h"
#include "volume/cutting.h"
#include "volume/parameter_file.h"
#include "volume/render_arguments.h"
#include "volume/render_dispatch.h"
#include "volume/volume_file.h"

namespace kestrave::volume {

// The position in this list is also the index into job.values, the parameter texts and
// kParameterRanges, so all of them must keep one order.
const std::array<const char*, kRenderParameterCount> kParameterOptions = {
    "--angx", "--angy", "--angxw", "--angyw", "--rs", "--spec0", "--spec1", "--spec2", "--ct1", "--ct2"};

namespace {

// The range each typed value must lie in: the limits a render would otherwise apply.
struct Range {
  float low, high;
};
// ct1 and ct2 are checked one at a time; the gap of at least 10 between them is left to
// LUMRAPARAM. 300 for both passes here and renders with ct2 at 310.
constexpr Range kParameterRanges[kRenderParameterCount] = {{-40, 40}, {-40, 40}, {1, 60}, {1, 60},      {0, 1},
                                                           {10, 100}, {0.2f, 1}, {0, 2},  {-980, 3000}, {-500, 3000}};

// A whole number in the text, nothing else.
bool parseNumber(const std::string& text, double& value) {
  // For an empty text strtod stops at the terminator straight away, which the test below would
  // take for a valid 0.
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The text must be used up to its end, so "12x" fails, as do "nan" and "1e999", which are not
  // finite. Fractions pass; callers that need an integer compare with floor.
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

// Nine significant digits are enough to bring a float back unchanged when the text is read again:
// 0.2f becomes "0.200000003".
std::string exactText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Prompts and file dialogs answer as if cancelled, and messages are gathered for the job's error
// text.
class CollectedMessages : public frame::OperatorDialogs {
 public:
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void notice(const std::string& text) override { messages.push_back(text); }
  std::string openFileDialog(const std::string&) override { return std::string(); }
  std::string saveFileDialog(const std::string&) override { return std::string(); }
  std::string joined() const {
    std::string all;
    for (const std::string& message : messages) all += (all.empty() ? "" : " ") + message;
    return all;
  }
  std::vector<std::string> messages;
};

// Draws nothing: the caller takes RenderBuffer afterwards.
class QuietPanel : public RenderPanel {
 public:
  // What a render asks for is fixed at construction, so the frames of a turntable share their
  // settings and differ only by the angles in the volume state.
  QuietPanel(const ParameterTexts& texts, std::string zoom, bool photoReal, const ProjectionSettings& projection)
      : texts_(texts), zoom_(std::move(zoom)), photoReal_(photoReal), projection_(projection) {}
  ParameterTexts parameterTexts() override { return texts_; }
  std::string magnificationText() override { return zoom_; }
  bool photoReal() override { return photoReal_; }
  void clearClipboard() override {}
  void showRenderBuffer() override {}
  void copyPictureToClipboard() override {}
  ProjectionSettings projectionSettings() override { return projection_; }

 private:
  ParameterTexts texts_;
  std::string zoom_;
  bool photoReal_;
  ProjectionSettings projection_;
};

// "W,C": two whole numbers.
bool parsePair(const std::string& text, double& first, double& second) {
  // Splits at the first comma; a second one stays in the right half and makes it fail, as in
  // "400,40,1". Fractions are left to the caller to refuse.
  const size_t comma = text.find(',');
  return comma != std::string::npos && parseNumber(text.substr(0, comma), first) &&
         parseNumber(text.substr(comma + 1), second);
}

}  // namespace

// Walks the arguments once, pairing each option except --photoreal with the argument after it. The
// first bad one ends the walk with a message, so error must not be null, and job may be partly
// filled on false. An option given twice takes the later value, but a second volume file is
// refused.
bool parseRenderJob(const std::vector<std::string>& arguments, RenderJob& job, std::string* error) {
  auto fail = [error](const std::string& message) {
    *error = message;
    return false;
  };
  bool slabGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--photoreal") {
      job.photoReal = true;
      continue;
    }
    if (option.size() < 2 || option[0] != '-') {
      if (!job.volumePath.empty()) return fail("only one volume file may be given (also got " + option + ")");
      job.volumePath = option;
      continue;
    }
    if (i + 1 >= arguments.size()) return fail(option + " needs a value");
    // Taken whatever it begins with, so that "--spin -30" reads -30 and not another option.
    const std::string& text = arguments[++i];
    double value = 0;
    // Also leaves the parsed number in value, which the branches below convert once the check has
    // passed.
    auto number = [&](double low, double high) { return parseNumber(text, value) && value >= low && value <= high; };
    auto range = [&](double low, double high) {
      char bounds[96];
      std::snprintf(bounds, sizeof bounds, " must be a number from %g to %g", low, high);
      return option + bounds + " (got \"" + text + "\")";
    };
    if (option == "-o") {
      job.picturePath = text;
    } else if (option == "--spin" || option == "--tilt" || option == "--rot") {
      if (!number(-3600, 3600)) return fail(range(-3600, 3600));
      float& angle = option == "--spin" ? job.angles.spin : option == "--tilt" ? job.angles.tilt : job.angles.rotation;
      angle = static_cast<float>(value);
    } else if (option == "--set") {
      if (!number(1, 10) || value != std::floor(value)) return fail(option + " must be a set number from 1 to 10");
      job.parameterSet = static_cast<int>(value);
    } else if (option == "--zoom") {
      if (!number(1, 3)) return fail(range(1, 3));
      job.zoom = static_cast<float>(value);
    } else if (option == "--pan") {
      const size_t comma = text.find(',');
      double x = 0, y = 0;
      if (comma == std::string::npos || !parseNumber(text.substr(0, comma), x) ||
          !parseNumber(text.substr(comma + 1), y) || std::fabs(x) > 512 || std::fabs(y) > 512) {
        return fail("--pan must be X,Y with each from -512 to 512 (got \"" + text + "\")");
      }
      job.pan = {static_cast<float>(x), static_cast<float>(y)};
    } else if (option == "--cut-depth") {
      if (!number(-256, 255) || value != std::floor(value)) return fail(range(-256, 255) + ", a whole number");
      job.cutDepth = static_cast<int>(value);
    } else if (option == "--mode") {
      const std::pair<const char*, PictureMode> modes[] = {{"shaded", PictureMode::kShaded},
                                                           {"mip", PictureMode::kMaximum},
                                                           {"minip", PictureMode::kMinimum},
                                                           {"average", PictureMode::kAverage},
                                                           {"section", PictureMode::kSection}};
      bool known = false;
      for (const auto& [name, mode] : modes) {
        if (text != name) continue;
        job.projection.mode = mode;
        known = true;
      }
      if (!known) return fail("--mode must be shaded, mip, minip, average or section (got \"" + text + "\")");
    } else if (option == "--slab-centre") {
      if (!number(-512, 512)) return fail(range(-512, 512));
      job.projection.slabCentre = static_cast<float>(value);
      slabGiven = true;
    } else if (option == "--slab-thickness") {
      if (!number(0, kWholeVolumeSlab)) return fail(range(0, kWholeVolumeSlab));
      job.projection.slabThickness = static_cast<float>(value);
      slabGiven = true;
    } else if (option == "--window") {
      double width = 0, centre = 0;
      if (!parsePair(text, width, centre) || width != std::floor(width) || centre != std::floor(centre) || width < 1 ||
          width > 32767 || centre < -32768 || centre > 32767) {
        return fail("--window must be W,C: whole numbers, W from 1 to 32767, C from -32768 to 32767 (got \"" + text +
                    "\")");
      }
      job.projection.windowWidth = static_cast<int32_t>(width);
      job.projection.windowCentre = static_cast<int32_t>(centre);
      slabGiven = true;
    } else if (option == "--turntable") {
      if (!number(1, 3600) || value != std::floor(value)) return fail(range(1, 3600) + ", a whole number");
      job.turntableFrames = static_cast<int>(value);
    } else if (option == "--size") {
      if (text != "256" && text != "512") return fail("--size must be 256 or 512 (got \"" + text + "\")");
      job.size = std::stoi(text);
    } else {
      bool known = false;
      for (int k = 0; k < kRenderParameterCount; ++k) {
        if (option != kParameterOptions[static_cast<size_t>(k)]) continue;
        if (!number(kParameterRanges[k].low, kParameterRanges[k].high)) {
          return fail(range(kParameterRanges[k].low, kParameterRanges[k].high));
        }
        job.values[static_cast<size_t>(k)] = static_cast<float>(value);
        known = true;
      }
      if (!known) return fail("unknown option " + option);
    }
  }
  if (job.volumePath.empty()) return fail("no volume file given");
  if (job.picturePath.empty()) return fail("no picture file given (-o PICTURE.png)");
  const bool shaded = job.projection.mode == PictureMode::kShaded;
  // Combinations are checked after the loop because --mode may come later than the slab or window
  // options.
  if (shaded && slabGiven) return fail("--slab-centre, --slab-thickness and --window need a --mode other than shaded");
  if (!shaded && job.photoReal) return fail("--photoreal applies to --mode shaded only");
  return true;
}

bool jobParameterTexts(const RenderJob& job, const std::string& parameterFile, ParameterTexts& texts,
                       std::string* error) {
  texts = designDefaultTexts();  // the boxes before any parameter file is read
  if (job.parameterSet) {
    const int k = *job.parameterSet;
    std::ifstream file(parameterFile, std::ios::binary);
    std::array<unsigned char, 40> record{};
    // Sets count from 1, so set 3 starts two records into the file. A file that did not open or
    // ends too soon is caught by the test below.
    file.seekg(static_cast<std::streamoff>(k - 1) * kParameterRecordBytes);
    if (!file || !file.read(reinterpret_cast<char*>(record.data()), record.size())) {
      *error = parameterFile + " holds no set " + std::to_string(k);
      return false;
    }
    std::array<float, kRenderParameterCount> values{};
    for (size_t i = 0; i < values.size(); ++i) {
      uint32_t bits = 0;
      // Assembles each value low byte first, whatever the host's byte order: 00 00 80 3F gives
      // 0x3F800000, which is 1.0.
      for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(record[i * 4 + static_cast<size_t>(b)]) << (8 * b);
      std::memcpy(&values[i], &bits, sizeof bits);
    }
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
    // range is wider than the -40 to 40 of the typed option, so a first value of 50 passes.
    if (!(values[0] >= -60.0f && values[0] <= 60.0f)) {
      *error = "set " + std::to_string(k) + " of " + parameterFile + " is not a parameter set (wrong no.)";
      return false;
    }
    for (size_t i = 0; i < values.size(); ++i) texts[i] = exactText(values[i]);
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    if (job.values[i]) texts[i] = exactText(*job.values[i]);
  }
  return true;
}

std::string turntableFramePath(const std::string& picturePath, int frame, int frames) {
  const size_t slash = picturePath.rfind('/');
  size_t dot = picturePath.rfind('.');
  // A dot starts an extension only inside the file name and not as its first character. Without a
  // slash, slash + 1 wraps round to 0, so a bare ".png" is covered as well; for "out.d/spin" the
  // number goes at the end.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    dot = picturePath.size();
  // Frame 7 of 36 turns "spin.png" into "spin_007.png"; with 1200 frames the last index is 1199,
  // so it becomes "spin_0007.png" and the names still sort in frame order.
  const int digits = std::max(3, static_cast<int>(std::to_string(std::max(0, frames - 1)).size()));
  char number[16];
  std::snprintf(number, sizeof number, "_%0*d", digits, frame);
  return picturePath.substr(0, dot) + number + picturePath.substr(dot);
}

// Does without dialogs what VR does: creates and loads the volumes, prepares the render buffer,
// picture header and colour table, then marks the volume loaded, without which the dispatcher
// draws nothing.
bool runRenderJob(const RenderJob& job, const ParameterTexts& texts, VolumeState& volumes, frame::ProgramState& program,
                  frame::TessikLibrary& tessik, LumraCalls& lumra, std::string* error,
                  const std::function<bool(int frame, std::string* error)>& frameDone) {
  CollectedMessages messages;
  if (!CreateVolumes(volumes, messages)) {
    *error = messages.joined();
    return false;
  }
  if (!LoadVolumeFile(job.volumePath, volumes, tessik, messages)) {
    *error = job.volumePath + ": " + messages.joined();
    return false;
  }
  volumes.renderWidth = static_cast<int16_t>(job.size);
  volumes.renderHeight = static_cast<int16_t>(job.size);
  volumes.renderDib = BIH3SET(job.size, job.size);
  volumes.renderBuffer.assign(size_t{4} * job.size * job.size, 0);
  volumes.colourTable = RGBPLTMK(kDefaultTint);
  volumes.volumeLoaded = 1;
  // Stored before the cut, which takes its angles from here and so follows the job's own view, not
  // that of a later frame.
  volumes.viewAngles = job.angles;
  volumes.renderPan = job.pan;

  // The cut, made before the frames, shows in each; its re-render is the quiet one of the cutting itself.
  QuietPanel panel(texts, exactText(job.zoom), job.photoReal, job.projection);
  RenderDispatcher dispatcher(volumes, program, lumra, panel);
  // Without a transfer the dispatcher skips projections, and the job would end with no picture
  // drawn.
  dispatcher.setWindowTransfer([&tessik](const int16_t* slice, uint8_t* picture, int32_t width, int32_t centre,
                                         int32_t offset) { tessik.ct2trn(slice, picture, width, centre, offset); });
  if (job.cutDepth) {
    Cutting cutting(volumes, program, lumra, dispatcher);
    cutting.restoreAndCut(cutAngles(volumes.viewAngles, program.pi), *job.cutDepth);
  }
  const int frames = std::max(1, job.turntableFrames);
  for (int frame = 0; frame < frames; ++frame) {
    // Worked out from the job's spin each time, so rounding does not add up over the frames. At
    // spin 10 with 36 frames, frame 9 stands at 100 degrees and frame 35 at 360, one step of 10
    // short of repeating frame 0.
    volumes.viewAngles.spin = job.angles.spin + 360.0f * static_cast<float>(frame) / static_cast<float>(frames);
    dispatcher.VRDISP(2);
    // The next frame renders into the same buffer, so frameDone has to take the picture before it
    // returns.
    if (frameDone && !frameDone(frame, error)) return false;
  }
  return true;
}

}  // namespace kestrave::volume
