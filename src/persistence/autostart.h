// The autostart entry in the current user's Run key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge.h"

namespace klv {

inline constexpr std::u16string_view runKeyPath = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view autostartValueName = u"Brennwick Klavorant";

// A NUL-terminated UTF-16 copy of the text; nullopt when the text holds a NUL.
std::optional<std::u16string> u16(std::string_view text);

struct OpenedKey {
    os::Handle key = 0;
    bool ok = false;
};
OpenedKey openRunKey(bool write);
bool autostartOn();
bool setAutostart(bool on);

}  // namespace klv
