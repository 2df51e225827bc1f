/*
 * Carries rendering parameters between the ten text boxes and the parameter file, and turns
 * prompted tint values into the colour table. File commands go through access, which reads the
 * boxes, lets ParameterFile work on the texts and writes back any change. loadFirstSet must run
 * once the program state knows the file's location, since it replaces the file object made in the
 * constructor. The tint lives in the shared ProgramState and the table in VolumeState.
 */
#include "volume/gui/parameter_commands.h"

#include "frame/number_conventions.h"
#include "volume/colour_table.h"

namespace kestrave::volume {

namespace {

float clamped(float value, float low, float high) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

}  // namespace

ParameterCommands::ParameterCommands(frame::ProgramState& state, VolumeState& volumes, frame::OperatorDialogs& dialogs,
                                     ParameterControls controls)
    : state_(state), volumes_(volumes), dialogs_(dialogs), controls_(controls), file_(state.appFolder + "PARAM.DAT") {}

ParameterTexts ParameterCommands::boxTexts() const {
  ParameterTexts texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = controls_.boxes[i]->text().toStdString();
  return texts;
}

void ParameterCommands::setBoxTexts(const ParameterTexts& texts) {
  for (size_t i = 0; i < texts.size(); ++i) controls_.boxes[i]->setText(QString::fromStdString(texts[i]));
}

void ParameterCommands::access(int16_t mode) {
  ParameterTexts texts = boxTexts();
  // Kept for comparison, so the boxes are left untouched when the file access changed nothing.
  const ParameterTexts before = texts;
  file_.ParameterFileAccess(mode, texts, volumes_.parameterSetNumber, dialogs_);
  if (texts != before) setBoxTexts(texts);
}

void ParameterCommands::loadFirstSet() {
  // Start-up has chosen where the file lies; when nothing can be written the operator knows already.
  file_ = ParameterFile(state_.parameterFilePath(), !state_.filesWritable);
  access(ParameterFile::kLoadFirstSet);
}

void ParameterCommands::PARAMSLBTN() {
  // An answer other than 1 or 2 does nothing.
  const int16_t choice = frame::answerTo16(dialogs_.inputBox("Load..1 Save..2 = ", "1"));
  if (choice == 1) access(ParameterFile::kLoadWithPrompt);
  if (choice == 2) access(ParameterFile::kSaveWithPrompt);
}

void ParameterCommands::RGBPLTMK(const frame::RenderTint& tint) {
  // The qualifier selects the free function; the bare name would find this member instead.
  volumes_.colourTable = volume::RGBPLTMK(tint);
  if (controls_.strip) controls_.strip->showTable(volumes_.colourTable);
}

void ParameterCommands::COLORBTN() {
  // A reference, so each answer is stored in the program state as soon as it is given.
  frame::RenderTint& tint = state_.renderTint;
  const auto ask = [this](const char* prompt, float current) {
    return static_cast<float>(frame::leadingNumber(
        dialogs_.inputBox(prompt, frame::writeSignedBlankSingle(current)).value_or(std::string())));
  };
  tint.red = clamped(ask("Red (0-255:150) ? = ", tint.red), 0.0f, 255.0f);
  tint.green = clamped(ask("Green (0-255:70) ? = ", tint.green), 0.0f, 255.0f);
  tint.blue = clamped(ask("Blue (0-255:0) ? = ", tint.blue), 0.0f, 255.0f);
  // The lower limit keeps the exponent above zero; with 0, pow(0, 0) is 1 and entry 0 would be
  // white instead of the base colour.
  tint.factor = clamped(ask("factor (0.3-2.0:0.5) ? = ", tint.factor), 0.3f, 2.0f);
  RGBPLTMK(tint);
  // Comes after the table is rebuilt, so the render can use the new colours.
  if (rerender_) rerender_();
}

}  // namespace kestrave::volume
