/*
 * Reshapes file filters and typed answers for the dialogs' callers, as plain text work without any
 * state.
 */
#include "frame/operator_dialogs.h"

#include <vector>

#include "frame/number_conventions.h"

namespace kestrave::frame {

std::string translateFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // A filter without a closing '|' still yields its last part.
  if (!part.empty()) parts.push_back(part);

  std::string translated;
  for (size_t i = 0; i < parts.size(); i += 2) {
    const std::string& description = parts[i];
    std::string pattern = i + 1 < parts.size() ? parts[i + 1] : std::string();
    for (char& c : pattern) {
      if (c == ';') c = ' ';
    }
    std::string entry;
    // The pattern is compared after its ';' became blanks: "Data|*.dat;*.raw|" gives "Data (*.dat
    // *.raw)", while "(*.dat)|*.dat|" already shows its pattern and stays "(*.dat)".
    if (pattern.empty() || description.find("(" + pattern + ")") != std::string::npos) {
      entry = description;
    } else {
      entry = description.empty() ? "(" + pattern + ")" : description + " (" + pattern + ")";
    }
    if (entry.empty()) continue;
    if (!translated.empty()) translated += ";;";
    translated += entry;
  }
  return translated;
}

int16_t answerTo16(const std::optional<std::string>& answer) {
  return answer ? textTo16(*answer) : 0;
}

}  // namespace kestrave::frame
