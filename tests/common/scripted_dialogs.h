#pragma once
// The operator's side of every modal exchange, scripted: answers are taken in order and
// every question asked is recorded.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/operator_dialogs.h"

namespace kestrave::testing {

class ScriptedDialogs : public frame::OperatorDialogs {
 public:
  struct Prompt {
    std::string prompt;
    std::string defaultText;
  };

  // Answers for input boxes (nullopt = cancel) and file dialogs ("" = cancel), in order.
  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<std::string> fileAnswers;

  std::vector<Prompt> prompts;
  std::vector<std::string> messages;
  std::vector<std::string> notices;
  std::vector<std::string> fileFilters;
  int unansweredQuestions = 0;  // questions asked with no scripted answer left

  std::optional<std::string> inputBox(const std::string& prompt, const std::string& defaultText) override {
    prompts.push_back({prompt, defaultText});
    if (inputAnswers.empty()) {
      ++unansweredQuestions;
      return std::nullopt;
    }
    std::optional<std::string> answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }

  void messageBox(const std::string& text) override { messages.push_back(text); }
  void notice(const std::string& text) override { notices.push_back(text); }

  std::string openFileDialog(const std::string& filter) override { return nextFile(filter); }
  std::string saveFileDialog(const std::string& filter) override { return nextFile(filter); }

 private:
  std::string nextFile(const std::string& filter) {
    fileFilters.push_back(filter);
    if (fileAnswers.empty()) {
      ++unansweredQuestions;
      return std::string();
    }
    std::string answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

}  // namespace kestrave::testing
