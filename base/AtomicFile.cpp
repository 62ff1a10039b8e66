#include "base/AtomicFile.h"

#include <cstdio>

namespace korvane {

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path temporary = file.native() + ".new";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  written = std::fflush(out) == 0 && written;
  written = std::fclose(out) == 0 && written;
  std::error_code ec;
  if (written) std::filesystem::rename(temporary, file, ec);
  if (!written || ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace korvane
