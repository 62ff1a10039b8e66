#include "base/ClearDirectory.h"

#include <vector>

namespace korvane {

void ClearDirectory(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    // symlink_status, so a link to a directory is removed like a file.
    if (fs::is_directory(it->symlink_status(statError))) continue;
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
}

void EmptyDirectory(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  std::vector<fs::path> entries;
  for (; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  for (const fs::path& entry : entries) {
    std::error_code removeError;
    // A folder its owner made unreadable is made readable first, so that it goes too.
    fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, removeError);
    fs::remove_all(entry, removeError);
  }
}

}  // namespace korvane
