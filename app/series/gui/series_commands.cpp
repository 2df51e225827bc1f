/*
 * Carries out the series commands on the image catalogue: sorting, jumping between images and
 * clearing entries. Jumps and sorting go through scrollTo, which keeps the scroll bar and the
 * current index together. Clearing takes its answers from dialogs, turns them into a ClearPlan,
 * applies it and then brings scroll bar, image number and display into line with the new count.
 * The catalogue and the current index live in the shared program state, so that order matters.
 */
#include "series/gui/series_commands.h"

#include <QEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <string>

#include "frame/number_conventions.h"
#include "series/clear_plan.h"
#include "series/navigation.h"

namespace kestrave::series {

SeriesCommands::SeriesCommands(frame::ProgramState& state, frame::OperatorDialogs& dialogs,
                               display::DisplayCommands& display, SeriesControls controls, QObject* parent)
    : QObject(parent), state_(state), dialogs_(dialogs), display_(display), controls_(std::move(controls)) {
  // The filter lets a mouse release on the number act as a click, handled in eventFilter.
  if (controls_.imageNumber) controls_.imageNumber->installEventFilter(this);
}

SortSettings SeriesCommands::sortSettings() const {
  SortSettings settings;
  for (int i = 0; i < 4; ++i) {
    if (controls_.sortOptions[static_cast<size_t>(i)] && controls_.sortOptions[static_cast<size_t>(i)]->isChecked()) {
      // The position of an option is its SortKey value, so the controls must be listed in enum
      // order. If none is checked, the default key stays.
      settings.key = static_cast<SortKey>(i);
    }
  }
  settings.bySeries = controls_.series && controls_.series->isChecked();
  settings.SortDescending = state_.sortDescending;
  return settings;
}

void SeriesCommands::scrollTo(int index) {
  // The scroll bar's change handler shows the entry when the value changes.
  controls_.imageScroll->setValue(index);
  // Set here as well, because a scroll bar already at this value signals no change.
  state_.currentImageIndex = static_cast<int16_t>(index);
}

void SeriesCommands::SSORT(int start, int end) {
  // The qualifier selects the free function; a plain SSORT would name this method.
  series::SSORT(state_.imageCatalogue.entries.data(), start, end, sortSettings(),
                [this](int index) { scrollTo(index); });
}

void SeriesCommands::ORDERClicked() {
  // Only stores the direction; it takes effect when sortSettings is next read for a sort.
  state_.sortDescending = controls_.order->isChecked() ? 1 : 0;
}

void SeriesCommands::NXTSR() {
  const int next = nextTenthIndex(state_.currentImageIndex, state_.imageCatalogue.count);
  // A negative result means there is nowhere to go, and the position stays.
  if (next >= 0) scrollTo(next);
}

void SeriesCommands::PRVSR() {
  const int previous = previousTenthIndex(state_.currentImageIndex, state_.imageCatalogue.count);
  if (previous >= 0) scrollTo(previous);
}

void SeriesCommands::imageNumberClicked() {
  const int last = lastImageIndex(state_.imageCatalogue.count);
  if (last >= 0) scrollTo(last);
}

bool SeriesCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == controls_.imageNumber && event->type() == QEvent::MouseButtonRelease) imageNumberClicked();
  // The base class returns false, so the widget still receives the event.
  return QObject::eventFilter(watched, event);
}

void SeriesCommands::resetToFirstImage() {
  // The index is set before the scroll bar moves, so a handler run by the change already finds 0.
  // The number is written separately because a bar already at 0 signals nothing.
  state_.currentImageIndex = 0;
  controls_.imageScroll->setValue(0);
  controls_.imageNumber->setText(QStringLiteral("1"));
  if (controls_.comparisonReset) controls_.comparisonReset();
}

void SeriesCommands::CLRIMG() {
  if (controls_.catalogueBusy && controls_.catalogueBusy()) return;
  // The last answer is offered again, written like the plain style (no leading blank).
  std::string previous = frame::writeSignedBlankSingle(lastClearAnswer_);
  if (!previous.empty() && previous[0] == ' ') previous.erase(0, 1);
  const std::optional<std::string> answer = dialogs_.inputBox(kClearPrompt, previous);
  lastClearAnswer_ = static_cast<float>(frame::leadingNumber(answer.value_or(std::string())));

  // A reference: after applyClear it holds the new count, which the steps below rely on.
  int16_t& count = state_.imageCatalogue.count;
  ClearPlan plan;
  if (isRangeAnswer(lastClearAnswer_)) {
    const double from = frame::leadingNumber(dialogs_.inputBox("Clear from = ", "1").value_or(std::string()));
    const double to = frame::leadingNumber(dialogs_.inputBox("Clear to = ", "1").value_or(std::string()));
    plan = planRange(from, to, count);
    if (!plan.changes) return;
  } else {
    plan = planKeep(lastClearAnswer_, count);
  }
  applyClear(state_.imageCatalogue.entries.data(), count, plan);

  {
    // Lowering the maximum may pull the value down; the current image is settled below.
    const QSignalBlocker quiet(controls_.imageScroll);
    // An empty catalogue gives a maximum of 0 instead of -1.
    controls_.imageScroll->setMaximum(std::max(count - 1, 0));
  }
  if (controls_.comparisonRangeFollows) controls_.comparisonRangeFollows(count);

  // Removing a range renumbers the entries behind it: with indices 2 to 4 gone, entry 7 becomes 4.
  // The old index may then mean another image, so the display starts again at the first.
  if (plan.rangeMode && count > 0) {
    resetToFirstImage();
    display_.IMGDSP(0);
    return;
  }
  // In keep mode the current image stays if it survived: with 5 kept, index 3 remains and index 7
  // goes back to the first.
  if (state_.currentImageIndex > count - 1) resetToFirstImage();
  // Comes after the reset, which writes "1" and would otherwise overwrite the "0".
  if (count == 0) {
    controls_.imageNumber->setText(QStringLiteral("0"));
    display_.IMGDSP(9999);
  }
  controls_.window->setWindowTitle(QString());
}

}  // namespace kestrave::series
