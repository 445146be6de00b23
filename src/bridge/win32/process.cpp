// Facts about the running process: where its executable lies, which
// interface language the user has chosen and the data its image carries.
#include <windows.h>

#include <string>

#include "bridge/bridge.h"
#include "bridge/win32/wide_text.h"
#include "lang/unicode.h"

namespace klv::os {

std::string executablePath() {
    // A path may exceed MAX_PATH; grow the buffer until the whole name fits.
    constexpr DWORD longestPath = 32768;
    std::u16string buffer(MAX_PATH, u'\0');
    for (;;) {
        auto capacity = static_cast<DWORD>(buffer.size());
        DWORD length = GetModuleFileNameW(nullptr, wideBuffer(buffer), capacity);
        if (length == 0) return {};
        if (length < capacity) {
            buffer.resize(length);
            return fromUtf16(buffer);
        }
        if (capacity >= longestPath) return {};
        buffer.resize(static_cast<std::size_t>(capacity) * 2);
    }
}

std::uint16_t userDefaultUILanguage() {
    return GetUserDefaultUILanguage();
}

std::optional<std::span<const unsigned char>> rcdataResource(const std::u16string& name) {
    // RT_RCDATA spelt out: the macro follows the UNICODE setting of the build.
    HRSRC found = FindResourceW(nullptr, wideText(name), MAKEINTRESOURCEW(10));
    if (found == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return std::nullopt;
    const void* bytes = LockResource(loaded);
    const DWORD size = SizeofResource(nullptr, found);
    if (bytes == nullptr || size == 0) return std::nullopt;
    return std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size);
}

}  // namespace klv::os
