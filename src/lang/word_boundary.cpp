#include "lang/word_boundary.h"

#include <array>
#include <vector>

#include "lang/typo_correction.h"
#include "lang/unicode.h"

namespace klv {

bool capsLockReaches(std::uint16_t vk) {
    constexpr std::uint16_t slashKey = 0xBF, backslashKey = 0xDC, minusKey = 0xBD;  // VK_OEM_2, _5, _MINUS
    return vk != slashKey && vk != backslashKey && vk != minusKey;
}

bool doubleShiftAt(std::vector<std::int64_t>& times, std::int64_t atNanos) {
    times.push_back(atNanos);
    while (times.size() > 2) times.erase(times.begin());
    if (times.size() < 2 || times[1] - times[0] >= doubleShiftWindow) return false;
    times.clear();
    return true;
}

bool capsLockAccident(std::string_view word) {
    std::size_t letters = 0;
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t cp = decodeUtf8(word, pos);
        if (!isLetter(cp)) continue;
        // A letter without case (none in the three layouts) cannot tell.
        if (toLower(cp) == toUpper(cp)) return false;
        if (isUpperLetter(cp) != (letters > 0)) return false;
        ++letters;
    }
    return letters >= 2;
}

InstalledLayouts installedLayouts(const Layout* en, const Layout* ru, const Layout* uk, std::string_view second) {
    InstalledLayouts installed{en, ru, uk, nullptr};
    const bool ukrainian = second == "uk";
    // With one Cyrillic layout installed the setting means that one, as it
    // did when only one took part.
    installed.preferred = ukrainian ? (uk ? uk : ru) : (ru ? ru : uk);
    return installed;
}

void readWith(WordContext& context, const InstalledLayouts& installed, const Layout* current) {
    context.en = installed.en;
    context.preferred = installed.preferred;
    context.current = current;
    context.other = nullptr;
    context.third = nullptr;
    if (!current) return;
    // English is the other layout of a Cyrillic one, as with two layouts; from
    // English the preferred Cyrillic layout comes first.
    for (const Layout* layout : {installed.en, installed.preferred, installed.ru, installed.uk}) {
        if (!layout || layout == current || layout == context.other || layout == context.third) continue;
        (context.other ? context.third : context.other) = layout;
        if (context.third) break;
    }
}

namespace {

const Layout* chooseLayout(WordReadings& readings, const WordContext& context, const WordSet& exceptions) {
    if (!context.current) return nullptr;
    const Layout& current = *context.current;
    std::array<const Layout*, 2> chosen{};
    std::size_t count = 0;
    for (const Layout* alt : {context.other, context.third}) {
        if (!alt || alt == &current) continue;
        // Russian and Ukrainian share most letters on the same keys: a word
        // that reads the same in both is typed right in either.
        if (readingOf(readings, *alt).text == readingOf(readings, current).text) continue;
        if (ShouldSwitch(readings, current, *alt, exceptions)) chosen[count++] = alt;
    }
    if (count < 2) return chosen[0];
    const Layout* first = chosen[0];
    const Layout* second = chosen[1];
    const bool toSecond = ShouldSwitch(readings, *first, *second, exceptions);
    const bool toFirst = ShouldSwitch(readings, *second, *first, exceptions);
    if (toSecond != toFirst) return toSecond ? second : first;
    // Both readings are words (системы, системі), or neither is: the text
    // cannot tell.
    for (const Layout* settle : {context.recent, context.preferred})
        if (settle && (settle == first || settle == second)) return settle;
    return first;
}

}  // namespace

const Layout* ChooseLayout(std::span<const Key> keys, const WordContext& context, const WordSet& exceptions) {
    WordReadings readings{keys, {}};
    return chooseLayout(readings, context, exceptions);
}

const Layout* recentAfter(const Layout* recent, const Layout* wordLayout, const Layout* en) {
    return wordLayout && wordLayout != en ? wordLayout : recent;
}

std::optional<WordFix> decideWordFix(std::span<const Key> keys, const WordContext& context) {
    const WordSet noExceptions;
    const WordSet& exceptions = context.exceptions ? *context.exceptions : noExceptions;
    if (!context.current || !context.other || keys.size() < 2 || (!context.autoEnabled && !context.spellEnabled))
        return std::nullopt;
    const Layout& current = *context.current;
    const Layout& other = *context.other;
    WordFix fix;
    fix.orig = Text(current, keys);
    // Each key's level flipped mends an accident of Caps Lock in either
    // layout: the keys of gHBDTN are the keys of Привет with Caps Lock off.
    // A learned word stays as typed, the case included.
    std::vector<Key> mended;
    if (context.capsLock && (capsLockAccident(fix.orig) || capsLockAccident(Text(other, keys)) ||
                             (context.third && capsLockAccident(Text(*context.third, keys))))) {
        if (exceptions.contains(lowerCase(fix.orig))) return std::nullopt;
        mended.assign(keys.begin(), keys.end());
        for (Key& key : mended) key.Upper = !key.Upper;
        keys = mended;
        fix.capsLockOff = true;
    }
    WordReadings readings{keys, {}};
    const Layout* chosen = context.autoEnabled ? chooseLayout(readings, context, exceptions) : nullptr;
    const Layout& target = chosen ? *chosen : current;
    // Between Russian and Ukrainian both ways go to "the second language":
    // from and to say which.
    const auto towards = [&](const Layout* layout) {
        return layout == context.en ? SwitchTarget::toEnglish : SwitchTarget::toSecond;
    };
    if (chosen) {
        fix.switchTo = towards(chosen);
        fix.undoTo = towards(&current);
    }
    fix.from = &current;
    fix.to = &target;
    fix.fixed = readingOf(readings, target).text;
    if (context.spellEnabled) {
        SplitResult split = SplitCore(target, fix.fixed);
        if (const auto corrected = Correct(target, split.core, exceptions)) fix.fixed = *corrected + split.tail;
    }
    if (fix.fixed == fix.orig) return std::nullopt;
    return fix;
}

}  // namespace klv
