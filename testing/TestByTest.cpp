#include "testing/TestByTest.h"

#include "base/ClearDirectory.h"

namespace korvane {

TestByTest::TestByTest(const SetupPaths& paths, Ui& ui) : paths_(paths), ui_(ui) {
  Reset();
  ClearSelection();
}

void TestByTest::SetRunProblem(const Problem& problem) {
  RunProblem = std::make_unique<const Problem>(problem);
}

void TestByTest::Reset() {
  ReportDir = paths_.ReportDir;
  ClearDirectory(ReportDir);
  TestingDir = paths_.TestingDir;
  for (TestResult& r : Results) {
    int32_t selected = r.Selected;
    r = TestResult();
    r.Selected = selected;
    r.Verdict = "Not tested";
  }
  CurrentTest = 0;
}

void TestByTest::ClearSelection() {
  for (TestResult& r : Results) r.Selected = 0;
}

void TestByTest::SelectAll() {
  if (!RunProblem) return;
  for (int k = 1; k <= RunProblem->LastTest(); ++k) Results[k].Selected = 1;
}

void TestByTest::SelectTest(int n) {
  if (n >= 0 && n <= kMaxTests) Results[n].Selected = 1;
}

void TestByTest::SelectList(const Text& text) {
  const int last = RunProblem ? RunProblem->LastTest() : 0;
  Text digits;
  bool rangeOpen = false;
  int start = 0;
  auto take = [&] {
    int n = DecimalValue(digits);
    digits.clear();
    return n;
  };
  for (char c : text + ",") {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '-') {
      start = std::max(take(), 1);
      rangeOpen = true;
    } else if (c == ',') {
      int n = take();
      if (!rangeOpen) {
        if (n >= 1 && n <= last) Results[n].Selected = 1;
        continue;
      }
      if (n == 0 || n > last) n = last;
      for (int k = start; k <= n; ++k) Results[k].Selected = 1;
      rangeOpen = false;
    }
  }
}

}  // namespace korvane
