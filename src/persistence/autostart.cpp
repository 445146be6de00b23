// The start-with-Windows entry: one value in the current user's Run key.
#include "persistence/autostart.h"

#include <cstdint>
#include <string>

#include "lang/unicode.h"
#include "persistence/settings.h"

namespace klv {

namespace {

// Every opened key is closed on every way out of the function that opened it.
struct KeyGuard {
    os::Handle key;
    explicit KeyGuard(os::Handle opened) : key(opened) {}
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;
    ~KeyGuard() { os::regCloseKey(key); }
};

}  // namespace

std::optional<std::u16string> u16(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    std::u16string units = toUtf16(text);
    units.push_back(u'\0');
    return units;
}

OpenedKey openRunKey(bool write) {
    OpenedKey opened;
    os::Handle key = 0;
    long result = os::regOpenCurrentUserKey(std::u16string(runKeyPath), write ? os::keyWrite : os::keyRead, key);
    if (result == os::errorSuccess) {
        opened.key = key;
        opened.ok = true;
    }
    return opened;
}

bool autostartOn() {
    OpenedKey run = openRunKey(false);
    if (!run.ok) return false;
    KeyGuard guard{run.key};
    std::uint32_t size = 0;
    return os::regQueryValueSize(run.key, std::u16string(autostartValueName), size) == os::errorSuccess;
}

bool setAutostart(bool on) {
    OpenedKey run = openRunKey(true);
    if (!run.ok) return false;
    KeyGuard guard{run.key};
    if (on) {
        std::optional<std::u16string> data = u16("\"" + exePath + "\"");
        if (!data) return false;
        // The size counts UTF-16 code units, the terminating NUL included.
        auto bytes = static_cast<std::uint32_t>(data->size() * sizeof(char16_t));
        return os::regSetValueSz(run.key, std::u16string(autostartValueName), data->data(), bytes) == os::errorSuccess;
    }
    long result = os::regDeleteValue(run.key, std::u16string(autostartValueName));
    // A value that is not there is as good as deleted.
    return result == os::errorSuccess || result == os::errorFileNotFound;
}

}  // namespace klv
