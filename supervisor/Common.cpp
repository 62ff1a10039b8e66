#include "supervisor/Common.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

namespace kr {

RunConfig gRun;

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t CpuNsOf(const rusage& used) {
  return (int64_t(used.ru_utime.tv_sec) + used.ru_stime.tv_sec) * 1000000000 +
         (int64_t(used.ru_utime.tv_usec) + used.ru_stime.tv_usec) * 1000;
}

bool WriteTextAt(int dir, const char* file, const char* text) {
  int fd = openat(dir, file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const size_t length = strlen(text);
  ssize_t n = write(fd, text, length);
  const int saved = errno;
  close(fd);
  errno = saved;
  return n == ssize_t(length);
}

bool WriteText(const char* file, const char* text) { return WriteTextAt(AT_FDCWD, file, text); }

bool ReadTextAt(int dir, const char* file, char* buf, size_t size) {
  int fd = openat(dir, file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, buf, size - 1);
  close(fd);
  buf[n > 0 ? n : 0] = 0;
  return n >= 0;
}

bool ReadText(const char* file, char* buf, size_t size) { return ReadTextAt(AT_FDCWD, file, buf, size); }

long long KeyValue(const char* text, const char* key) {
  const size_t length = strlen(key);
  for (const char* line = text; line && *line;) {
    if (!strncmp(line, key, length) && (line[length] == ' ' || line[length] == ':' || line[length] == '\t'))
      return atoll(line + length + 1);
    line = strchr(line, '\n');
    if (line) ++line;
  }
  return -1;
}

void Concat(char* out, size_t size, const char* a, const char* b, const char* c) {
  size_t at = 0;
  for (const char* part : {a, b, c})
    for (; *part && at + 1 < size; ++part) out[at++] = *part;
  out[at] = 0;
}

void NumberText(char* out, size_t size, long long value) { snprintf(out, size, "%lld", value); }

bool IsInside(const char* path, const char* folder) {
  const size_t length = strlen(folder);
  if (length == 1 && folder[0] == '/') return path[0] == '/';
  return !strncmp(path, folder, length) && (path[length] == 0 || path[length] == '/');
}

void WaitFor(pid_t pid) {
  while (waitpid(pid, nullptr, __WALL) < 0 && errno == EINTR) {
  }
}

}  // namespace kr
