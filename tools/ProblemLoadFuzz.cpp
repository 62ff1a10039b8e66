// libFuzzer target for the Problem.xml reader: any bytes must give a result code,
// never a crash or a hang. Build and run with tools/fuzz.sh.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/QuietUi.h"
#include "problem/Problem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/korvane-fuzz-" + std::to_string(getpid()) + ".xml";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  korvane::QuietUi ui(false);
  korvane::Problem problem;
  int result = problem.Load(file, ui);
  if (result < 0 || result > 2) __builtin_trap();
  (void)problem.SaveText();
  return 0;
}
