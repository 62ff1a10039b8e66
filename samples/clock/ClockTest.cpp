// clock and the token checker, run as real processes in temporary directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/Support.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Exit {
  int status;
  std::string err;
};

Exit Start(const std::string& program, const std::filesystem::path& dir, const std::string& args = "") {
  std::string command = "cd '" + dir.native() + "' && '" + program + "' " + args + " 2>stderr.log";
  int status = std::system(command.c_str());
  return {WEXITSTATUS(status), ReadFile(dir / "stderr.log")};
}

TEST(Clock, EdgeCases) {
  struct Case {
    std::optional<std::string> input;  // none: no input.txt
    int status;
    std::optional<std::string> output;  // none: no output.txt
  } cases[] = {
      {"24 60 60 200", 0, "0 3 20"},
      {"24 60 60 3700", 0, "0 1 56"},
      {"2 3 4 25", 0, "0 0 1"},
      {"2 3 4 23", 0, "1 2 3"},
      {"0 60 60 10", 200, ""},
      {"24 60 60", 0, "0 0 0"},
      {"24 60", 200, ""},
      {"24 sixty 60 10", 106, ""},
      {"24\n60\n\n60\n200\n", 0, "0 3 20"},
      {"$18 x3C 0X3c -0 more", 0, "0 0 0"},
      {"300 2 2 255", 0, "19 1 1"},
      {"-1 1 1 7", 0, "7 0 0"},
      {"2147483647 1 1 1", 0, "1 0 0"},
      {"2147483648 1 1 1", 106, ""},
      {"-2147483648 1 1 1", 200, ""},
      {"1 1 1 0x", 106, ""},
      {"1 1 1 $g", 106, ""},
      {"1 1 1 1-", 106, ""},
      {std::string("\0\x01 5 5 5 30", 12), 0, "1 1 0"},
      {std::nullopt, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.input) WriteFile(dir / "input.txt", *c.input);
    Exit run = Start(CLOCK_PATH, dir.path());
    std::string name = c.input ? *c.input : "(no input)";
    EXPECT_EQ(run.status, c.status) << name;
    EXPECT_EQ(std::filesystem::exists(dir / "output.txt"), c.output.has_value()) << name;
    if (c.output) {
      EXPECT_EQ(ReadFile(dir / "output.txt"), *c.output) << name;
    }
    if (c.status == 0) {
      EXPECT_EQ(run.err, "") << name;
    } else {
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "Runtime error %3d at ", c.status);
      EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << name << ": " << run.err;
      EXPECT_EQ(run.err.size(), std::string(prefix).size() + 9) << run.err;
    }
  }
}

TEST(Clock, OutputThatCannotBeCreatedGivesTheSystemsError) {
  TempDir dir;
  WriteFile(dir / "input.txt", "24 60 60 200");
  std::filesystem::create_directory(dir / "output.txt");
  Exit run = Start(CLOCK_PATH, dir.path());
  EXPECT_EQ(run.status, EISDIR);
  EXPECT_EQ(run.err.rfind("Runtime error  21 at ", 0), 0u) << run.err;
}

TEST(Clock, AFolderForAnInputIsAnInputThatCannotBeRead) {
  TempDir dir;
  std::filesystem::create_directory(dir / "input.txt");
  Exit run = Start(CLOCK_PATH, dir.path());
  EXPECT_EQ(run.status, EISDIR);
  EXPECT_FALSE(std::filesystem::exists(dir / "output.txt"));
}

TEST(Checker, ThreeOutcomes) {
  struct Case {
    std::optional<std::string> output;
    std::string result;
  } cases[] = {
      {"0  3\n20\n", "<result outcome=\"accepted\">3 tokens</result>"},
      {"0 3 21", "<result outcome=\"wrong-answer\">token 3: expected '20', found '21'</result>"},
      {"0 3", "<result outcome=\"wrong-answer\">token 3: expected '20', found the end of the output</result>"},
      {"0 3 20 <x&\"y\">", "<result outcome=\"wrong-answer\">token 4: extra '&lt;x&amp;&quot;y&quot;&gt;' after the answer</result>"},
      {"0 3 \xC0\x01", "<result outcome=\"wrong-answer\">token 3: expected '20', found '\\xC0\\x01'</result>"},
      {std::nullopt, "<result outcome=\"presentation-error\">Cannot read the output file</result>"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "input.txt", "24 60 60 200");
    WriteFile(dir / "_Answer.txt", "0 3 20\n");
    if (c.output) WriteFile(dir / "output.txt", *c.output);
    Exit run = Start(CHECKER_PATH, dir.path(), "input.txt output.txt _Answer.txt result.xml -xml");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir / "result.xml"),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + c.result + "\n");
  }
}

}  // namespace
}  // namespace korvane
