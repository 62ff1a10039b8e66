#pragma once
// An exclusive lock between processes on a folder or a lock file (flock), held as long as
// the object lives and dropped by the kernel when the process dies.

#include <filesystem>
#include <memory>

namespace korvane {

class FileLock {
 public:
  // Locks path (a lock file is made when it does not exist). With wait, waits for the
  // holder (a caught signal ends the wait); without, returns null at once when another
  // process holds it. Null also when path cannot be opened.
  static std::unique_ptr<FileLock> Take(const std::filesystem::path& path, bool wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace korvane
