#include "testing/ParallelRun.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "testing/TestJob.h"

namespace korvane {

namespace {

// Messages from several jobs, one at a time.
class LockedUi : public Ui {
 public:
  explicit LockedUi(Ui& ui) : ui_(ui) {}
  void Message(const Text& text) override {
    std::lock_guard lock(mutex_);
    ui_.Message(text);
  }
  bool AskOkCancel(const Text& text) override {
    std::lock_guard lock(mutex_);
    return ui_.AskOkCancel(text);
  }
  bool AskYesNo(const Text& text) override {
    std::lock_guard lock(mutex_);
    return ui_.AskYesNo(text);
  }
  std::optional<std::filesystem::path> Browse(const std::string& filter) override {
    std::lock_guard lock(mutex_);
    return ui_.Browse(filter);
  }

 private:
  Ui& ui_;
  std::mutex mutex_;
};

}  // namespace

std::filesystem::path JobTestingDir(const std::filesystem::path& testingDir, int job) {
  if (job == 0) return testingDir;
  std::string dir = testingDir.native();
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + std::to_string(job + 1) + "/";
}

std::vector<int> RunInParallel(const ParallelJobs& jobs, const std::vector<int>& tests) {
  LockedUi ui(*jobs.Messages);
  std::mutex mutex, reportFolder;
  std::condition_variable changed;
  size_t next = 0, told = 0;
  std::vector<char> ended(tests.size(), 0);
  std::vector<int> cut;
  auto work = [&](int job) {
    const std::filesystem::path dir = JobTestingDir(jobs.Record->TestingDir, job);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    CheckerRunner checker;
    TestingProgress progress;
    for (;;) {
      size_t index;
      {
        std::lock_guard lock(mutex);
        if (next == tests.size() || StopSignal() != 0) return;
        index = next++;
      }
      TestJob test(*jobs.Record, dir, *jobs.Config, *jobs.Runner, checker, ui, progress, *jobs.Form);
      test.ShareReportFolder(reportFolder);
      test.RunOneTest(tests[index]);
      std::lock_guard lock(mutex);
      if (StopSignal() != 0) cut.push_back(tests[index]);
      ended[index] = 1;
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int job = 0; job < jobs.Jobs && job < int(tests.size()); ++job) threads.emplace_back(work, job);
  // The lines come in test order: each as soon as it and every earlier test have ended.
  {
    std::unique_lock lock(mutex);
    for (;;) {
      while (told < tests.size() && ended[told] && StopSignal() == 0) {
        const int k = tests[told++];
        lock.unlock();
        if (jobs.AfterTest) jobs.AfterTest(k);
        lock.lock();
      }
      if (told == tests.size() || StopSignal() != 0) break;
      changed.wait(lock);
    }
  }
  for (std::thread& t : threads) t.join();
  // After a stop, the ended tests not told yet are told now, in order, but for those cut short.
  for (; told < tests.size(); ++told)
    if (ended[told] && std::find(cut.begin(), cut.end(), tests[told]) == cut.end() && jobs.AfterTest)
      jobs.AfterTest(tests[told]);
  return cut;
}

}  // namespace korvane
