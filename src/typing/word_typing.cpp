#include "typing/word_typing.h"

#include <algorithm>
#include <utility>

#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "lang/word_run.h"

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

void endRun(WordTyping& t) {
    t.runWords.clear();
    t.runGaps.clear();
    t.runCapsLock.clear();
    t.runLayout = nullptr;
}

// The keys of the word leave keyBuf; the run they end goes on.
void takeWord(WordTyping& t) {
    // The two buffers trade storage: nothing is copied or allocated.
    t.wordKeys.swap(t.keyBuf);
    t.keyBuf.clear();
    t.wordLeftAlone = false;
}

// More blanks than a word holds between two words of a run: no longer one
// phrase, and no erase should reach that far back.
constexpr std::size_t runGapLimit = keyBufLimit;

// A word left as typed: one too short to judge alone waits in the run for
// the word after it; Space and Tab without a word stay between them. Enter
// (the line is sent or broken) and any other word end the run.
void keepInRun(WordTyping& t, const TypedKey& key, const Layout* layout) {
    const std::string gap = boundaryText(key.vk);
    if (gap.empty() || !layout) {
        endRun(t);
    } else if (t.wordKeys.empty()) {
        if (t.runGaps.empty() || t.runGaps.back().size() >= runGapLimit)
            endRun(t);
        else
            t.runGaps.back() += gap;
    } else if (waitsInRun(t.wordKeys)) {
        if (t.runWords.size() == runWaitingLimit) {
            t.runWords.erase(t.runWords.begin());
            t.runGaps.erase(t.runGaps.begin());
            t.runCapsLock.erase(t.runCapsLock.begin());
        }
        t.runWords.push_back(t.wordKeys);
        t.runGaps.push_back(gap);
        t.runCapsLock.push_back(key.capsLock);
        t.runLayout = layout;
    } else {
        endRun(t);
    }
}

// The short words of the run that go with a word switched to the layout j.to
// join its fix: erased and typed again with it, as one text.
void joinRun(const WordTyping& t, job& j, const TypingContext& c) {
    if (t.runWords.empty() || j.switchTo == SwitchTarget::none || !j.from || !j.to) return;
    const WordSet noExceptions;
    const std::size_t joining =
        wordsJoiningSwitch(t.runWords, *j.from, *j.to, c.exceptions ? *c.exceptions : noExceptions);
    std::string orig, fixed;
    std::vector<Key> meant;
    for (std::size_t w = t.runWords.size() - joining; w < t.runWords.size(); ++w) {
        orig += Text(*j.from, t.runWords[w]) + t.runGaps[w];
        meant = t.runWords[w];
        // Typed with Caps Lock on by the same accident: D vJCRDT is в Москве.
        if (j.mendsCapsLock && t.runCapsLock[w])
            for (Key& k : meant)
                if (capsLockReaches(k.VK)) k.Upper = !k.Upper;
        fixed += Text(*j.to, meant) + t.runGaps[w];
    }
    j.orig.insert(0, orig);
    j.fixed.insert(0, fixed);
}

job onWordBoundary(WordTyping& t, const TypedKey& key, const TypingContext& c) {
    const LayoutReading reading = c.reading;
    takeWord(t);
    // The words of a run were read in one layout: after a change the keys
    // before would read as other text.
    if (reading.current != t.runLayout) endRun(t);
    if (!c.canAct) {
        endRun(t);
        wordStays(t, key.vk);
        return {};
    }
    WordContext context{reading.current,
                        reading.other,
                        c.en,
                        c.autoEnabled && fixesAtWordEnd(c.rule),
                        c.spellEnabled && fixesSpelling(c.rule),
                        c.exceptions};
    context.capsLock = key.capsLock;
    context.third = reading.third;
    context.recent = t.recent;
    context.preferred = reading.preferred;
    std::optional<WordFix> fix = decideWordFix(t.wordKeys, context);
    if (t.wordKeys.size() >= 2) t.recent = recentAfter(t.recent, fix ? fix->to : reading.current, c.en);
    if (!fix) {
        keepInRun(t, key, reading.current);
        wordStays(t, key.vk);
        return {};
    }
    job j;
    j.kind = jobAuto;
    j.orig = std::move(fix->orig);
    j.fixed = std::move(fix->fixed);
    j.switchTo = fix->switchTo;
    j.undoTo = fix->undoTo;
    j.boundary = key.vk;
    j.from = reading.current;
    j.to = fix->to;
    j.mendsCapsLock = fix->capsLockOff;
    j.learned = j.orig;
    bool made = true;
    // A fix that cannot be typed as keys is not made where only keys are
    // taken: the word stays as typed rather than be erased. There the run's
    // words stay as typed too: the blanks between them would go as keys to
    // a program that may act on them.
    if (c.keysOnly)
        made = typeAsKeys(j, t.wordKeys);
    else
        joinRun(t, j, c);
    // A fix ends the run.
    endRun(t);
    if (made) return j;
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
    // Room for the longest word at its first key, rather than growing key by key.
    if (t.keyBuf.empty()) t.keyBuf.reserve(keyBufLimit + 1);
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
        case 0xBD:  // - _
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
    const Layout* current = nullptr;
    if (language == "en")
        current = layouts.en;
    else if (language == "ru" || language == "uk")
        current = builtLayout(layouts, language) ? builtLayout(layouts, language) : anyCyrillic(layouts);
    if (!current) return {};
    WordContext context;
    readWith(context, installedLayouts(layouts.en, layouts.ru, layouts.uk, second), current);
    return {context.current, context.other, context.third, context.preferred};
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
    // The word, the undo and the language of the words before belong to the
    // place they were typed in.
    if (c.place != t.lastPlace) {
        forgetWordAndUndo(t);
        t.recent = nullptr;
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
            // Into the boundary of a finished word: the run's text before
            // the caret is no longer what was typed.
            if (t.keyBuf.empty())
                endRun(t);
            else
                t.keyBuf.pop_back();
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
        undo.learned = std::move(last.learned);
        t.lastJob.reset();
        endRun(t);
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
    endRun(t);
    return selection;
}

void FixDone(WordTyping& t, const job& fix, bool whole) {
    FixDone(t, job(fix), whole);
}

void FixDone(WordTyping& t, job&& fix, bool whole) {
    if (fix.boundary == typingKey::enter || !whole)
        t.lastJob.reset();
    else
        t.lastJob = std::move(fix);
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
    endRun(t);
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
