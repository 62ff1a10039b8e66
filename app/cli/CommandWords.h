#pragma once

#include <ostream>

namespace korvane {

// Exit statuses of the command words.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;      // a test not accepted, a problem not added or removed
inline constexpr int kExitBadRequest = 2;  // bad arguments, no setup, no such problem

// korvane WORD ...: the engine without a window.
int RunCommandWord(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace korvane
