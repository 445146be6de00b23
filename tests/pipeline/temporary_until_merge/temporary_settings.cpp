// TEMPORARY stand-in, deleted once the real settings are merged.
#include "persistence/settings.h"

#include <fstream>

namespace klv {

bool autoEnabled = true;
bool spellEnabled = true;
std::string layoutLang = "ru";
std::string uiLang;
WordSet exceptions;
std::string exePath;

std::string directoryOf(std::string_view path) {
    // Either slash counts: "D:\Tools\a.exe" gives "D:\Tools". A bare file name or an empty path
    // gives ".", so iniPath and excPath then point into the current directory.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? "." : std::string(path.substr(0, cut));
}
std::string joinPath(std::string_view directory, std::string_view name) {
    return std::string(directory) + "/" + std::string(name);
}
std::string iniPath() { return joinPath(directoryOf(exePath), "klavorant.ini"); }
std::string excPath() { return joinPath(directoryOf(exePath), "isklyucheniya.txt"); }
void loadSettings() {}
void saveSettings() {}
void saveException(std::string_view word) {
    // Binary mode keeps "\r\n" as written, where text mode on Windows would add a second "\r"; app
    // puts the word after the earlier ones.
    std::ofstream out(excPath(), std::ios::binary | std::ios::app);
    out << word << "\r\n";
}

} // namespace klv
