// The command words, run in this process against installations in temp dirs: arguments
// and streams in, streams and status out.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "app/cli/CommandWords.h"
#include "tests/Support.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;

struct Result {
  int status;
  std::string out;
  std::string err;
};

// The words of a command line as a shell splits them, with '...' quoting.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

Result Korvane(const std::string& line, const std::filesystem::path& settings) {
  test::ScopedEnv env("KORVANE_SETTINGS", settings.native());
  std::vector<std::string> words{"korvane"};
  for (std::string& w : Words(line)) words.push_back(w);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status = RunCommandWord(int(words.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandWords, HelpAndVersionNeedNoSettings) {
  TempDir tmp;
  Result help = Korvane("--help", tmp / "none.conf");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: korvane"), std::string::npos);
  Result version = Korvane("--version", tmp / "none.conf");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvane 1.0\n");
  EXPECT_EQ(Korvane("bogus", tmp / "none.conf").status, 2);
}

TEST(CommandWords, InitMakesTheFoldersAndTheSettingsFile) {
  TempDir tmp;
  std::filesystem::path settings = tmp / "conf/k.conf";
  Result r = Korvane("init '" + (tmp / "inst dir/").native() + "'", settings);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(settings), "Install_dir=" + (tmp / "inst dir").native() + "\n");
  for (const char* sub : {"Problems", "WorkDir/Testing", "WorkDir/Report"})
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "inst dir" / sub)) << sub;
  test::WriteFile(tmp / "file", "x");
  EXPECT_EQ(Korvane("init '" + (tmp / "file/sub").native() + "'", settings).status, 2);
}

// An installation made by `korvane init`, with its settings file.
class Installed : public ::testing::Test {
 protected:
  Installed() : settings(tmp / "k.conf"), root(tmp / "inst") {
    EXPECT_EQ(Korvane("init '" + root.native() + "'", settings).status, 0);
  }
  Result Run(const std::string& args) { return Korvane(args, settings); }
  TempDir tmp;
  std::filesystem::path settings, root;
};

TEST_F(Installed, WithoutSettingsEveryWordThatNeedsThemEndsWithTwo) {
  for (const char* word : {"list", "add x.xml", "remove 1", "test --solution x --problem 1"}) {
    Result r = Korvane(word, tmp / "missing.conf");
    EXPECT_EQ(r.status, 2) << word;
    EXPECT_EQ(r.err, "Cannot find setup dir (try reinstall tester).\n") << word;
  }
}

TEST_F(Installed, ListAddRemove) {
  Result empty = Run("list");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "Error: cannot load problem base\n");

  Result added = Run("add '" SAMPLE_PROBLEM "'");
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "Error: cannot load problem base\nProblem successfully added\n");
  EXPECT_EQ(Run("add '" SAMPLE_PROBLEM "'").status, 0);
  EXPECT_TRUE(std::filesystem::exists(root / "Problems/0001/Checker.exe"));
  EXPECT_TRUE(std::filesystem::exists(root / "Problems/0002/Description.html"));
  EXPECT_TRUE(std::filesystem::exists(root / "Problems/0002/Input10.txt"));
  EXPECT_EQ(Run("list").out, "0001. Clock\n0002. Clock\n");

  EXPECT_EQ(Run("add '" + (tmp / "none.xml").native() + "'").status, 1);
  EXPECT_EQ(Run("remove 7").status, 1);
  EXPECT_EQ(Run("remove 0001").status, 0);
  EXPECT_FALSE(std::filesystem::exists(root / "Problems/0001/Problem.xml"));
  EXPECT_EQ(Run("list").out, "0002. Clock\n");
  EXPECT_EQ(Run("remove 2").status, 0);
  EXPECT_EQ(Run("list").out, "");
}

TEST_F(Installed, TestingTheSampleSolution) {
  ASSERT_EQ(Run("add '" SAMPLE_PROBLEM "'").status, 0);
  Result all = Run("test --solution '" CLOCK_PATH "' --problem 0001");
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.out.find("Test 1 of 10: Ok  ["), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("Test 10 of 10: Ok  ["), std::string::npos);
  EXPECT_NE(all.out.find("Total tests: 10\nTests runs: 10\nTests ok: 10\nBonus for all tests: 10\nPoints: 85\n"
                         "Report: " + (root / "WorkDir/Report/report.html").native() + "\n"),
            std::string::npos)
      << all.out;
  EXPECT_TRUE(std::filesystem::exists(root / "WorkDir/Report/report.html"));

  Result some = Run("test --solution='" CLOCK_PATH "' --problem=1 --tests=-2");
  EXPECT_EQ(some.status, 0);
  EXPECT_NE(some.out.find("Tests runs: 2\nTests ok: 2\nBonus for all tests: Skipped\nPoints: 20\n"), std::string::npos)
      << some.out;

  Result wrong = Run("test --solution /bin/true --problem 1 --tests 3");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("Test 3 of 10: Presentation error  ["), std::string::npos) << wrong.out;
  Result missing = Run("test --solution '" + (tmp / "none").native() + "' --problem 1 --tests 4");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Test 4 of 10: Fail\n"), std::string::npos) << missing.out;
  EXPECT_EQ(Run("test --solution /bin/true --problem 1 --tests 0").status, 1);
}

// The real korvane in a process of its own, so that a solution may try to stop it.
TEST_F(Installed, StoppingTheTesterGainsNothing) {
  ASSERT_EQ(Run("add '" SAMPLE_PROBLEM "'").status, 0);
  const std::filesystem::path solution = tmp / "stopper.sh";
  test::WriteScript(solution, "#!/bin/sh\nkill -STOP $(awk '{print $4}' /proc/$PPID/stat)\nexec sleep 3\n");
  const std::string command = "KORVANE_SETTINGS='" + settings.native() + "' exec '" KORVANE_PATH
                              "' test --solution '" + solution.native() + "' --problem 1 --tests 1 > '" +
                              (tmp / "out").native() + "' 2>&1";
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  bool stopped = false;
  // Returns when korvane ends, or at once when it is stopped.
  while (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
    stopped = true;
    kill(pid, SIGCONT);
  }
  EXPECT_FALSE(stopped);
  EXPECT_NE(ReadFile(tmp / "out").find("Test 1 of 10: Time limit exceeded"), std::string::npos) << ReadFile(tmp / "out");
}

TEST_F(Installed, TestRefusesBadRequests) {
  ASSERT_EQ(Run("add '" SAMPLE_PROBLEM "'").status, 0);
  for (const char* args : {"test", "test --problem 1", "test --solution x", "test --solution x --problem one",
                           "test --solution x --problem 1 --bogus 2", "test --solution x --problem 5"})
    EXPECT_EQ(Run(args).status, 2) << args;
  std::filesystem::remove(root / "Problems/0001/Problem.xml");
  Result unloadable = Run("test --solution /bin/true --problem 1");
  EXPECT_EQ(unloadable.status, 2);
  EXPECT_NE(unloadable.err.find("Error: cannot load problem\n"), std::string::npos);
  EXPECT_NE(unloadable.out.find("Total tests: 0"), std::string::npos);
}

}  // namespace
}  // namespace korvane
