// The autostart entry in the current user's Run key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/bridge.h"
#include "lang/unicode.h"

namespace klv {

inline constexpr std::u16string_view runKeyPath = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view autostartValueName = u"Brennwick Klavorant";

// An open registry key, closed when its owner goes: no path out of a function
// can leave it open.
class RegistryKey {
public:
    explicit RegistryKey(os::Handle opened) : key_(opened) {}
    RegistryKey(RegistryKey&& other) noexcept : key_(other.key_), owned_(std::exchange(other.owned_, false)) {}
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey& operator=(RegistryKey&&) = delete;
    ~RegistryKey() {
        if (owned_) os::regCloseKey(key_);
    }
    os::Handle get() const { return key_; }

private:
    os::Handle key_;
    bool owned_ = true;
};

// The Run key, opened for reading or writing; nothing when it cannot be opened.
std::optional<RegistryKey> openRunKey(bool write);
bool autostartOn();
// The entry starts the executable at exePath.
bool setAutostart(bool on, std::string_view exePath);

}  // namespace klv
