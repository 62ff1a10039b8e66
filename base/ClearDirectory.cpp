#include "base/ClearDirectory.h"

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

}  // namespace korvane
