#pragma once

#include <vector>

#include "base/ListControl.h"

namespace korvane {

// A problem list kept sorted by text, as every list of the program shows it; it remembers
// its selection. The command line prints it; the desktop's lists mirror it.
class SortedLines : public ListControl {
 public:
  void Clear() override;
  void AddLine(const Text& line) override { Insert(line); }
  void Select(int index) override { selected_ = index; }
  int Count() const override { return int(lines_.size()); }
  // Adds the line where the text order puts it and returns that index.
  int Insert(const Text& line);
  const std::vector<Text>& Lines() const { return lines_; }
  int Selected() const { return selected_; }

 private:
  std::vector<Text> lines_;
  int selected_ = -1;
};

}  // namespace korvane
