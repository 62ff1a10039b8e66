#pragma once

#include <algorithm>
#include <vector>

#include "problem/ListControl.h"

namespace korvane::test {

// A list control that keeps its lines sorted by text, as the desktop's lists do.
class SortedList : public ListControl {
 public:
  void Clear() override {
    lines.clear();
    selected = -1;
  }
  void AddLine(const Text& line) override { lines.insert(std::upper_bound(lines.begin(), lines.end(), line), line); }
  void Select(int index) override { selected = index; }
  int Count() const override { return int(lines.size()); }
  std::vector<Text> lines;
  int selected = -1;
};

}  // namespace korvane::test
