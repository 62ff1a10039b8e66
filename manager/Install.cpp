#include "manager/Install.h"

#include <cstdlib>
#include <fstream>

#include "base/AtomicFile.h"
#include "base/QuietUi.h"
#include "base/Settings.h"
#include "base/SetupPaths.h"
#include "manager/ProblemCommands.h"
#include "problem/ProblemBase.h"
#include "base/Results.h"
#include "base/TerminalUi.h"

namespace korvane {

namespace {

constexpr const char* kSampleGid = "korvane-sample-clock";

bool MakeFolder(const std::filesystem::path& folder, std::ostream& err) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    err << "Cannot create folder " << folder.string() << ": "
        << (ec ? ec.message() : "not a directory") << "\n";
    return false;
  }
  return true;
}

}  // namespace

int InitInstallation(const std::filesystem::path& dir, std::ostream& err) {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::absolute(dir, ec).lexically_normal();
  if (ec) {
    err << "Cannot resolve " << dir.string() << ": " << ec.message() << "\n";
    return 2;
  }
  std::string text = root.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  root = text;
  for (const char* sub : {"Problems", "WorkDir/Testing", "WorkDir/Report"})
    if (!MakeFolder(root / sub, err)) return 2;

  // A fresh installation starts with an empty base, not with an error; one that has a
  // base keeps it as it is.
  SetupPaths paths(text);
  if (!std::filesystem::exists(std::filesystem::symlink_status(paths.ProblemBaseFile, ec))) {
    QuietUi quiet(false);
    if (!WriteFileAtomically(paths.ProblemBaseFile, ProblemBase(paths, quiet).SaveText())) {
      err << "Cannot write " << paths.ProblemBaseFile.string() << "\n";
      return 2;
    }
  }
  std::filesystem::path settings = SettingsFileToWrite();
  if (settings.has_parent_path() && !MakeFolder(settings.parent_path(), err)) return 2;
  // Every other line of the file (the desktop's histories, the limits) stays.
  if (!WriteSetting(settings, "Install_dir", text)) {
    err << "Cannot write the settings file " << settings.string() << "\n";
    return 2;
  }
  return 0;
}

std::filesystem::path DefaultInstallDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return std::filesystem::path(data) / "korvane";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".local/share/korvane";
}

std::optional<std::filesystem::path> FindSampleProblem() {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  for (const auto& candidate : {dir / "../share/korvane/samples/clock/problem/Problem.xml",
                                dir / "samples/clock/problem/Problem.xml"})
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.lexically_normal();
  return std::nullopt;
}

int InitDefaultInstallation(std::ostream& err) {
  const std::filesystem::path dir = DefaultInstallDir();
  if (int status = InitInstallation(dir, err)) return status;
  auto sample = FindSampleProblem();
  if (!sample) return 0;
  SetupPaths paths(dir.lexically_normal().native());
  TerminalUi ui(err);
  ProblemBase base(paths, ui);
  base.Load();
  for (const ProblemBaseEntry* e = base.Entries.get(); e; e = e->Next.get())
    if (e->GId == kSampleGid) return 0;  // added before
  return AddProblemFromFile(base, *sample, ui) == kResultOk ? 0 : 2;
}

}  // namespace korvane
