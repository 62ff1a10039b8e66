#include "problem/XmlFile.h"

#include <cstring>

#include "base/Codec.h"

namespace korvane {

XmlParser CreateXmlParser() {
  XmlParser parser(XML_ParserCreate(nullptr));
  if (parser) XML_SetUnknownEncodingHandler(parser.get(), UnknownEncodingHandler, nullptr);
  return parser;
}

bool FeedXmlFile(std::FILE* file, XML_Parser parser, Text* error) {
  char buffer[1024];
  bool finalSent = false;
  auto feed = [&](const char* piece, int length, bool final) {
    if (XML_Parse(parser, piece, length, final) != XML_STATUS_ERROR) return true;
    char text[64 + 256];
    std::snprintf(text, sizeof text, "parse error at line %d:%s\n",
                  int(XML_GetCurrentLineNumber(parser)), XML_ErrorString(XML_GetErrorCode(parser)));
    *error = text;
    return false;
  };
  while (!finalSent && std::fgets(buffer, sizeof buffer, file)) {
    finalSent = std::feof(file) != 0;
    if (!feed(buffer, int(std::strlen(buffer)), finalSent)) return false;
  }
  // The parser must always learn where the document ends.
  return finalSent || feed("", 0, true);
}

Text XmlEscape(const Text& text) {
  Text out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace korvane
