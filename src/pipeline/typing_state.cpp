#include "pipeline/typing_state.h"

#include "bridge/layout_switching.h"

namespace klv {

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

bool leaveAlone(const Foreground& front) {
    return front.password || front.facts.aboveUs || front.rule == ProgramMode::off;
}

TypingContext typingContext(const Pipeline& p) {
    const Foreground& front = p.front;
    TypingContext c;
    c.reading = layoutFor(p, front.hkl);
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
