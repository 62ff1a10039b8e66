#include "base/FileCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/SafeFile.h"
#include "tests/Support.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// What may stand at the target before a copy, and what each copy makes of it.
TEST(FileCopy, WhateverStandsAtTheTargetIsReplacedNeverWrittenThrough) {
  TempDir tmp;
  const std::string big(200 * 1024 + 7, 'x');  // more than one buffer's worth
  WriteFile(tmp / "from", big);
  WriteFile(tmp / "elsewhere", "keep");
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& to, const fs::path& tmp);
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}},
      {"a file", [](const fs::path& to, const fs::path&) { WriteFile(to, "old and longer than nothing"); }},
      {"a link", [](const fs::path& to, const fs::path& tmp) { fs::create_symlink(tmp / "elsewhere", to); }},
      {"a dangling link", [](const fs::path& to, const fs::path& tmp) { fs::create_symlink(tmp / "none", to); }},
      {"a link to the source", [](const fs::path& to, const fs::path& tmp) { fs::create_symlink(tmp / "from", to); }},
      {"a hard link", [](const fs::path& to, const fs::path& tmp) { fs::create_hard_link(tmp / "elsewhere", to); }},
  };
  for (const Case& c : cases) {
    for (bool replacing : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (replacing ? ", CopyReplacing" : ", CopyRegularFile"));
      const fs::path to = tmp / "to";
      fs::remove(to);
      c.prepare(to, tmp.path());
      std::error_code ec;
      ASSERT_TRUE(replacing ? CopyReplacing(tmp / "from", to, false, &ec) : CopyRegularFile(tmp / "from", to, 0, ec))
          << ec.message();
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(to)));
      EXPECT_EQ(ReadFile(to), big);
      EXPECT_EQ(ReadFile(tmp / "from"), big);
      EXPECT_EQ(ReadFile(tmp / "elsewhere"), "keep");
    }
  }
}

TEST(FileCopy, FoldersLinksAndTheSourceItself) {
  TempDir tmp;
  WriteFile(tmp / "from", "source");
  fs::create_symlink(tmp / "from", tmp / "link");
  std::error_code ec;

  // A copy onto its own source leaves it whole.
  EXPECT_TRUE(CopyReplacing(tmp / "from", tmp / "from", false, &ec));
  EXPECT_TRUE(CopyReplacing(tmp / "link", tmp / "from", false, &ec));
  EXPECT_EQ(ReadFile(tmp / "from"), "source");

  // A folder at the target: kept by CopyReplacing, replaced by CopyRegularFile.
  fs::create_directories(tmp / "folder/inside");
  EXPECT_FALSE(CopyReplacing(tmp / "from", tmp / "folder", false, &ec));
  EXPECT_EQ(ec, std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory(tmp / "folder/inside"));
  EXPECT_TRUE(CopyRegularFile(tmp / "from", tmp / "folder", 0, ec));
  EXPECT_EQ(ReadFile(tmp / "folder"), "source");

  // A link as the source: followed only by CopyReplacing.
  EXPECT_FALSE(CopyRegularFile(tmp / "link", tmp / "copy", 0, ec));
  EXPECT_FALSE(fs::exists(tmp / "copy"));
  EXPECT_TRUE(CopyReplacing(tmp / "link", tmp / "copy", false, &ec));
  EXPECT_EQ(ReadFile(tmp / "copy"), "source");

  // A source that is not there leaves the target as it was.
  EXPECT_FALSE(CopyReplacing(tmp / "missing", tmp / "copy", false, &ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_EQ(ReadFile(tmp / "copy"), "source");
}

TEST(FileCopy, BoundAndPermissions) {
  TempDir tmp;
  WriteFile(tmp / "from", "0123456789");
  fs::permissions(tmp / "from", fs::perms::owner_read);
  std::error_code ec;
  ASSERT_TRUE(CopyRegularFile(tmp / "from", tmp / "bounded", 4, ec));
  EXPECT_EQ(ReadFile(tmp / "bounded"), "0123");

  ASSERT_TRUE(CopyReplacing(tmp / "from", tmp / "program", true, &ec));
  struct stat st;
  ASSERT_EQ(stat((tmp / "program").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0700, 0700u);
  ASSERT_TRUE(CopyReplacing(tmp / "from", tmp / "plain", false, &ec));
  ASSERT_EQ(stat((tmp / "plain").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0700, 0600u);
}

}  // namespace
}  // namespace korvane
