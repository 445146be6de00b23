#include "lang/word_boundary.h"

#include <vector>

#include "lang/typo_correction.h"
#include "lang/unicode.h"

namespace klv {

bool capsLockReaches(std::uint16_t vk) {
    constexpr std::uint16_t slashKey = 0xBF, backslashKey = 0xDC;  // VK_OEM_2, VK_OEM_5
    return vk != slashKey && vk != backslashKey;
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
    if (context.capsLock && (capsLockAccident(fix.orig) || capsLockAccident(Text(other, keys)))) {
        if (exceptions.contains(lowerCase(fix.orig))) return std::nullopt;
        mended.assign(keys.begin(), keys.end());
        for (Key& key : mended) key.Upper = !key.Upper;
        keys = mended;
        fix.capsLockOff = true;
    }
    const bool doSwitch = context.autoEnabled && ShouldSwitch(keys, current, other, exceptions);
    const Layout& target = doSwitch ? other : current;
    if (doSwitch) fix.switchTo = &target == context.en ? SwitchTarget::toEnglish : SwitchTarget::toSecond;
    fix.fixed = Text(target, keys);
    if (context.spellEnabled) {
        SplitResult split = SplitCore(target, fix.fixed);
        if (const auto corrected = Correct(target, split.core, exceptions)) fix.fixed = *corrected + split.tail;
    }
    if (fix.fixed == fix.orig) return std::nullopt;
    fix.undoTo = reverseSwitch(fix.switchTo);
    return fix;
}

}  // namespace klv
