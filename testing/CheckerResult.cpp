// Running the problem's checker and reading its verdict from result.xml.
#include <cstring>

#include "base/Boundary.h"
#include "base/Results.h"
#include "problem/XmlFile.h"
#include "testing/TestByTest.h"

namespace korvane {

TestByTest* ResultRun = nullptr;

namespace {

constexpr const char* kResultFile = "result.xml";
constexpr const char* kXmlMode = "-xml";
constexpr const char* kTestlibMode = "-appes";  // what testlib.h checkers take instead

// The parse's own state: the comment is all character data inside "result", joined.
struct ResultParse {
  int insideResult = 0;
  std::string comment;  // UTF-8 as the parser gives it
};

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

TestResult& CurrentResult() { return ResultRun->Results[ResultRun->CurrentTest]; }

}  // namespace

void XMLCALL OnResultElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
  if (!EqualsIgnoringCase(name, "result")) {
    return;
  }
  ++static_cast<ResultParse*>(userData)->insideResult;
  for (int i = 0; attributes[i]; i += 2)
    if (EqualsIgnoringCase(attributes[i], "outcome")) AssignAttribute(attributes[i + 1], CurrentResult().Verdict);
}

void XMLCALL OnResultEnd(void* userData, const XML_Char* name) {
  auto* parse = static_cast<ResultParse*>(userData);
  if (EqualsIgnoringCase(name, "result") && parse->insideResult > 0) --parse->insideResult;
}

void XMLCALL OnResultText(void* userData, const XML_Char* text, int length) {
  auto* parse = static_cast<ResultParse*>(userData);
  if (parse->insideResult > 0) parse->comment.append(text, size_t(length));
}

int TestByTest::ReadCheckerResult() {
  CFile in(std::fopen(Join(TestingDir, kResultFile).c_str(), "rb"));
  if (!in) return kResultFailed;
  ResultRun = this;
  XmlParser parser = CreateXmlParser();
  if (!parser) {
    ui_.Message(kNoParserMessage);
    return kResultNoParser;
  }
  ResultParse parse;
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), OnResultElement, OnResultEnd);
  XML_SetCharacterDataHandler(parser.get(), OnResultText);
  Text error;
  if (!FeedXmlFile(in.get(), parser.get(), &error)) {
    ui_.Message(error);
    return kResultFailed;
  }
  TestResult& r = Results[CurrentTest];
  AssignAttribute(Trimmed(parse.comment).c_str(), r.Comment);
  r.Outcome = kUnknown;
  for (int i = 0; i < int(OutcomeNames.size()); ++i)
    if (EqualsIgnoringCase(OutcomeNames[i], r.Verdict)) r.Outcome = i;
  if (r.Outcome == kAccepted) {
    r.Points = RunProblem->Tests[CurrentTest].Points;
    r.Verdict = "Ok";
  }
  return kResultOk;
}

void TestByTest::RunChecker() {
  const Problem& p = *RunProblem;
  Progress.SetStep("Run checker");
  CommandLine command{JoinName(p.Folder, p.CheckerExe),
                      {Cp1251ToUtf8(p.InputFile), Cp1251ToUtf8(p.OutputFile), "_Answer.txt", kResultFile, kXmlMode}};
  std::error_code ec;
  const CheckerFile checker{command.Program, std::filesystem::last_write_time(command.Program, ec)};
  if (testlibChecker_ == checker) {
    command.Arguments.back() = kTestlibMode;
    RunCheckerAsTestlib(command);
    return;
  }
  const int code = RunAndWait(command, TestingDir, ui_);
  if (code == RunCannotStart) {
    SetVerdict(kFail, "Fail", "Cannot run checker");
  } else if (code != 0) {
    // A testlib.h checker refuses "-xml" without writing a file: ask it its own way once.
    command.Arguments.back() = kTestlibMode;
    if (std::filesystem::exists(Join(TestingDir, kResultFile), ec) || !RunCheckerAsTestlib(command))
      SetVerdict(kFail, "Fail", "Error of checker work");
    else
      testlibChecker_ = checker;
  } else if (ReadCheckerResult() != kResultOk) {
    SetVerdict(kFail, "Fail", "Cannot parse result file");
  }
}

// Runs a checker in testlib's mode, where the exit status is itself a verdict and the
// file decides. Returns whether the file was read.
bool TestByTest::RunCheckerAsTestlib(const CommandLine& command) {
  RunStats stats;
  const int code = RunAndWait(command, TestingDir, ui_, &stats);
  if (code == RunCannotStart) {
    SetVerdict(kFail, "Fail", "Cannot run checker");
    return false;
  }
  if (!stats.Signaled && ReadCheckerResult() == kResultOk) return true;
  if (code == 0)
    SetVerdict(kFail, "Fail", "Cannot parse result file");
  else
    SetVerdict(kFail, "Fail", "Error of checker work");
  return false;
}

}  // namespace korvane
