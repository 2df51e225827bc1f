#pragma once
// The operator's side of the program's benchmarks without a window: nothing is answered, and
// every message or note goes to stderr, where a run that went wrong shows why.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "frame/operator_dialogs.h"

namespace kestrave::bench {

class ConsoleDialogs : public frame::OperatorDialogs {
 public:
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void notice(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  std::string openFileDialog(const std::string&) override { return {}; }
  std::string saveFileDialog(const std::string&) override { return {}; }
};

// The folder of the running benchmark (where the libraries lie), followed by "/".
inline std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

}  // namespace kestrave::bench
