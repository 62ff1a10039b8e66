#pragma once

#include <filesystem>

namespace korvane {

// Copies from over to, replacing a file of that name (a link there is replaced, never
// written through), and makes the copy readable and writable for its owner, and
// executable too when asked. Returns false when nothing was copied, with the reason in
// error when one is given.
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                   bool executable = false, std::error_code* error = nullptr);

}  // namespace korvane
