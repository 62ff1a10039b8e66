#pragma once
// A Ui for benchmarks and the fuzzer: messages to standard error, every question yes.

#include <cstdio>

#include "base/Ui.h"

namespace korvane {

class QuietUi : public Ui {
 public:
  explicit QuietUi(bool print = true) : print_(print) {}
  void Message(const Text& text) override {
    if (print_) std::fprintf(stderr, "%s\n", text.c_str());
  }
  bool AskOkCancel(const Text&) override { return true; }
  bool AskYesNo(const Text&) override { return true; }
  std::optional<std::filesystem::path> Browse(const std::string&) override { return {}; }

 private:
  bool print_;
};

}  // namespace korvane
