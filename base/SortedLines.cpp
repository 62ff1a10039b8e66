#include "base/SortedLines.h"

#include <algorithm>

namespace korvane {

void SortedLines::Clear() {
  lines_.clear();
  selected_ = -1;
}

int SortedLines::Insert(const Text& line) {
  auto at = std::upper_bound(lines_.begin(), lines_.end(), line);
  int index = int(at - lines_.begin());
  lines_.insert(at, line);
  return index;
}

}  // namespace korvane
