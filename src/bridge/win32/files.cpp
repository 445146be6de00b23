// The file operations the program needs beyond the C library's: a replace in
// one step and a file's write time.
#include <windows.h>

#include <string>

#include "bridge/bridge.h"
#include "bridge/win32/wide_text.h"
#include "lang/unicode.h"

namespace klv::os {

bool replaceFile(const std::string& from, const std::string& to) {
    // A NUL would cut a name short: such a path names no file.
    const std::optional<std::u16string> source = u16(from), target = u16(to);
    if (!source || !target) return false;
    return MoveFileExW(wideText(*source), wideText(*target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           FALSE;
}

std::optional<std::uint64_t> fileWriteTime(const std::string& path) {
    const std::optional<std::u16string> wide = u16(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!wide || !GetFileAttributesExW(wideText(*wide), GetFileExInfoStandard, &data)) return std::nullopt;
    return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool fileAbsent(const std::string& path) {
    const std::optional<std::u16string> wide = u16(path);
    if (!wide) return false;
    if (GetFileAttributesW(wideText(*wide)) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace klv::os
