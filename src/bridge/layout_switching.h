// Language ids of keyboard layouts and switching the layout of the foreground window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"

namespace klv {

inline constexpr std::uint32_t langEnglish = 9, langRussian = 25, langUkrainian = 34;
inline std::uint32_t primaryLanguage(std::uintptr_t id) {
    return static_cast<std::uint32_t>(id & 0x3FF);
}
inline bool isNative(std::uint32_t lang) {
    return lang == langRussian || lang == langUkrainian;
}

struct ForegroundLayout {
    os::Handle window = 0;
    os::Handle hkl = 0;
};
ForegroundLayout fgLayout();
std::vector<os::Handle> layoutsList();
// Russian and Ukrainian layouts are both among these: both languages take part.
bool russianAndUkrainian(std::span<const os::Handle> layouts);
// secondLang is the layout-language setting ("ru" or "uk"); 0 when none fits.
os::Handle findHKL(bool toSecond, std::string_view secondLang);
void switchLayout(os::Handle window, bool toSecond, std::string_view secondLang);

}  // namespace klv
