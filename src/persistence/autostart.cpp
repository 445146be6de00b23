// The start-with-Windows entry: one value in the current user's Run key.
#include "persistence/autostart.h"

#include <cstdint>
#include <string>

#include "lang/unicode.h"

namespace klv {

std::optional<RegistryKey> openRunKey(bool write) {
    os::Handle key = 0;
    if (os::regOpenCurrentUserKey(std::u16string(runKeyPath), write ? os::keyWrite : os::keyRead, key) !=
        os::errorSuccess)
        return std::nullopt;
    return std::optional<RegistryKey>(std::in_place, key);
}

bool autostartOn() {
    const std::optional<RegistryKey> run = openRunKey(false);
    if (!run) return false;
    std::uint32_t size = 0;
    return os::regQueryValueSize(run->get(), std::u16string(autostartValueName), size) == os::errorSuccess;
}

bool setAutostart(bool on, std::string_view exePath) {
    const std::optional<RegistryKey> run = openRunKey(true);
    if (!run) return false;
    if (on) {
        std::string quoted = "\"";
        quoted.append(exePath);
        quoted += '"';
        std::optional<std::u16string> data = u16(quoted);
        if (!data) return false;
        // The size counts UTF-16 code units, the terminating NUL included.
        auto bytes = static_cast<std::uint32_t>(data->size() * sizeof(char16_t));
        return os::regSetValueSz(run->get(), std::u16string(autostartValueName), data->data(), bytes) ==
               os::errorSuccess;
    }
    long result = os::regDeleteValue(run->get(), std::u16string(autostartValueName));
    // A value that is not there is as good as deleted.
    return result == os::errorSuccess || result == os::errorFileNotFound;
}

}  // namespace klv
