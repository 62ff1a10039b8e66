#pragma once

#include <ostream>

#include "base/Ui.h"

namespace korvane {

// The command line's side of the Ui seam: each message is one UTF-8 line on the error
// stream; questions are answered yes, since a command word is itself the user's answer.
class TerminalUi : public Ui {
 public:
  explicit TerminalUi(std::ostream& err) : err_(err) {}
  void Message(const Text& text) override;
  bool AskOkCancel(const Text&) override { return true; }
  bool AskYesNo(const Text&) override { return true; }
  std::optional<std::filesystem::path> Browse(const std::string&) override { return std::nullopt; }

 private:
  std::ostream& err_;
};

}  // namespace korvane
