#include "base/gui/QtText.h"

#include <QFile>

#include "base/Boundary.h"

namespace korvane {

QString ToQString(const Text& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

Text FromQString(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

QString PathToQString(const std::filesystem::path& path) { return QFile::decodeName(path.native().c_str()); }

std::filesystem::path QStringToPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace korvane
