#pragma once

#include <filesystem>
#include <ostream>

namespace korvane {

// `korvane init DIR`: makes the installation's folders (keeping what is there) and
// writes the settings file anew. Returns 0, or 2 after telling `err` what failed.
int InitInstallation(const std::filesystem::path& dir, std::ostream& err);

}  // namespace korvane
