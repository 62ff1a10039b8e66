#pragma once
// Where Windows-1251 texts meet the system's own UTF-8 bytes. Each crossing lives
// here, built on the codec table, so every caller converts the same way.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace korvane {

// Windows-1251 to UTF-8, for the terminal and for paths; a byte that stands for
// no character becomes "?".
std::string Cp1251ToUtf8(std::string_view text);

// UTF-8 to Windows-1251; a character Windows-1251 lacks becomes "?".
Text Utf8ToCp1251(std::string_view text);

// A record's file name as a path of the system.
std::filesystem::path NameToPath(const Text& name);

// A path of the system as a record's text.
Text PathToText(const std::filesystem::path& path);

// dir (ending with "/") followed by a record's file name.
std::filesystem::path JoinName(const std::filesystem::path& dir, const Text& name);

}  // namespace korvane
