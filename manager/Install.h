#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace korvane {

// `korvane init DIR`: makes the installation's folders (keeping what is there) and
// writes the settings file anew. Returns 0, or 2 after telling `err` what failed.
int InitInstallation(const std::filesystem::path& dir, std::ostream& err);

// Where `korvane init` without a folder makes the installation: $XDG_DATA_HOME/korvane,
// else ~/.local/share/korvane.
std::filesystem::path DefaultInstallDir();

// The sample problem that comes with this program: installed beside it in
// ../share/korvane/samples/clock/problem/, or in the build tree's samples/clock/problem/.
std::optional<std::filesystem::path> FindSampleProblem();

// `korvane init` without a folder: the installation in DefaultInstallDir(), with the
// sample problem added once. 0, or 2 after telling err.
int InitDefaultInstallation(std::ostream& err);

}  // namespace korvane
