#pragma once
// The screen's side of the text boundaries: Windows-1251 texts and the system's paths
// to and from QString, through the same codec table as everything else.

#include <QString>
#include <filesystem>

#include "base/Text.h"

namespace korvane {

QString ToQString(const Text& text);
// A character Windows-1251 lacks becomes "?".
Text FromQString(const QString& text);
QString PathToQString(const std::filesystem::path& path);
std::filesystem::path QStringToPath(const QString& text);

}  // namespace korvane
