#include "base/FileCopy.h"

#include "base/SafeFile.h"

namespace korvane {

bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool executable,
                   std::error_code* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Removing the target first must never remove the source itself.
  if (fs::equivalent(from, to, ec)) return true;
  if (!fs::is_directory(fs::symlink_status(to, ec))) fs::remove(to, ec);
  ec.clear();
  if (fs::is_directory(fs::symlink_status(to, ec)) || !CopyRegularFile(from, to, 0, ec, true)) {
    if (error) *error = ec ? ec : std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  fs::perms wanted = fs::perms::owner_read | fs::perms::owner_write;
  if (executable) wanted |= fs::perms::owner_exec;
  fs::permissions(to, wanted, fs::perm_options::add, ec);
  return true;
}

}  // namespace korvane
