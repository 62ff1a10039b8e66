#pragma once
// Runs a problem's checker on one test and takes its verdict. A testlib.h checker refuses
// "-xml"; it is asked once more with "-appes" and asked that way at once for the rest of
// the run.

#include <filesystem>
#include <optional>

#include "base/Ui.h"
#include "testing/RunRecord.h"

namespace korvane {

class CheckerRunner {
 public:
  // A new run: nothing is known of its checker yet.
  void Forget() { testlibChecker_.reset(); }
  // Runs the checker of problem in testingDir on test k and sets result's verdict.
  void Check(const Problem& problem, int k, const std::filesystem::path& testingDir, TestResult& result, Ui& ui,
             const RunnerOptions& options);

 private:
  bool RunAsTestlib(const CommandLine& command, const Problem& problem, int k,
                    const std::filesystem::path& testingDir, TestResult& result, Ui& ui,
                    const RunnerOptions& options);

  // The checker found to speak testlib's "-appes", by path and change time.
  struct CheckerFile {
    std::filesystem::path Path;
    std::filesystem::file_time_type Changed;
    bool operator==(const CheckerFile&) const = default;
  };
  std::optional<CheckerFile> testlibChecker_;
};

}  // namespace korvane
