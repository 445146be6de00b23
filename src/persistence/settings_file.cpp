// The settings and the learned words, each kept in a small text file
// beside the executable.
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "lang/unicode.h"
#include "persistence/file_handles.h"
#include "persistence/settings.h"

namespace klv {

namespace {

constexpr std::string_view iniName = "klavorant.ini";
constexpr std::string_view excName = "isklyucheniya.txt";

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The volume at the start of a path: "C:" or "\\server\share" (which also
// covers "\\?\C:"); empty when the path has none.
std::size_t volumeLength(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        char letter = path[0];
        if ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) return 2;
    }
    if (path.size() >= 5 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
        std::size_t server = 2;
        while (server < path.size() && !isSeparator(path[server])) ++server;
        if (server + 1 >= path.size() || isSeparator(path[server + 1])) return 0;
        std::size_t share = server + 1;
        while (share < path.size() && !isSeparator(path[share])) ++share;
        return share;
    }
    return 0;
}

std::string withBackslashes(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// Lexical normalisation: one "\" between components, "." dropped, ".."
// taking back the component before it (never above the root). A path already
// cut off behind its volume must not have a second one found in it.
std::string cleanPath(std::string_view path, bool hasVolume = true) {
    std::size_t volLen = hasVolume ? volumeLength(path) : 0;
    std::string volume = withBackslashes(path.substr(0, volLen));
    std::string_view rest = path.substr(volLen);
    if (rest.empty()) {
        // "\\server\share" is complete as it is; "C:" alone means the
        // current directory of drive C.
        if (volLen > 2) return volume;
        return volume + ".";
    }
    bool rooted = isSeparator(rest.front());
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        std::size_t end = pos;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        std::string_view part = rest.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = volume;
    if (rooted) out += '\\';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '\\';
        out += parts[i];
    }
    if (out.size() == volume.size()) out += '.';
    return out;
}

}  // namespace

// Files are named with UTF-8 paths inside the program. Windows gets them as
// UTF-16; elsewhere the Windows separator is mapped to the native one, so the
// same paths work in native builds.
std::FILE* openFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    std::optional<std::u16string> wide = u16(path);
    if (!wide) return nullptr;
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    // Other programs may read or write the file while it is open here.
    return _wfsopen(reinterpret_cast<const wchar_t*>(wide->c_str()), wideMode.c_str(), _SH_DENYNO);
#else
    if (path.find('\0') != std::string::npos) return nullptr;
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    std::string_view m(mode);
    if (m == "rb") return std::fopen(native.c_str(), "rb");
    int flags = O_WRONLY | O_CREAT | (m == "ab" ? O_APPEND : O_TRUNC);
    int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) ::close(fd);
    return file;
#endif
}

namespace {

// Creates, truncates or appends to the file and hands the whole text to the
// system in one write. False when the file cannot be opened or the write
// falls short; the program ignores that by design, the addon reports it.
bool writeFile(const std::string& path, const char* mode, std::string_view text) {
    FileHandle file(openFile(path, mode));
    if (!file) return false;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
}

}  // namespace

bool readLines(const std::string& path, const std::function<void(std::string_view)>& onLine) {
    FileHandle file(openFile(path, "rb"));
    if (!file) return false;
    std::string line;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (got == 0) {
            // A read error ends the file where it stands (a directory opens
            // on some systems and fails at the first read); only a clean end
            // of file gives the last, unterminated line.
            if (std::ferror(file.get())) return false;
            if (!line.empty()) onLine(line);
            return true;
        }
        std::string_view data(chunk.data(), got);
        while (!data.empty()) {
            std::size_t lf = data.find('\n');
            std::string_view piece = data.substr(0, lf);
            if (line.size() + piece.size() > maxLineBytes) return true;
            line.append(piece);
            if (lf == std::string_view::npos) break;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            onLine(line);
            line.clear();
            data.remove_prefix(lf + 1);
        }
    }
}

std::string directoryOf(std::string_view path) {
    std::size_t volLen = volumeLength(path);
    std::size_t cut = path.size();
    while (cut > volLen && !isSeparator(path[cut - 1])) --cut;
    std::string dir = cleanPath(path.substr(volLen, cut - volLen), false);
    // "\\server\share\x.exe" keeps its volume whole.
    if (dir == "." && volLen > 2) return withBackslashes(path.substr(0, volLen));
    return withBackslashes(path.substr(0, volLen)) + dir;
}

std::string joinPath(std::string_view directory, std::string_view name) {
    if (directory.empty()) return name.empty() ? std::string() : cleanPath(name);
    if (name.empty()) return cleanPath(directory);
    std::string joined(directory);
    // A bare drive "C:" is relative to that drive's current directory; a "\"
    // after it would move the file to the drive's root.
    bool bareDrive = directory.size() == 2 && volumeLength(directory) == 2;
    if (!bareDrive) joined += '\\';
    joined += name;
    return cleanPath(joined);
}

std::string iniPath(const Settings& settings) {
    return joinPath(directoryOf(settings.exePath), iniName);
}
std::string excPath(const Settings& settings) {
    return joinPath(directoryOf(settings.exePath), excName);
}

bool readSettingsFile(Settings& settings, const std::string& path) {
    return readLines(path, [&settings](std::string_view raw) {
        std::string line = trimWhiteSpace(raw);
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) return;
        std::string key = lowerCase(trimWhiteSpace(std::string_view(line).substr(0, eq)));
        std::string value = trimWhiteSpace(std::string_view(line).substr(eq + 1));
        if (key == "lang") {
            settings.layoutLang = lowerCase(value);
            settings.layoutLangGiven = true;
        } else if (key == "ui") {
            settings.uiLang = lowerCase(value);
        } else if (key == "auto") {
            settings.autoEnabled = value != "0";
        } else if (key == "spell") {
            settings.spellEnabled = value != "0";
        } else if (key == "fullscreen") {
            settings.fullScreenPause = value != "0";
        }
    });
}

bool readExceptionsFile(Settings& settings, const std::string& path) {
    return readLines(path, [&settings](std::string_view raw) {
        std::string word = lowerCase(trimWhiteSpace(raw));
        if (!word.empty()) settings.exceptions.insert(std::move(word));
    });
}

namespace {

bool fileExists(const std::string& path) {
#ifdef _WIN32
    std::optional<std::u16string> wide = u16(path);
    struct _stat64 info {};
    return wide && _wstat64(reinterpret_cast<const wchar_t*>(wide->c_str()), &info) == 0;
#else
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    // Anything under the name counts, a link that leads nowhere included.
    struct stat info {};
    return ::lstat(native.c_str(), &info) == 0;
#endif
}

}  // namespace

void loadSettings(Settings& settings) {
    const std::string ini = iniPath(settings);
    settings.iniUnreadable = !readSettingsFile(settings, ini) && fileExists(ini);
    readExceptionsFile(settings, excPath(settings));
}

std::string settingsText(const Settings& settings) {
    std::string text;
    text += "lang=" + settings.layoutLang + "\r\n";
    text += std::string("auto=") + (settings.autoEnabled ? "1" : "0") + "\r\n";
    text += std::string("spell=") + (settings.spellEnabled ? "1" : "0") + "\r\n";
    text += "ui=" + settings.uiLang + "\r\n";
    // Keys added later go after the first four: a file read by an older copy
    // keeps its lines where they were.
    text += std::string("fullscreen=") + (settings.fullScreenPause ? "1" : "0") + "\r\n";
    return text;
}

bool writeSettingsFile(const Settings& settings, const std::string& path) {
    return writeFile(path, "wb", settingsText(settings));
}

namespace {

// False when the file's last byte is not a line feed: a last line edited by
// hand without a line end. A missing or empty file ends its last line.
bool endsWithLineFeed(const std::string& path) {
    FileHandle file(openFile(path, "rb"));
    if (!file || std::fseek(file.get(), -1, SEEK_END) != 0) return true;
    return std::fgetc(file.get()) == '\n';
}

}  // namespace

bool appendExceptionFile(const std::string& path, std::string_view word) {
    std::string text;
    // Appended to an unterminated last line the word would merge with it, and
    // both would be lost as exceptions.
    if (!endsWithLineFeed(path)) text += "\r\n";
    text += word;
    text += "\r\n";
    return writeFile(path, "ab", text);
}

void saveException(const Settings& settings, std::string_view word) {
    appendExceptionFile(excPath(settings), word);
}

bool removeFile(const std::string& path) {
#ifdef _WIN32
    std::optional<std::u16string> wide = u16(path);
    return wide && _wremove(reinterpret_cast<const wchar_t*>(wide->c_str())) == 0;
#else
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return std::remove(native.c_str()) == 0;
#endif
}

bool writeWhole(const std::string& path, std::string_view text) {
    std::FILE* file = openFile(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    // A part of the text is no use to anyone.
    removeFile(path);
    return false;
}

std::optional<std::string> readWhole(const std::string& path, std::size_t limit) {
    FileHandle file(openFile(path, "rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.append(chunk.data(), got);
        if (bytes.size() > limit) {
            errno = EFBIG;
            return std::nullopt;
        }
        if (got < chunk.size()) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

}  // namespace klv
