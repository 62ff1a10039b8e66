#include "app/ComboList.h"

#include <algorithm>

#include "app/QtText.h"

namespace korvane {

void ComboList::Clear() {
  box_->clear();
  lines_.clear();
}

void ComboList::AddLine(const Text& line) {
  auto at = std::upper_bound(lines_.begin(), lines_.end(), line);
  int index = int(at - lines_.begin());
  lines_.insert(at, line);
  box_->insertItem(index, ToQString(line));
}

void ComboList::Select(int index) { box_->setCurrentIndex(index); }

std::optional<Text> ComboList::Chosen() const {
  int index = box_->currentIndex();
  if (index < 0 || index >= int(lines_.size())) return std::nullopt;
  return lines_[size_t(index)];
}

}  // namespace korvane
