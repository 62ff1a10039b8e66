#pragma once
// The checker's verdict as it wrote it into result.xml.

#include <cstdint>
#include <filesystem>

#include "base/Ui.h"
#include "testing/RunRecord.h"

namespace korvane {

// Reads file into result's verdict and comment; an accepted test earns points. Returns
// kResultOk, kResultFailed when the file is missing or broken (a broken one is shown
// through ui), or kResultNoParser.
int ReadCheckerResult(const std::filesystem::path& file, TestResult& result, int32_t points, Ui& ui);

}  // namespace korvane
