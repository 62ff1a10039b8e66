#pragma once
// The on-screen side of the progress window, as the desktop shows it.

#include "base/Text.h"
#include "testing/ProgressBar.h"

namespace korvane {

class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // Creates the window, hidden.
  virtual void Create() = 0;
  virtual void ShowLabels(const Text& testLine, const Text& stepLine, const Text& lastResultLine,
                          const Text& runningTimeCaption) = 0;
  // What the sandbox lacks, or empty.
  virtual void ShowSandboxNote(const Text& note) = 0;
  virtual ProgressBar& TestsBar() = 0;
  virtual ProgressBar& RunningTimeBar() = 0;
  virtual void SetVisible(bool shown) = 0;
  // Handles what is pending on the screen while a program runs, the window's Cancel
  // included.
  virtual void KeepResponsive() {}
};

}  // namespace korvane
