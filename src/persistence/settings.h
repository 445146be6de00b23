// The settings variables, the exceptions set and their two files beside the
// executable.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lang/line_reading.h"
#include "lang/switch_decision.h"
#include "persistence/program_rules.h"

namespace klv {

// The settings variables and the learned words. A fresh record holds the
// defaults of a program without its files.
struct Settings {
    bool autoEnabled = true;
    bool spellEnabled = true;
    std::string layoutLang = "ru";  // the second language: "ru" or "uk"
    std::string uiLang;             // empty: not chosen yet
    WordSet exceptions;
    // Full path of the running executable (UTF-8), set first thing at start-up:
    // both files live beside it.
    std::string exePath;
};

// Windows path rules on plain strings: "\" and "/" both separate, a volume
// such as "C:" stays; "." for a path without a directory.
std::string directoryOf(std::string_view path);
std::string joinPath(std::string_view directory, std::string_view name);

// Both files are read as lines separated by LF, a CR before the LF dropped;
// the last line counts without a LF. The first line longer than maxLineBytes
// (CR included) or a read error ends the file: what came before stays.
// False when the file cannot be opened.
bool readLines(const std::string& path, const std::function<void(std::string_view)>& onLine);

std::string iniPath(const Settings& settings);
std::string excPath(const Settings& settings);
void loadSettings(Settings& settings);
void saveSettings(const Settings& settings);
void saveException(const Settings& settings, std::string_view word);

// The rules per program, in their own file beside the other two.
std::string rulesPath(const Settings& settings);
// None when the file cannot be read (or is absent).
std::optional<ProgramRules> loadProgramRules(const std::string& path);
// Writes the default rules when no file is there. A file that is there is
// never touched: a rule the user deleted stays deleted.
void writeDefaultRules(const std::string& path);
// The whole text into a new file in the same folder, then that file put in
// the old one's place in one step; false when either step failed, and then
// the old file is as it was.
bool saveProgramRules(const std::string& path, const ProgramRules& rules);

}  // namespace klv
