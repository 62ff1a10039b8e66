#include "base/ClearDirectory.h"

#include <gtest/gtest.h>

#include "tests/Support.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

TEST(ClearDirectory, RemovesFilesAndLinksKeepsSubdirectoriesAndTargets) {
  TempDir tmp;
  fs::path dir = tmp / "with blanks";
  fs::create_directories(dir / "sub");
  fs::create_directories(tmp / "outside");
  WriteFile(dir / "a.txt", "a");
  WriteFile(dir / ".hidden", "h");
  WriteFile(dir / "sub/keep.txt", "k");
  WriteFile(tmp / "outside/target.txt", "t");
  WriteFile(tmp / "neighbour.txt", "n");
  fs::create_symlink(tmp / "outside/target.txt", dir / "file-link");
  fs::create_directory_symlink(tmp / "outside", dir / "dir-link");

  ClearDirectory(fs::path(dir.native() + "/"));

  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  EXPECT_FALSE(fs::exists(dir / ".hidden"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "file-link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dir-link")));
  EXPECT_TRUE(fs::exists(dir / "sub/keep.txt"));
  EXPECT_TRUE(fs::exists(tmp / "outside/target.txt"));
  EXPECT_TRUE(fs::exists(tmp / "neighbour.txt"));
}

TEST(ClearDirectory, MissingDirectoryIsLeftAlone) {
  TempDir tmp;
  ClearDirectory(tmp / "nowhere/");
  EXPECT_FALSE(fs::exists(tmp / "nowhere"));
}

}  // namespace
}  // namespace korvane
