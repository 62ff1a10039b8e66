#pragma once

namespace korvane {

// A progress bar as the runner and the progress window move it.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPosition(int position) = 0;
};

// A bar nobody sees (the command line, a run without a window).
class NullProgressBar : public ProgressBar {
 public:
  void SetRange(int, int) override {}
  void SetPosition(int) override {}
};

}  // namespace korvane
