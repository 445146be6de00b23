// The settings variables, the exceptions set and their two files (beside the
// executable on Windows). Pure file formats: no OS service beyond the C files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "lang/line_reading.h"
#include "lang/switch_decision.h"

namespace klv {

// The settings variables and the learned words. A fresh record holds the
// defaults of a program without its files.
struct Settings {
    // What the typing of words reads at every key.
    bool autoEnabled = true;
    bool spellEnabled = true;
    std::string layoutLang = "ru";  // the second language: "ru" or "uk"
    WordSet exceptions;

    // What only start-up, the window and the saving of the file read.
    // Whether the settings file named the second language; without it the
    // start chooses one from the installed layouts.
    bool layoutLangGiven = false;
    std::string uiLang;  // empty: not chosen yet
    // The hooks are removed while a full-screen program is in front.
    bool fullScreenPause = true;
    // The settings file was there at start but could not be read (no access,
    // locked): saves leave it alone, for the variables do not hold what it
    // holds. Changes then last for this run.
    bool iniUnreadable = false;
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
// False when the file cannot be opened or a read fails.
bool readLines(const std::string& path, const std::function<void(std::string_view)>& onLine);

// The files at paths of the caller's choosing (the program keeps them beside
// itself, the input method addon in the user's configuration directory). Read:
// false when the file cannot be opened. Write: false when it cannot be opened
// or the write falls short.
bool readSettingsFile(Settings& settings, const std::string& path);
bool readExceptionsFile(Settings& settings, const std::string& path);
bool writeSettingsFile(const Settings& settings, const std::string& path);
// The four lines a save writes, each ending in CR LF.
std::string settingsText(const Settings& settings);
bool appendExceptionFile(const std::string& path, std::string_view word);

std::string iniPath(const Settings& settings);
std::string excPath(const Settings& settings);
void loadSettings(Settings& settings);
// Written beside the file and put in its place in one step (file_replacing.cpp):
// a crash or a full disk half way leaves the old settings, never an empty file.
void saveSettings(const Settings& settings);
void saveException(const Settings& settings, std::string_view word);

}  // namespace klv
