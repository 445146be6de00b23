#include "pipeline/typing_state.h"

#include "bridge/layout_switching.h"

namespace klv {

void resetWord(TypingState& typing) {
    typing.keyBuf.clear();
    typing.wordLeftAlone = false;
}

LayoutPair layoutFor(const Pipeline& p, os::Handle hkl) {
    const std::uint32_t lang = primaryLanguage(hkl);
    // Any Russian or Ukrainian layout is read with the second language the
    // settings chose, whichever of the two it is.
    if (isNative(lang)) return {&p.altLayout, &p.enLayout};
    if (lang == langEnglish) return {&p.enLayout, &p.altLayout};
    return {};
}

}  // namespace klv
