/*
 * Exercises a binary file of numbered parameter sets, each holding ten floats, and their way to
 * and from ten text boxes. One method does all the work: its mode says whether to load or save and
 * whether to ask for the set number first, and the number last used is offered at the next prompt.
 * Dialog answers are queued before the call that uses them, and messages are collected for
 * checking. The loads that fail here leave the boxes as they were.
 */
#include "volume/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace kestrave::volume {
namespace {

using testing::ScriptedDialogs;
using testing::TempFolder;

// Sets start 64 bytes apart but use only 40, so set 3 covers bytes 128 to 167. The vector starts
// as zeros, so values missing from a short file read as 0 and the comparison fails rather than the
// read.
std::vector<float> recordAt(const std::string& path, int set) {
  std::ifstream in(path, std::ios::binary);
  in.seekg((set - 1) * 64);
  std::vector<float> values(10);
  in.read(reinterpret_cast<char*>(values.data()), 40);
  return values;
}

// Gives the floats as they lie in memory, which is also the layout the tests expect in the file.
std::string bytesOf(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

class ParameterFileTest : public ::testing::Test {
 protected:
  std::string path() const { return folder_.file("PARAM.DAT"); }

  TempFolder folder_;
  ScriptedDialogs dialogs_;
  // Used in both directions: a load overwrites the boxes and a save reads them. GoogleTest builds
  // a new fixture for each test, so every test starts again from the design defaults.
  ParameterTexts boxes_ = designDefaultTexts();
  int16_t setNumber_ = 0;
};

TEST_F(ParameterFileTest, MissingFileIsCreatedWithTheDefaultSetWhichFillsTheBoxes) {
  ParameterFile file(path());
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.prompts.empty());
  EXPECT_EQ(boxes_, (ParameterTexts{"5", "-15", "30", "30", "0.70", "60", "0.95", "0.50", "150", "400"}));
  EXPECT_EQ(setNumber_, 1);
  // Set 1 ends with its last value; the file is not padded to the 64-byte spacing.
  EXPECT_EQ(std::filesystem::file_size(path()), 40u);
  EXPECT_EQ(recordAt(path(), 1), (std::vector<float>{5, -15, 30, 30, 0.7f, 60, 0.95f, 0.5f, 150, 400}));
}

TEST_F(ParameterFileTest, FilesShorterThanSixteenBytesGetTheDefaultSetLongerOnesAreKept) {
  ParameterFile file(path());
  std::vector<float> own{1, 2, 3, 4, 0.25f, 11, 0.5f, 1.5f, -100, 1000};
  // One byte under the limit, so the file is replaced by the default set. The second value would
  // have been 2, so "-15" in that box shows that the defaults were loaded.
  folder_.write("PARAM.DAT", bytesOf(own).substr(0, 15));
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  EXPECT_EQ(boxes_[1], "-15");

  folder_.write("PARAM.DAT", bytesOf(own).substr(0, 16));  // too short to load, long enough to keep
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"wrong no."});
  // The 16 bytes are neither replaced nor extended, though the load had to fail for want of a
  // whole 40-byte set.
  EXPECT_EQ(std::filesystem::file_size(path()), 16u);
  EXPECT_EQ(boxes_[1], "-15");

  folder_.write("PARAM.DAT", bytesOf(own));
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  // The fifth, seventh and eighth boxes show two decimals, the others whole numbers.
  EXPECT_EQ(boxes_, (ParameterTexts{"1", "2", "3", "4", "0.25", "11", "0.50", "1.50", "-100", "1000"}));
}

TEST_F(ParameterFileTest, SavingSetThreeIntoAFortyByteFileMakesItOneHundredSixtyEightBytes) {
  ParameterFile file(path());
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  ASSERT_EQ(std::filesystem::file_size(path()), 40u);
  // Saved as typed: read by their leading number, not clamped.
  boxes_ = {"12", "-7.5", "45", "2", "0.333", "150", "0.1", "3", "-2000", "5000 HU"};
  dialogs_.inputAnswers.push_back("3");
  file.ParameterFileAccess(ParameterFile::kSaveWithPrompt, boxes_, setNumber_, dialogs_);
  ASSERT_EQ(dialogs_.prompts.size(), 1u);
  EXPECT_EQ(dialogs_.prompts[0].prompt, "param. no = ");
  // The earlier load left the set number at 1, and the prompt offers it with the blank that stands
  // for a plus sign.
  EXPECT_EQ(dialogs_.prompts[0].defaultText, " 1");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(setNumber_, 3);
  // Set 3 starts at 2 * 64 = 128 and takes 40 bytes, which makes 168.
  EXPECT_EQ(std::filesystem::file_size(path()), 168u);
  // The file keeps what was typed: -7.5 is not rounded, and "5000 HU" is stored as 5000.
  EXPECT_EQ(recordAt(path(), 3), (std::vector<float>{12, -7.5f, 45, 2, 0.333f, 150, 0.1f, 3, -2000, 5000}));

  // Loaded back with the prompt offering the last set.
  ParameterTexts loaded = designDefaultTexts();
  dialogs_.inputAnswers.push_back("3");
  file.ParameterFileAccess(ParameterFile::kLoadWithPrompt, loaded, setNumber_, dialogs_);
  EXPECT_EQ(dialogs_.prompts[1].defaultText, " 3");
  // Rounding happens only on the way back to the boxes: the stored -7.5 is shown as "-8", the even
  // neighbour, and 0.333 as "0.33".
  EXPECT_EQ(loaded, (ParameterTexts{"12", "-8", "45", "2", "0.33", "150", "0.10", "3.00", "-2000", "5000"}));

  // Set 2 lies in the gap before set 3: zeros, a valid first value, loaded as such.
  dialogs_.inputAnswers.push_back("2");
  file.ParameterFileAccess(ParameterFile::kLoadWithPrompt, loaded, setNumber_, dialogs_);
  EXPECT_EQ(loaded, (ParameterTexts{"0", "0", "0", "0", "0.00", "0", "0.00", "0.00", "0", "0"}));
}

TEST_F(ParameterFileTest, SetNumbersOutsideOneToTenAndRecordsNotInTheFile) {
  ParameterFile file(path());
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  const ParameterTexts before = boxes_;
  struct Case {
    std::optional<std::string> answer;
    std::string message;
  };
  // The two messages mark two stages. "Wrong number" means the answer did not come to 1 to 10: a
  // cancelled prompt counts as 0 and "0.4" rounds to 0. "wrong no." means the number was accepted
  // but its record could not be loaded, as with set 10, which would start at byte 576.
  const Case cases[] = {
      {"0", "Wrong number"},   {"11", "Wrong number"},  {std::nullopt, "Wrong number"},
      {"abc", "Wrong number"}, {"0.4", "Wrong number"}, {"2", "wrong no."},  // past the end of a 40-byte file
      {"10", "wrong no."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancelled)"));
    // Messages pile up across calls, so each case clears them to see only its own.
    dialogs_.messages.clear();
    dialogs_.inputAnswers.push_back(c.answer);
    file.ParameterFileAccess(ParameterFile::kLoadWithPrompt, boxes_, setNumber_, dialogs_);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(boxes_, before);
  }
  // A record partly past the end, and one whose first value is outside -60 .. 60.
  std::vector<float> outOfRange{61, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<float> valid{5, -15, 30, 30, 0.7f, 60, 0.95f, 0.5f, 150, 400};
  // Builds 40 + 24 + 20 = 84 bytes. Set 1 is complete but starts with 61, just over the limit of
  // 60; set 2 starts at byte 64 as it should but has only half of its values.
  folder_.write("PARAM.DAT", bytesOf(outOfRange) + std::string(24, '\0') + bytesOf(valid).substr(0, 20));
  for (const char* set : {"1", "2"}) {
    dialogs_.messages.clear();
    dialogs_.inputAnswers.push_back(set);
    file.ParameterFileAccess(ParameterFile::kLoadWithPrompt, boxes_, setNumber_, dialogs_);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"wrong no."}) << set;
    EXPECT_EQ(boxes_, before);
  }
  // Saving to a wrong number writes nothing.
  dialogs_.messages.clear();
  // The size is taken just before the save, since a set written at position 12 would have made the
  // file longer.
  const auto size = std::filesystem::file_size(path());
  dialogs_.inputAnswers.push_back("12");
  file.ParameterFileAccess(ParameterFile::kSaveWithPrompt, boxes_, setNumber_, dialogs_);
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Wrong number"});
  EXPECT_EQ(std::filesystem::file_size(path()), size);
}

// The load failure is reported once per ParameterFile object, which remembers having told the
// operator. Splitting these calls over several objects would bring the message back.
TEST_F(ParameterFileTest, AFolderThatCannotBeWrittenKeepsTheBoxesAndSaysWhyOnce) {
  ParameterFile file(folder_.file("absent/PARAM.DAT"));  // no folder to create the file in
  file.ParameterFileAccess(ParameterFile::kLoadFirstSet, boxes_, setNumber_, dialogs_);
  EXPECT_EQ(boxes_, designDefaultTexts());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find("PARAM.DAT cannot be written in"), std::string::npos) << dialogs_.messages[0];
  dialogs_.inputAnswers.push_back("1");
  file.ParameterFileAccess(ParameterFile::kLoadWithPrompt, boxes_, setNumber_, dialogs_);
  // Still one message: the second load failed too, but quietly.
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(boxes_, designDefaultTexts());
  // A save the operator asked for reports its own failure.
  dialogs_.inputAnswers.push_back("1");
  file.ParameterFileAccess(ParameterFile::kSaveWithPrompt, boxes_, setNumber_, dialogs_);
  // The earlier report does not silence a save, because the operator would otherwise believe that
  // the values were stored.
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].rfind("Parameter set 1 could not be saved in", 0), 0u) << dialogs_.messages[1];
}

}  // namespace
}  // namespace kestrave::volume
