// The registry primitives: keys under HKEY_CURRENT_USER, opened, never created.
#include <windows.h>

#include "bridge/bridge.h"
#include "bridge/win32/wide_text.h"

namespace klv::os {

namespace {

HKEY hkey(Handle key) {
    return reinterpret_cast<HKEY>(key);
}

}  // namespace

// A failed open sets key to 0, so no stale handle from an earlier call stays in it; a key that did
// open is closed with regCloseKey.
long regOpenCurrentUserKey(const std::u16string& subKey, std::uint32_t access, Handle& key) {
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, wideText(subKey), 0, access, &opened);
    key = result == ERROR_SUCCESS ? reinterpret_cast<Handle>(opened) : 0;
    return result;
}

long regQueryValueSize(Handle key, const std::u16string& name, std::uint32_t& size) {
    DWORD bytes = 0;
    // With no data buffer Windows reports just the size, in bytes, and leaves the value unread.
    LONG result = RegQueryValueExW(hkey(key), wideText(name), nullptr, nullptr, nullptr, &bytes);
    size = bytes;
    return result;
}

// The size counts bytes, not characters, and should include the terminating zero: "abc" takes 8.
long regSetValueSz(Handle key, const std::u16string& name, const char16_t* data, std::uint32_t bytes) {
    return RegSetValueExW(hkey(key), wideText(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes);
}

long regDeleteValue(Handle key, const std::u16string& name) {
    return RegDeleteValueW(hkey(key), wideText(name));
}

void regCloseKey(Handle key) {
    RegCloseKey(hkey(key));
}

}  // namespace klv::os
