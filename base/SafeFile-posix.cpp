#include "base/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvane {

namespace {

// Opens file for reading only when it is a regular file; -1 otherwise (errno set).
int OpenRegular(const std::filesystem::path& file, struct stat* st, bool followLinks = false) {
  int fd = open(file.c_str(), O_RDONLY | (followLinks ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool IsRegularFile(const std::filesystem::path& file) {
  struct stat st;
  return lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

SafeRead ReadRegularFile(const std::filesystem::path& file, int64_t maxBytes, std::string& bytes,
                         bool followLinks) {
  bytes.clear();
  struct stat st;
  int fd = OpenRegular(file, &st, followLinks);
  if (fd < 0) return errno == ENOENT ? SafeRead::Missing : errno == ELOOP || errno == EINVAL ? SafeRead::NotRegular : SafeRead::Failed;
  char buffer[65536];
  SafeRead result = SafeRead::Ok;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = SafeRead::Failed;
    if (n <= 0) break;
    if (int64_t(bytes.size()) + n > maxBytes) {
      result = SafeRead::TooLarge;
      break;
    }
    bytes.append(buffer, size_t(n));
  }
  close(fd);
  return result;
}

bool CopyRegularFile(const std::filesystem::path& from, const std::filesystem::path& to, int64_t maxBytes,
                     std::error_code& error, bool followLinks) {
  error.clear();
  struct stat st;
  int in = OpenRegular(from, &st, followLinks);
  if (in < 0) {
    error = std::error_code(errno, std::generic_category());
    return false;
  }
  std::error_code ec;
  std::filesystem::remove_all(to, ec);
  // The source's permission bits (less the umask), as a copy keeps them.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (st.st_mode & 0777) | 0600);
  bool ok = out >= 0;
  int64_t copied = 0;
  char buffer[65536];
  errno = 0;
  while (ok) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (maxBytes > 0 && copied + n > maxBytes) n = ssize_t(maxBytes - copied);
    ok = WriteAll(out, buffer, size_t(n));
    copied += n;
    if (maxBytes > 0 && copied >= maxBytes) break;
  }
  const int failure = errno;
  if (out >= 0 && close(out) != 0 && ok) ok = false;
  if (!ok) {
    error = std::error_code(failure ? failure : EIO, std::generic_category());
    unlink(to.c_str());  // a half-written copy must not pass for the file
  }
  close(in);
  return ok;
}

}  // namespace korvane
