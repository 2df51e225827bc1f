// libFuzzer target for PARAM.DAT: a file of any length and bytes (or none), a mode, the
// operator's answer to the set prompt and the ten boxes' texts come from the input. Loading
// must show exactly a stored record (whole numbers, two decimals for three of them) or say
// why not and keep the boxes; saving must write exactly one record and nothing else; a file
// shorter than 16 bytes gets the default set first. The clamps of LUMRAPARAM then hold for
// whatever the boxes show.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frame/number_conventions.h"
#include "frame/operator_dialogs.h"
#include "fuzz_support.h"
#include "volume/parameter_file.h"
#include "volume/render_parameters.h"

using kestrave::volume::ParameterFile;
using kestrave::volume::ParameterTexts;
using kestrave::volume::RenderParameterSet;

namespace {

class ScriptedDialogs : public kestrave::frame::OperatorDialogs {
 public:
  std::optional<std::string> answer;
  std::vector<std::string> prompts;
  std::vector<std::string> messages;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string&) override {
    prompts.push_back(prompt);
    return answer;
  }
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void notice(const std::string& text) override { messages.push_back(text); }
  std::string openFileDialog(const std::string&) override { return {}; }
  std::string saveFileDialog(const std::string&) override { return {}; }
};

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putRecord(std::vector<uint8_t>& file, size_t offset, const RenderParameterSet& set) {
  if (file.size() < offset + 40) file.resize(offset + 40, 0);
  std::memcpy(file.data() + offset, set.values.data(), 40);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  FuzzedDataProvider input(data, size);
  const auto mode = static_cast<int16_t>(input.ConsumeIntegralInRange<int>(0, 2));
  int16_t setNumber = input.ConsumeBool() ? input.ConsumeIntegralInRange<int16_t>(-1, 11) : input.ConsumeIntegral<int16_t>();
  ScriptedDialogs dialogs;
  if (input.ConsumeBool()) dialogs.answer = input.ConsumeRandomLengthString(10);
  ParameterTexts boxes;
  for (std::string& box : boxes) box = input.ConsumeRandomLengthString(12);
  const bool exists = input.ConsumeBool();
  std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
  if (!exists) file.clear();

  const std::string path = folder.path("PARAM.DAT");
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (exists) kestrave::fuzzing::writeFile(path, file.data(), file.size());

  const ParameterTexts boxesBefore = boxes;
  ParameterFile parameters(path);
  parameters.ParameterFileAccess(mode, boxes, setNumber, dialogs);

  // What the file should hold now, and which set was meant.
  std::vector<uint8_t> expectedFile = file;
  if (expectedFile.size() < 16) putRecord(expectedFile, 0, kestrave::volume::kDefaultParameterSet);
  FUZZ_REQUIRE(dialogs.prompts.size() == (mode > 0 ? 1u : 0u));
  const int16_t expectedSet = mode > 0 ? kestrave::frame::answerTo16(dialogs.answer) : 1;
  FUZZ_REQUIRE(setNumber == expectedSet);
  if (expectedSet < 1 || expectedSet > kestrave::volume::kParameterSetCount) {
    FUZZ_REQUIRE(dialogs.messages == std::vector<std::string>{"Wrong number"});
    FUZZ_REQUIRE(boxes == boxesBefore);
    FUZZ_REQUIRE(readFile(path) == expectedFile);
    return 0;
  }
  const size_t offset = static_cast<size_t>(expectedSet - 1) * kestrave::volume::kParameterRecordBytes;
  if (mode == ParameterFile::kSaveWithPrompt) {
    RenderParameterSet saved;
    for (size_t i = 0; i < boxes.size(); ++i) saved.values[i] = static_cast<float>(kestrave::frame::leadingNumber(boxes[i]));
    putRecord(expectedFile, offset, saved);
    FUZZ_REQUIRE(dialogs.messages.empty());
    FUZZ_REQUIRE(boxes == boxesBefore);
    FUZZ_REQUIRE(readFile(path) == expectedFile);
  } else {
    FUZZ_REQUIRE(readFile(path) == expectedFile);
    RenderParameterSet stored;
    const bool whole = expectedFile.size() >= offset + 40;
    if (whole) std::memcpy(stored.values.data(), expectedFile.data() + offset, 40);
    if (whole && stored.values[0] >= -60.0f && stored.values[0] <= 60.0f) {
      FUZZ_REQUIRE(dialogs.messages.empty());
      FUZZ_REQUIRE(boxes == kestrave::volume::parameterTexts(stored));
    } else {
      FUZZ_REQUIRE(dialogs.messages == std::vector<std::string>{"wrong no."});
      FUZZ_REQUIRE(boxes == boxesBefore);
    }
  }

  // Whatever the boxes show, a render's values lie within their clamps.
  const auto clamped = kestrave::volume::LUMRAPARAM(boxes);
  FUZZ_REQUIRE(clamped.ct1 >= -980.0f && clamped.ct1 <= 3000.0f);
  FUZZ_REQUIRE(clamped.ct2 >= -500.0f && clamped.ct2 <= 3010.0f && clamped.ct2 - clamped.ct1 >= 9.99f);
  FUZZ_REQUIRE(clamped.rs >= 0.0f && clamped.rs <= 1.0f);
  for (float angle : {clamped.angx, clamped.angy}) FUZZ_REQUIRE(angle >= -40.0f && angle <= 40.0f);
  for (float spread : {clamped.angxw, clamped.angyw}) FUZZ_REQUIRE(spread >= 1.0f && spread <= 60.0f);
  FUZZ_REQUIRE(clamped.material[0] >= 10.0f && clamped.material[0] <= 100.0f);
  FUZZ_REQUIRE(clamped.material[1] >= 0.2f && clamped.material[1] <= 1.0f);
  FUZZ_REQUIRE(clamped.material[2] >= 0.0f && clamped.material[2] <= 2.0f);
  return 0;
}
