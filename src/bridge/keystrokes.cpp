#include "bridge/keystrokes.h"

#include "lang/unicode.h"

namespace klv {

ForegroundLayout fgLayout() {
    ForegroundLayout result;
    result.window = os::foregroundWindow();
    result.hkl = os::keyboardLayout(os::windowThread(result.window));
    return result;
}

std::vector<os::Handle> layoutsList() {
    return os::keyboardLayoutList();
}

os::Handle findHKL(bool toSecond, std::string_view secondLang) {
    const std::uint32_t wanted = !toSecond ? langEnglish : (secondLang == "uk" ? langUkrainian : langRussian);
    os::Handle fallback = 0;
    for (os::Handle hkl : layoutsList()) {
        const std::uint32_t lang = primaryLanguage(hkl);
        if (lang == wanted) return hkl;
        // Any Russian or Ukrainian layout beats none when the configured one is missing.
        if (toSecond && isNative(lang) && fallback == 0) fallback = hkl;
    }
    return fallback;
}

void switchLayout(os::Handle window, bool toSecond, std::string_view secondLang) {
    const os::Handle hkl = findHKL(toSecond, secondLang);
    if (hkl == 0) return;
    os::Handle focus = 0;
    const bool known = os::guiThreadFocus(os::windowThread(window), focus);
    // The focused control switches first; the top-level window also gets the
    // request so that windows which handle it themselves follow.
    const os::Handle target = known && focus != 0 ? focus : window;
    os::postMessage(target, os::wmInputLangChangeRequest, 0, static_cast<std::intptr_t>(hkl));
    if (target != window) os::postMessage(window, os::wmInputLangChangeRequest, 0, static_cast<std::intptr_t>(hkl));
}

void send(std::span<const os::input> records) {
    if (records.empty()) return;
    os::sendInput(records);
}

namespace {

os::input keyEvent(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
    os::input record;
    record.Ki.Vk = vk;
    record.Ki.Scan = scan;
    record.Ki.Flags = flags;
    record.Ki.ExtraInfo = injectMarker;
    return record;
}

}  // namespace

void keyTap(std::uint16_t vk, long n) {
    if (n <= 0) return;
    std::vector<os::input> records;
    records.reserve(static_cast<std::size_t>(n) * 2);
    for (long i = 0; i < n; ++i) {
        records.push_back(keyEvent(vk, 0, 0));
        records.push_back(keyEvent(vk, 0, os::keyeventfKeyUp));
    }
    send(records);
}

void typeText(std::string_view text) {
    const std::u16string units = toUtf16(text);
    std::vector<os::input> records;
    records.reserve(units.size() * 2);
    for (char16_t unit : units) {
        records.push_back(keyEvent(0, unit, os::keyeventfUnicode));
        records.push_back(keyEvent(0, unit, os::keyeventfUnicode | os::keyeventfKeyUp));
    }
    send(records);
}

}  // namespace klv
