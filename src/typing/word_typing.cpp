#include "typing/word_typing.h"

#include <algorithm>
#include <utility>

#include "lang/text_conversion.h"
#include "lang/unicode.h"

namespace klv {

namespace {

const Layout* builtLayout(const TypingLayouts& layouts, std::string_view language) {
    if (language == "en") return layouts.en;
    if (language == "ru") return layouts.ru;
    if (language == "uk") return layouts.uk;
    return nullptr;
}

const Layout* anyCyrillic(const TypingLayouts& layouts) {
    return layouts.ru ? layouts.ru : layouts.uk;
}

// The fix is typed as key presses: the keys that type it in its layout. False
// when it holds a character no key of that layout types.
bool typeAsKeys(job& j, const std::vector<Key>& typed) {
    std::optional<std::vector<Key>> keys = keysOf(*j.to, j.fixed);
    if (!keys) return false;
    j.asKeys = true;
    j.keys = std::move(*keys);
    j.origKeys = typed;
    return true;
}

// Spaces right after a fix keep the chance to undo it; anything else ends it.
void wordStays(WordTyping& t, std::uint16_t boundary) {
    if (t.lastJob && boundary == typingKey::space && t.keysSinceFix == 0)
        ++t.lastJob->spaces;  // the undo erases them and types them again
    else
        t.lastJob.reset();
}

job onWordBoundary(WordTyping& t, const TypedKey& key, const TypingContext& c) {
    const LayoutReading reading = c.reading;
    // The word leaves keyBuf at every boundary.
    t.wordKeys.assign(t.keyBuf.begin(), t.keyBuf.end());
    resetWord(t);
    if (c.canAct) {
        WordContext context{reading.current,
                            reading.other,
                            c.en,
                            c.autoEnabled && fixesAtWordEnd(c.rule),
                            c.spellEnabled && fixesSpelling(c.rule),
                            c.exceptions};
        context.capsLock = key.capsLock;
        if (std::optional<WordFix> fix = decideWordFix(t.wordKeys, context)) {
            job j;
            j.kind = jobAuto;
            j.orig = std::move(fix->orig);
            j.fixed = std::move(fix->fixed);
            j.switchTo = fix->switchTo;
            j.undoTo = fix->undoTo;
            j.boundary = key.vk;
            j.from = reading.current;
            j.to = fix->switchTo == SwitchTarget::none ? reading.current : reading.other;
            j.mendsCapsLock = fix->capsLockOff;
            // A fix that cannot be typed as keys is not made where only keys
            // are taken: the word stays as typed rather than be erased.
            if (!c.keysOnly || typeAsKeys(j, t.wordKeys)) return j;
        }
    }
    wordStays(t, key.vk);
    return {};
}

job onShiftRelease(WordTyping& t, const TypedKey& key, const TypingContext& c) {
    t.shiftHeld = false;
    if (t.otherKeyInShift || !doubleShiftAt(t.shiftTimes, key.atNanos)) return {};
    return FixByHand(t, c, key.capsLock);
}

void recordWordKey(WordTyping& t, const TypedKey& key, const TypingContext& c) {
    bool upper = key.shift;
    if (key.capsLock && capsLockReaches(key.vk)) upper = !upper;
    t.keyBuf.push_back(Key{key.vk, upper});
    t.wordReading = c.reading;
    ++t.keysSinceFix;
    if (t.keyBuf.size() > keyBufLimit) resetWord(t);
}

}  // namespace

bool WordKey(std::uint16_t vk) {
    if (vk >= 'A' && vk <= 'Z') return true;
    switch (vk) {
        case 0xBA:  // ; :
        case 0xBC:  // , <
        case 0xBE:  // . >
        case 0xBF:  // / ?
        case 0xC0:  // ` ~
        case 0xDB:  // [ {
        case 0xDC:  // \ |
        case 0xDD:  // ] }
        case 0xDE:  // ' "
            return true;
        default:
            return false;
    }
}

bool capsLockKey(std::uint16_t vk) {
    return WordKey(vk) && capsLockReaches(vk);
}

LayoutReading ReadLayout(const TypingLayouts& layouts, std::string_view language, std::string_view second) {
    if (!layouts.en) return {};
    if (language == "en") {
        const Layout* other = builtLayout(layouts, second);
        return {layouts.en, other && other != layouts.en ? other : anyCyrillic(layouts)};
    }
    if (language == "ru" || language == "uk") {
        const Layout* current = builtLayout(layouts, language);
        return {current ? current : anyCyrillic(layouts), layouts.en};
    }
    return {};
}

bool RuledOff(WordTyping& typing, const TypingContext& context) {
    if (context.rule != ProgramMode::off) return false;
    forgetTyping(typing);
    typing.lastPlace = context.place;
    return true;
}

job TypeKey(WordTyping& t, const TypedKey& key, const TypingContext& c) {
    // Shift always passes; two lone releases in quick succession fix the
    // word. A key-up of another key decides nothing, and any other key-down
    // breaks the pair.
    if (key.kind == KeyKind::shift) {
        if (!key.pressed) return onShiftRelease(t, key, c);
        if (!t.shiftHeld) {
            t.shiftHeld = true;
            t.otherKeyInShift = false;
        }
        return {};
    }
    if (!key.pressed) return {};
    t.otherKeyInShift = true;
    t.shiftTimes.clear();

    switch (key.kind) {
        case KeyKind::hotkey:
        case KeyKind::modifier:
            return {};
        case KeyKind::shortcut:
            forgetWordAndUndo(t);
            return {};
        default:
            break;
    }
    // The word and the undo belong to the place they were typed in.
    if (c.place != t.lastPlace) {
        forgetWordAndUndo(t);
        t.lastPlace = c.place;
    }
    // Once a key of a word was left alone the rest of that word is too, so a
    // word is never judged on its tail only.
    if (c.leftAlone || t.wordLeftAlone) {
        forgetWordAndUndo(t);
        t.wordLeftAlone = key.kind == KeyKind::wordKey || key.kind == KeyKind::backspace;
        return {};
    }
    switch (key.kind) {
        case KeyKind::backspace:
            if (!t.keyBuf.empty()) t.keyBuf.pop_back();
            t.lastJob.reset();
            return {};
        case KeyKind::wordKey:
            recordWordKey(t, key, c);
            return {};
        case KeyKind::boundary:
            return onWordBoundary(t, key, c);
        default:
            // A digit, an arrow, Escape: the word ends unjudged.
            forgetWordAndUndo(t);
            return {};
    }
}

job FixByHand(WordTyping& t, const TypingContext& c, bool capsLock) {
    // The layout may have changed at the first Shift (a framework's own Shift
    // hotkey): the word is read as it was typed.
    const LayoutReading reading = t.keyBuf.empty() ? c.reading : t.wordReading;
    if (!reading.current || !reading.other || c.leftAlone || !c.canAct) return {};

    if (t.lastJob && t.keysSinceFix == 0 && t.keyBuf.empty()) {
        job& last = *t.lastJob;
        job undo;
        undo.kind = jobUndo;
        undo.orig = std::move(last.fixed);
        undo.fixed = std::move(last.orig);
        undo.switchTo = last.undoTo;
        undo.boundary = last.boundary;
        undo.spaces = last.spaces;
        undo.from = last.to;
        undo.to = last.from;
        if (last.asKeys) {
            undo.asKeys = true;
            undo.keys = std::move(last.origKeys);
            undo.origKeys = std::move(last.keys);
        }
        // Caps Lock comes back on, unless the user has turned it on again meanwhile.
        undo.mendsCapsLock = last.mendsCapsLock && !capsLock;
        t.lastJob.reset();
        return undo;
    }
    if (!t.keyBuf.empty()) {
        job manual;
        manual.kind = jobManual;
        manual.orig = Text(*reading.current, t.keyBuf);
        manual.fixed = Text(*reading.other, t.keyBuf);
        manual.switchTo = reading.other == c.en ? SwitchTarget::toEnglish : SwitchTarget::toSecond;
        manual.from = reading.current;
        manual.to = reading.other;
        if (c.keysOnly) {
            // The same keys again, in the other layout.
            manual.asKeys = true;
            manual.keys = t.keyBuf;
            manual.origKeys = t.keyBuf;
        }
        resetWord(t);
        return manual;
    }
    // Copying the selection takes Ctrl+C, which interrupts a console's program.
    if (c.keysOnly) return {};
    job selection;
    selection.kind = jobSelection;
    selection.from = reading.current;
    selection.to = reading.other;
    return selection;
}

void FixDone(WordTyping& t, const job& fix, bool whole) {
    if (fix.boundary == typingKey::enter || !whole)
        t.lastJob.reset();
    else
        t.lastJob = fix;
    t.keysSinceFix = 0;
}

std::string boundaryText(std::uint16_t boundary) {
    if (boundary == typingKey::tab) return "\t";
    if (boundary == typingKey::space) return " ";
    return {};
}

std::string erasedText(const job& j) {
    if (j.kind != jobUndo) return j.orig;
    return j.orig + boundaryText(j.boundary) +
           std::string(static_cast<std::size_t>(std::max<std::int64_t>(j.spaces, 0)), ' ');
}

void resetWord(WordTyping& t) {
    t.keyBuf.clear();
    t.wordLeftAlone = false;
}

void forgetWordAndUndo(WordTyping& t) {
    resetWord(t);
    t.lastJob.reset();
}

void forgetTyping(WordTyping& t) {
    forgetWordAndUndo(t);
    t.shiftHeld = false;
    t.otherKeyInShift = false;
    t.shiftTimes.clear();
}

}  // namespace klv
