#include "pipeline/typing_state.h"

#include <random>
#include <string_view>
#include <utility>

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

LayoutReading layoutFor(const Pipeline& p, os::Handle hkl) {
    const std::uint32_t lang = primaryLanguage(hkl);
    // With one Cyrillic layout installed the program builds the statistics
    // of the second language the settings chose, and any Cyrillic layout is
    // read with them; with both installed it builds both, each its language's.
    const bool uk = p.settings.layoutLang == "uk";
    const bool both = !p.thirdLayout.Name.empty();
    const Layout* ru = both ? (uk ? &p.thirdLayout : &p.altLayout) : (uk ? nullptr : &p.altLayout);
    const Layout* ukLayout = both ? (uk ? &p.altLayout : &p.thirdLayout) : (uk ? &p.altLayout : nullptr);
    const TypingLayouts built{&p.enLayout, ru, ukLayout};
    std::string_view language;
    if (lang == langEnglish) language = "en";
    if (lang == langRussian) language = "ru";
    if (lang == langUkrainian) language = "uk";
    return ReadLayout(built, language, p.settings.layoutLang);
}

std::string heldKeysBroken(const TypingState& t) {
    for (std::size_t i = 0; i < t.heldKeys.size(); ++i) {
        if (t.heldKeys[i].order >= t.nextOrder) return "a held key is placed after the next key to come";
        if (i > 0 && t.heldKeys[i - 1].order >= t.heldKeys[i].order) return "held keys out of typing order";
    }
    if (t.ownEventsPending < 0) return "fewer own events on their way back than none";
    if (t.word.keyBuf.size() > keyBufLimit) return "a word longer than a word may be";
    return {};
}

bool queueJob(TypingState& typing, job j) {
    return typing.jobQueue.tryPut(std::move(j));
}

bool leaveAlone(const Foreground& front) {
    return front.password || front.facts.aboveUs || front.rule == ProgramMode::off;
}

namespace {

// Every key event builds its context, key-ups included: the reading is worked
// out again only when what it depends on has changed.
const LayoutReading& readingInFront(Pipeline& p) {
    KnownReading& known = p.typing.knownReading;
    const std::uint32_t language = primaryLanguage(p.front.hkl);
    const bool ukrainianSecond = std::string_view(p.settings.layoutLang) == "uk";
    const bool threeLayouts = !p.thirdLayout.Name.empty();
    if (!known.filled || known.language != language || known.ukrainianSecond != ukrainianSecond ||
        known.threeLayouts != threeLayouts)
        known = {true, language, ukrainianSecond, threeLayouts, layoutFor(p, p.front.hkl)};
    return known.reading;
}

}  // namespace

TypingContext typingContext(Pipeline& p) {
    const Foreground& front = p.front;
    TypingContext c;
    c.reading = readingInFront(p);
    c.en = &p.enLayout;
    c.autoEnabled = p.settings.autoEnabled;
    c.spellEnabled = p.settings.spellEnabled;
    c.exceptions = &p.settings.exceptions;
    c.rule = front.rule;
    c.place = front.window;
    c.leftAlone = leaveAlone(front);
    // Some consoles take no injected characters.
    c.keysOnly = front.facts.program.console;
    c.canAct = p.typing.jobQueue.size() < JobQueue::capacity();
    return c;
}

}  // namespace klv
