#include "testing/CheckerResult.h"

#include "base/Boundary.h"
#include "base/Results.h"
#include "base/SafeFile.h"
#include "problem/XmlFile.h"

namespace korvane {

namespace {

constexpr int64_t kMaxResultBytes = 1 << 20;

// The parse's own state: the comment is all character data inside "result", joined.
struct ResultParse {
  TestResult* result = nullptr;
  int insideResult = 0;
  std::string comment;  // UTF-8 as the parser gives it
};

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void XMLCALL OnResultElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
  if (!EqualsIgnoringCase(name, "result")) return;
  auto* parse = static_cast<ResultParse*>(userData);
  ++parse->insideResult;
  for (int i = 0; attributes[i]; i += 2)
    if (EqualsIgnoringCase(attributes[i], "outcome")) AssignAttribute(attributes[i + 1], parse->result->Verdict);
}

void XMLCALL OnResultEnd(void* userData, const XML_Char* name) {
  auto* parse = static_cast<ResultParse*>(userData);
  if (EqualsIgnoringCase(name, "result") && parse->insideResult > 0) --parse->insideResult;
}
void XMLCALL OnResultText(void* userData, const XML_Char* text, int length) {
  auto* parse = static_cast<ResultParse*>(userData);
  if (parse->insideResult > 0) parse->comment.append(text, size_t(length));
}

}  // namespace

int ReadCheckerResult(const std::filesystem::path& file, TestResult& r, int32_t points, Ui& ui) {
  // Only a regular file of at most 1 MiB: a link to /dev/zero or a FIFO must not hold the tester.
  std::string bytes;
  if (ReadRegularFile(file, kMaxResultBytes, bytes) != SafeRead::Ok) return kResultFailed;
  CFile in(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!in && !bytes.empty()) return kResultFailed;
  if (!in) in.reset(std::fopen("/dev/null", "rb"));
  XmlParser parser = CreateXmlParser();
  if (!parser) {
    ui.Message(kNoParserMessage);
    return kResultNoParser;
  }
  ResultParse parse;
  parse.result = &r;
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), OnResultElement, OnResultEnd);
  XML_SetCharacterDataHandler(parser.get(), OnResultText);
  Text error;
  if (!FeedXmlFile(in.get(), parser.get(), &error)) {
    ui.Message(error);
    return kResultFailed;
  }
  AssignAttribute(Trimmed(parse.comment).c_str(), r.Comment);
  r.Outcome = kUnknown;
  for (int i = 0; i < int(OutcomeNames.size()); ++i)
    if (EqualsIgnoringCase(OutcomeNames[i], r.Verdict)) r.Outcome = i;
  if (r.Outcome == kAccepted) {
    r.Points = points;
    r.Verdict = "Ok";
  }
  return kResultOk;
}

}  // namespace korvane
