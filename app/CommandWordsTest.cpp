// The command words, run as the real korvane program against installations in temp dirs.
#include <gtest/gtest.h>

#include <cstdio>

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

Result Korvane(const std::string& args, const std::filesystem::path& settings) {
  TempDir io;
  std::string command = "KORVANE_SETTINGS='" + settings.native() + "' '" KORVANE_PATH "' " + args +
                        " >'" + (io / "out").native() + "' 2>'" + (io / "err").native() + "'";
  int status = std::system(command.c_str());
  return {WEXITSTATUS(status), ReadFile(io / "out"), ReadFile(io / "err")};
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

}  // namespace
}  // namespace korvane
