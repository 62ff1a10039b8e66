#include "base/Boundary.h"

#include "base/SetupPaths.h"
#include "base/Codec.h"

namespace korvane {

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    uint8_t low = 0, high = 0;
    Cp1251Codec.Decode(&byte, &low, &high);
    if (low == 0 && high == 0 && byte != 0) low = '?';
    char buffer[3];
    int n = Utf8Codec.Encode(high, low, buffer, sizeof buffer);
    out.append(buffer, size_t(n));
  }
  return out;
}

Text Utf8ToCp1251(std::string_view text) { return Utf8To1251Dup(std::string(text).c_str()); }

std::filesystem::path NameToPath(const Text& name) { return Cp1251ToUtf8(name); }

Text PathToText(const std::filesystem::path& path) { return Utf8ToCp1251(path.native()); }

std::filesystem::path JoinName(const std::filesystem::path& dir, const Text& name) {
  return Join(dir, Cp1251ToUtf8(name));
}

}  // namespace korvane
