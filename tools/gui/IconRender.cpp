// Renders the program's icon into the hicolor theme's PNG sizes for installing:
//   korvane_icons OUTDIR  (OUTDIR/hicolor/NxN/apps/korvane.png)
#include <QGuiApplication>
#include <filesystem>

#include "app/gui/AppIcon.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = argc > 1 ? argv[1] : "icons";
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const auto dir = out / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    if (!korvane::AppIconPixmap(size).save(QString::fromStdString((dir / "korvane.png").native()))) return 1;
  }
  return 0;
}
