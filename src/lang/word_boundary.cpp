#include "lang/word_boundary.h"

#include "lang/typo_correction.h"

namespace klv {

std::optional<WordFix> decideWordFix(std::span<const Key> keys, const WordContext& context) {
    const WordSet noExceptions;
    const WordSet& exceptions = context.exceptions ? *context.exceptions : noExceptions;
    if (!context.current || !context.other || keys.size() < 2 || (!context.autoEnabled && !context.spellEnabled))
        return std::nullopt;
    const Layout& current = *context.current;
    const Layout& other = *context.other;
    WordFix fix;
    fix.orig = Text(current, keys);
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
