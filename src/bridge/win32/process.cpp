// Facts about the running process: where its executable lies, which
// interface language the user has chosen.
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

}  // namespace klv::os
