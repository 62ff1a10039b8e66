#pragma once
// The problem.xml of a package in the layout that contest systems export: what Korvane
// takes of it. Paths are as the file names them, relative to the package's folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct PackageSource {
  std::string Path;  // "files/check.cpp"
  std::string Type;  // "cpp.g++17"
};

struct PolygonPackage {
  std::string Name;  // the English name, else the first, else the short name
  std::string InputFile, OutputFile;
  std::string TimeLimitMs, MemoryLimitBytes;
  std::string InputPattern, AnswerPattern;
  std::vector<std::string> TestPoints;  // one per test of the first testset; empty: none given
  PackageSource Checker;                // the checker's source
  PackageSource CheckerBinary;
  PackageSource MainSolution;
  std::vector<std::string> Statements;  // paths, in the order of the file
  std::vector<std::string> StatementTypes;
  std::vector<std::string> StatementLanguages;
};

// Reads problem.xml; nothing, with the reason in error, when it is not such a file.
std::optional<PolygonPackage> ReadPolygonPackage(const std::filesystem::path& file, std::string* error);

// A test's file name from a printf-style pattern: only %d and %0Nd are taken.
std::optional<std::string> ExpandPrintfPattern(const std::string& pattern, int test);

}  // namespace korvane
