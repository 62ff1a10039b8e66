#include "manager/Install.h"

#include <fstream>

#include "base/SetupPaths.h"

namespace korvane {

namespace {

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

  std::filesystem::path settings = SettingsFileToWrite();
  if (settings.has_parent_path() && !MakeFolder(settings.parent_path(), err)) return 2;
  std::ofstream out(settings, std::ios::binary | std::ios::trunc);
  out << "Install_dir=" << text << "\n";
  out.close();
  if (!out) {
    err << "Cannot write the settings file " << settings.string() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace korvane
