#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {

std::unique_ptr<FileLock> FileLock::Take(const std::filesystem::path& path, bool wait) {
  std::error_code ec;
  const bool folder = std::filesystem::is_directory(path, ec);
  int fd = folder ? open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                  : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { close(fd_); }

}  // namespace korvane
