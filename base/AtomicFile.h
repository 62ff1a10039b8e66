#pragma once

#include <filesystem>
#include <string>

namespace korvane {

// Writes bytes beside file and renames them into place, so a failed write (a full
// disk, a folder that is not writable) leaves an existing file as it was.
// Returns false on any failure.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace korvane
