// TEMPORARY stand-in, deleted once the real bridge operations are merged.
#include "bridge/keystrokes.h"

#include "lang/unicode.h"

namespace klv {

ForegroundLayout fgLayout() {
    const os::Handle window = os::foregroundWindow();
    return {window, os::keyboardLayout(os::windowThread(window))};
}
std::vector<os::Handle> layoutsList() { return os::keyboardLayoutList(); }
// Any second language other than "uk" means Russian. An exact match wins wherever it stands in the
// list; otherwise the first installed native layout serves, so a request for Ukrainian can end
// with Russian. A missing English layout gives 0, which makes switchLayout do nothing.
os::Handle findHKL(bool toSecond, std::string_view secondLang) {
    const std::uint32_t wanted = !toSecond ? langEnglish : secondLang == "uk" ? langUkrainian : langRussian;
    os::Handle fallback = 0;
    for (os::Handle h : layoutsList()) {
        if (primaryLanguage(h) == wanted) return h;
        if (toSecond && isNative(primaryLanguage(h)) && fallback == 0) fallback = h;
    }
    return fallback;
}
void switchLayout(os::Handle window, bool toSecond, std::string_view secondLang) {
    const os::Handle hkl = findHKL(toSecond, secondLang);
    if (hkl == 0) return;
    os::Handle focus = 0;
    // The call fills focus before the right side of && reads it; without a focused control the
    // request goes to the window itself.
    const os::Handle target = os::guiThreadFocus(os::windowThread(window), focus) && focus ? focus : window;
    os::postMessage(target, os::wmInputLangChangeRequest, 0, static_cast<std::intptr_t>(hkl));
    if (target != window) os::postMessage(window, os::wmInputLangChangeRequest, 0, static_cast<std::intptr_t>(hkl));
}
void send(std::span<const os::input> records) {
    if (!records.empty()) os::sendInput(records);
}
static os::input rec(std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
    os::input r;
    r.Ki.Vk = vk;
    r.Ki.Scan = scan;
    r.Ki.Flags = flags;
    r.Ki.ExtraInfo = injectMarker;
    return r;
}
// A count of zero or less leaves the list empty, and send then skips the system call.
void keyTap(std::uint16_t vk, long n) {
    std::vector<os::input> v;
    for (long i = 0; i < n; ++i) {
        v.push_back(rec(vk, 0, 0));
        v.push_back(rec(vk, 0, 2));
    }
    send(v);
}
void typeText(std::string_view text) {
    std::vector<os::input> v;
    // Works per UTF-16 unit: a character outside the basic plane yields two pairs, four records,
    // sent in one batch.
    for (char16_t u : toUtf16(text)) {
        v.push_back(rec(0, u, 4));
        v.push_back(rec(0, u, 6));
    }
    send(v);
}

} // namespace klv
