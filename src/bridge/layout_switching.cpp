#include "bridge/layout_switching.h"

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

bool russianAndUkrainian(std::span<const os::Handle> layouts) {
    bool russian = false, ukrainian = false;
    for (os::Handle hkl : layouts) {
        russian = russian || primaryLanguage(hkl) == langRussian;
        ukrainian = ukrainian || primaryLanguage(hkl) == langUkrainian;
    }
    return russian && ukrainian;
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

}  // namespace klv
