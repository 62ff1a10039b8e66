#pragma once

#include "base/Text.h"

namespace korvane {

// A problem list as the base fills it; the desktop's keeps its lines sorted by text.
class ListControl {
 public:
  virtual ~ListControl() = default;
  virtual void Clear() = 0;
  virtual void AddLine(const Text& line) = 0;
  // Selects the line at index (in the list's own order); -1 clears the selection.
  virtual void Select(int index) = 0;
  virtual int Count() const = 0;
};

}  // namespace korvane
