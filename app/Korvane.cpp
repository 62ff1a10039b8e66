#include "app/Korvane.h"

#include <QMessageBox>

#include "app/SetupPaths.h"

namespace korvane {

Korvane::Korvane(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("Korvane");
}

int RunDesktop(int argc, char** argv) {
  Korvane app(argc, argv);
  auto installDir = ReadInstallDir(SettingsFileToRead());
  if (!installDir) {
    QMessageBox::information(nullptr, "Korvane", kSetupFailedMessage);
    return 0;
  }
  SetupPaths paths(*installDir);
  return 0;
}

}  // namespace korvane
