#pragma once
// Every modal exchange with the operator goes through this interface, so the program
// uses real dialogs while tests script the answers.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrave::frame {

class OperatorDialogs {
 public:
  virtual ~OperatorDialogs() = default;

  // Modal input box with a default answer; nullopt when the operator cancels.
  virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& defaultText) = 0;

  // Modal message box with an OK button.
  virtual void messageBox(const std::string& text) = 0;

  // A note the operator reads when the work at hand has ended; it does not wait for an answer.
  virtual void notice(const std::string& text) = 0;

  // File dialogs. `filter` uses the "description|pattern|" form, e.g. "(*.dat)|*.dat|".
  // The chosen path, or "" when the operator cancels.
  virtual std::string openFileDialog(const std::string& filter) = 0;
  virtual std::string saveFileDialog(const std::string& filter) = 0;
};

// Translates a "description|pattern|description|pattern|" filter into the
// "description (pattern);;..." form of Qt's file dialogs. Patterns separated by ';'
// become blank-separated; a description that already shows its pattern in brackets is
// kept as it is.
std::string translateFileFilter(const std::string& filter);

// The number typed into an input box as a 16-bit value: the leading number rounded
// halves to even; an empty or cancelled answer gives 0.
int16_t answerTo16(const std::optional<std::string>& answer);

}  // namespace kestrave::frame
