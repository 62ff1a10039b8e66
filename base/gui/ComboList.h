#pragma once

#include <QComboBox>
#include <optional>

#include "base/SortedLines.h"

namespace korvane {

// A problem list on a QComboBox, kept sorted by text.
class ComboList : public ListControl {
 public:
  explicit ComboList(QComboBox* box) : box_(box) {}
  void Clear() override;
  void AddLine(const Text& line) override;
  void Select(int index) override;
  int Count() const override { return lines_.Count(); }
  // The text of the chosen line, or nothing when none is chosen.
  std::optional<Text> Chosen() const;

 private:
  QComboBox* box_;
  SortedLines lines_;  // the lines as texts, in the box's order
};

}  // namespace korvane
