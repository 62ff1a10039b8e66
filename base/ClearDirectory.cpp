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
    if (fs::remove_all(entry, removeError) != static_cast<std::uintmax_t>(-1) && !removeError) continue;
    // A folder its owner made unreadable is made readable, top down, so that it goes too.
    const auto opened = fs::perm_options::add | fs::perm_options::nofollow;
    fs::permissions(entry, fs::perms::owner_all, opened, removeError);
    removeError.clear();
    for (auto it = fs::recursive_directory_iterator(entry, fs::directory_options::skip_permission_denied, removeError);
         !removeError && it != fs::recursive_directory_iterator(); it.increment(removeError))
      if (it->is_directory(removeError)) fs::permissions(it->path(), fs::perms::owner_all, opened, removeError);
    fs::remove_all(entry, removeError);
  }
}

}  // namespace korvane
