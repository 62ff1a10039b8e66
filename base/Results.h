#pragma once
// Result codes of the operations on records, the base and the checker's file.

namespace korvane {

inline constexpr int kResultOk = 0;
inline constexpr int kResultFailed = 1;    // cannot open, not well formed, wrong count, cannot copy
inline constexpr int kResultNoParser = 2;  // no XML parser could be created

}  // namespace korvane
