#include "pipeline/typing_state.h"

#include <random>

#include "bridge/layout_switching.h"

namespace klv {

Markers chooseMarkers() {
    std::random_device device;
    // The clock as well: should the library's device be a fixed sequence on
    // some platform, two starts still differ.
    std::uint64_t mixed = static_cast<std::uint64_t>(os::monotonicNanos());
    const auto draw = [&] {
        mixed = mixed * 6364136223846793005u + 1442695040888963407u;
        const std::uint64_t random = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        return static_cast<std::uintptr_t>(random ^ (mixed >> 17));
    };
    Markers markers;
    while (markers.injectMarker == 0) markers.injectMarker = draw();
    while (markers.replayMarker == 0 || markers.replayMarker == markers.injectMarker) markers.replayMarker = draw();
    return markers;
}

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
