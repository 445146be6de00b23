#include "pipeline/typing_state.h"

#include "bridge/keystrokes.h"

namespace klv {

Layout enLayout;
Layout altLayout;
os::Handle mainWindow = 0;

std::vector<Key> keyBuf;
std::mutex stateMu;
bool wordLeftAlone = false;

void resetWord() {
    keyBuf.clear();
    wordLeftAlone = false;
}

LayoutPair layoutFor(os::Handle hkl) {
    const std::uint32_t lang = primaryLanguage(hkl);
    // Any Russian or Ukrainian layout is read with the second language the
    // settings chose, whichever of the two it is.
    if (isNative(lang)) return {&altLayout, &enLayout};
    if (lang == langEnglish) return {&enLayout, &altLayout};
    return {};
}

}  // namespace klv
