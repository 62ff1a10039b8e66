#include "base/AtomicFile.h"

#include "base/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvane {

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  // Through a link: the link's target is what gets updated, and the link stays.
  std::filesystem::path target = file;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
    target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
  }
  // A name of its own, so that two processes saving at once never share a temporary file.
  std::string temporary = target.native() + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat old;
  mode_t mode = 0644;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool written = fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (written) std::filesystem::rename(temporary, target, ec);
  if (!written || ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace korvane
