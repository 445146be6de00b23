// The settings variables, the exceptions set and their two files beside the
// executable.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "lang/line_reading.h"
#include "lang/switch_decision.h"

namespace klv {

// Process-wide settings (changed after start-up only under stateMu).
extern bool autoEnabled;
extern bool spellEnabled;
extern std::string layoutLang;
extern std::string uiLang;
extern WordSet exceptions;
// Full path of the running executable (UTF-8), set first thing at start-up.
extern std::string exePath;

// Windows path rules on plain strings: "\" and "/" both separate, a volume
// such as "C:" stays; "." for a path without a directory.
std::string directoryOf(std::string_view path);
std::string joinPath(std::string_view directory, std::string_view name);

// Both files are read as lines separated by LF, a CR before the LF dropped;
// the last line counts without a LF. The first line longer than maxLineBytes
// (CR included) or a read error ends the file: what came before stays.
// False when the file cannot be opened.
bool readLines(const std::string& path, const std::function<void(std::string_view)>& onLine);

std::string iniPath();
std::string excPath();
void loadSettings();
void saveSettings();
void saveException(std::string_view word);

}  // namespace klv
