// A general token checker: compares the solution's output with the answer token by
// token (tokens are separated by white space) and writes the verdict file.
//
//   checker INPUT OUTPUT ANSWER RESULT [-xml]
//
// RESULT gets one "result" element: "accepted", "wrong-answer" (naming the first
// differing token and its position) or "presentation-error" (the output is missing or
// unreadable); the exit status is 0 whenever RESULT was written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadTokens(const char* file, std::vector<std::string>* tokens) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string token;
  while (in >> token) tokens->push_back(token);
  return !in.bad();
}

// A token as it goes into the comment: quoted, cut when long, and only printable
// ASCII bytes, so the file's encoding declaration always matches its bytes.
std::string Shown(const std::string& token) {
  std::string out = "'";
  for (size_t i = 0; i < token.size() && i < 40; ++i) {
    unsigned char c = static_cast<unsigned char>(token[i]);
    char hex[8];
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (token.size() > 40) out += "...";
  return out + "'";
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

int WriteResult(const char* file, const char* outcome, const std::string& comment) {
  std::FILE* out = std::fopen(file, "wb");
  if (!out) {
    std::fprintf(stderr, "checker: cannot write %s\n", file);
    return 3;
  }
  std::fprintf(out, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<result outcome=\"%s\">%s</result>\n",
               outcome, XmlText(comment).c_str());
  return std::fclose(out) == 0 ? 0 : 3;
}

std::string Position(size_t index) { return "token " + std::to_string(index + 1); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "Usage: checker INPUT OUTPUT ANSWER RESULT [-xml]\n");
    return 3;
  }
  const char* result = argv[4];
  std::vector<std::string> output, answer;
  if (!ReadTokens(argv[2], &output)) return WriteResult(result, "presentation-error", "Cannot read the output file");
  if (!ReadTokens(argv[3], &answer)) return WriteResult(result, "fail", "Cannot read the answer file");
  for (size_t i = 0; i < answer.size(); ++i) {
    if (i >= output.size())
      return WriteResult(result, "wrong-answer",
                         Position(i) + ": expected " + Shown(answer[i]) + ", found the end of the output");
    if (output[i] != answer[i])
      return WriteResult(result, "wrong-answer",
                         Position(i) + ": expected " + Shown(answer[i]) + ", found " + Shown(output[i]));
  }
  if (output.size() > answer.size())
    return WriteResult(result, "wrong-answer",
                       Position(answer.size()) + ": extra " + Shown(output[answer.size()]) + " after the answer");
  return WriteResult(result, "accepted", std::to_string(answer.size()) + " tokens");
}
