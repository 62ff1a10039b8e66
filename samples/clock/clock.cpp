// clock: the sample solution. Reads A B C D from input.txt (hours in a day, minutes
// in an hour, seconds in a minute, a time in seconds) and writes the clock's reading
// "H M S" to output.txt. A failure ends the program with its error number as the
// exit code, reported as "Runtime error NNN at XXXXXXXX" on standard error.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kInvalidNumber = 106;
constexpr int kDivisionByZero = 200;

[[noreturn]] void RuntimeError(int code, const void* where) {
  std::fprintf(stderr, "Runtime error %3d at %08X\n", code, unsigned(uintptr_t(where) & 0xFFFFFFFFu));
  std::exit(code);
}

bool IsSpace(int c) { return c >= 0 && c <= 32; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// An optional sign, then decimal digits, or hexadecimal ones after "$", "x" or "0x";
// the value must fit in a signed 32-bit integer.
bool ParseNumber(const std::string& token, int32_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  if (i < token.size() && (token[i] == '$' || token[i] == 'x' || token[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == token.size()) return false;
  int64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    int digit = DigitValue(token[i]);
    if (digit >= base) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > (int64_t(1) << 31)) return false;
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT32_MAX) return false;
  *value = int32_t(signed_value);
  return true;
}

// Reads one number; at the end of the file it reads 0. A malformed one sets *bad.
uint8_t ReadNumber(std::FILE* in, bool* bad) {
  int c = std::fgetc(in);
  while (c != EOF && IsSpace(c)) c = std::fgetc(in);
  if (c == EOF) return 0;
  std::string token;
  while (c != EOF && !IsSpace(c)) {
    token += char(c);
    c = std::fgetc(in);
  }
  int32_t value = 0;
  if (!ParseNumber(token, &value)) *bad = true;
  return uint8_t(uint32_t(value) & 0xFF);
}

}  // namespace

int main() {
  std::FILE* in = std::fopen("input.txt", "rb");
  if (!in) RuntimeError(errno, reinterpret_cast<const void*>(&main));
  // fopen opens a folder on Linux, and reading it fails: an input that cannot be read.
  struct stat st;
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) RuntimeError(EISDIR, reinterpret_cast<const void*>(&main));
  std::FILE* out = std::fopen("output.txt", "wb");
  if (!out) RuntimeError(errno, reinterpret_cast<const void*>(&main));
  bool bad = false;
  uint32_t a = ReadNumber(in, &bad);
  uint32_t b = ReadNumber(in, &bad);
  uint32_t c = ReadNumber(in, &bad);
  uint32_t d = ReadNumber(in, &bad);
  if (bad) RuntimeError(kInvalidNumber, reinterpret_cast<const void*>(&ReadNumber));
  std::fclose(in);
  uint32_t day = a * b * c;
  if (day == 0) RuntimeError(kDivisionByZero, reinterpret_cast<const void*>(&main));
  uint32_t t = d % day;
  uint32_t h = t / (b * c), rest = t % (b * c);
  std::fprintf(out, "%u %u %u", h, rest / c, rest % c);
  std::fclose(out);
  return 0;
}
