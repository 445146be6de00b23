#include "pipeline/key_capture.h"

#include <utility>

#include "bridge/keystrokes.h"
#include "lang/word_boundary.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/left_alone.h"

namespace klv {

namespace {

bool isShiftKey(std::uint16_t vk) {
    return vk == os::vkShift || vk == os::vkLShift || vk == os::vkRShift;
}

bool isPassThroughModifier(std::uint16_t vk) {
    switch (vk) {
        case os::vkControl:
        case os::vkLControl:
        case os::vkRControl:
        case os::vkMenu:
        case os::vkLMenu:
        case os::vkRMenu:
        case os::vkLWin:
        case os::vkRWin:
        case os::vkCapital:
            return true;
        default:
            return false;
    }
}

bool isBoundaryKey(std::uint16_t vk) {
    return vk == os::vkSpace || vk == os::vkTab || vk == os::vkReturn;
}

KeyOutcome passing(std::uint32_t post = 0) {
    return {KeyVerdict::pass, post};
}

KeyOutcome withholding(std::uint32_t post = 0) {
    return {KeyVerdict::withhold, post};
}

// True when the release completed a double Shift and manualFix queued a job.
bool onShiftRelease(Pipeline& p, const KeyFacts& key) {
    TypingState& t = p.typing;
    t.shiftHeld = false;
    if (t.otherKeyInShift) return false;
    return doubleShiftAt(t.shiftTimes, key.atNanos) && manualFix(p, key.capsLock);
}

void recordWordKey(TypingState& t, const KeyFacts& key) {
    bool upper = key.shift;
    if (key.capsLock && capsLockKey(key.vk)) upper = !upper;
    t.keyBuf.push_back(Key{key.vk, upper});
    ++t.keysSinceFix;
    if (t.keyBuf.size() > keyBufLimit) resetWord(t);
}

// True when a job was queued and the boundary key is to be withheld: the job
// types it again after the word.
bool onWordBoundary(Pipeline& p, const KeyFacts& key) {
    TypingState& t = p.typing;
    const Settings& s = p.settings;
    const LayoutPair pair = layoutFor(p, p.front.hkl);
    // The word leaves keyBuf at every boundary.
    t.wordKeys.assign(t.keyBuf.begin(), t.keyBuf.end());
    resetWord(t);

    const std::optional<ProgramMode> rule = p.front.rule;
    WordContext context{pair.current,
                        pair.other,
                        &p.enLayout,
                        s.autoEnabled && fixesAtWordEnd(rule),
                        s.spellEnabled && fixesSpelling(rule),
                        &s.exceptions};
    context.capsLock = key.capsLock;
    if (std::optional<WordFix> fix = decideWordFix(t.wordKeys, context)) {
        job j;
        j.kind = jobAuto;
        j.orig = std::move(fix->orig);
        j.fixed = std::move(fix->fixed);
        j.switchTo = fix->switchTo;
        j.undoTo = fix->undoTo;
        j.boundary = key.vk;
        j.mendsCapsLock = fix->capsLockOff;
        // A fix that cannot be typed again as keys is not made in a console:
        // the word stays as typed rather than be erased.
        if (!p.front.facts.program.console || typeAsKeys(p, j, t.wordKeys, *pair.current)) {
            if (queueJob(t, std::move(j))) return true;
        }
        // A full queue drops the fix: the word stays as typed.
    }
    // Spaces right after a fix keep the chance to undo it; anything else ends it.
    if (t.lastJob && key.vk == os::vkSpace && t.keysSinceFix == 0)
        ++t.lastJob->spaces;  // the undo erases them and types them again
    else
        t.lastJob.reset();
    return false;
}

// The steps of decideKey, in their order. Each sees only keys that every step
// before it handed on.

// A program whose rule is off: not even a double Shift or a hotkey, and
// nothing of its typing kept: the keys are another computer's, or a password
// manager's.
KeyOutcome ruleOffStep(Pipeline& p, const KeyFacts&) {
    if (p.front.rule != ProgramMode::off) return {};
    TypingState& t = p.typing;
    forgetWordAndUndo(t);
    t.shiftHeld = false;
    t.otherKeyInShift = false;
    t.shiftTimes.clear();
    t.lastWindow = p.front.window;
    return passing();
}

// Shift always reaches the system; two lone releases in quick succession fix
// the word. A key-up of another key decides nothing, and any other key-down
// breaks the pair.
KeyOutcome shiftStep(Pipeline& p, const KeyFacts& key) {
    TypingState& t = p.typing;
    if (isShiftKey(key.vk)) {
        if (!key.pressed) return passing(onShiftRelease(p, key) ? msgRunJobs : 0);
        if (!t.shiftHeld) {
            t.shiftHeld = true;
            t.otherKeyInShift = false;
        }
        return passing();
    }
    if (!key.pressed) return passing();
    t.otherKeyInShift = true;
    t.shiftTimes.clear();
    return {};
}

KeyOutcome autoToggled(Pipeline& p) {
    toggleAuto(p);
    return withholding(msgAutoChanged);
}

// The hotkeys are withheld: the application never sees them.
KeyOutcome hotkeyStep(Pipeline& p, const KeyFacts& key) {
    // Right Alt is AltGr on the layouts that have it: Ctrl+AltGr+key types a
    // character and must never act as the chord.
    const bool chord = key.ctrl && key.lAlt && !key.rAlt && !key.win;
    if (chord && key.vk == os::vkA) return autoToggled(p);
    if (chord && key.vk == os::vkQ) return withholding(msgQuit);
    if (key.vk == os::vkCancel) return key.shift ? withholding(msgQuit) : autoToggled(p);
    if (key.vk == os::vkPause) {
        if (!key.ctrl) return withholding(manualFix(p, key.capsLock) ? msgRunJobs : 0);
        return key.shift ? withholding(msgQuit) : autoToggled(p);
    }
    return {};
}

// A modifier pressed alone keeps the word; a shortcut (Ctrl+V, Alt+Tab) ends it.
KeyOutcome modifierStep(Pipeline& p, const KeyFacts& key) {
    if (isPassThroughModifier(key.vk)) return passing();
    if (!key.ctrl && !key.alt && !key.win) return {};
    forgetWordAndUndo(p.typing);
    return passing();
}

// The word and the undo belong to the window they were typed in; in a window
// whose typing is left alone the key passes untouched.
KeyOutcome windowStep(Pipeline& p, const KeyFacts& key) {
    TypingState& t = p.typing;
    const Foreground& front = p.front;
    if (front.window != t.lastWindow) {
        forgetWordAndUndo(t);
        t.lastWindow = front.window;
    }
    return leaveKeyAlone(t, front, key.vk) ? passing() : KeyOutcome{};
}

KeyOutcome wordStep(Pipeline& p, const KeyFacts& key) {
    TypingState& t = p.typing;
    if (key.vk == os::vkBack) {
        if (!t.keyBuf.empty()) t.keyBuf.pop_back();
        t.lastJob.reset();
        return passing();
    }
    if (!WordKey(key.vk)) return {};
    recordWordKey(t, key);
    return passing();
}

// Decides every key that comes this far: a boundary judges the word, any
// other key (a digit, an arrow, Escape) ends it.
KeyOutcome boundaryStep(Pipeline& p, const KeyFacts& key) {
    if (isBoundaryKey(key.vk)) return onWordBoundary(p, key) ? withholding(msgRunJobs) : passing();
    forgetWordAndUndo(p.typing);
    return passing();
}

}  // namespace

bool WordKey(std::uint16_t vk) {
    if (vk >= os::vkA && vk <= os::vkZ) return true;
    switch (vk) {
        case os::vkOem1:
        case os::vkOemComma:
        case os::vkOemPeriod:
        case os::vkOem2:
        case os::vkOem3:
        case os::vkOem4:
        case os::vkOem5:
        case os::vkOem6:
        case os::vkOem7:
            return true;
        default:
            return false;
    }
}

bool capsLockKey(std::uint16_t vk) {
    return WordKey(vk) && capsLockReaches(vk);
}

bool down(std::uint16_t vk) {
    return os::asyncKeyDown(vk);
}

KeyFacts readKeyFacts(std::uint16_t vk, bool pressed, std::int64_t atNanos) {
    KeyFacts key{vk, pressed, atNanos};
    if (isShiftKey(vk)) {
        // A lone release may complete a double Shift, whose undo looks at Caps Lock.
        if (!pressed) key.capsLock = os::keyToggled(os::vkCapital);
        return key;
    }
    if (!pressed) return key;
    key.ctrl = down(os::vkControl);
    key.alt = down(os::vkMenu);
    key.win = down(os::vkLWin) || down(os::vkRWin);
    key.lAlt = key.ctrl && down(os::vkLMenu);
    key.rAlt = key.lAlt && down(os::vkRMenu);
    const bool wordKey = WordKey(vk);
    // Break quits with Shift, and Ctrl+Pause too; a word key's case follows it.
    if (vk == os::vkCancel || (vk == os::vkPause && key.ctrl) || wordKey) key.shift = down(os::vkShift);
    // A word key's case; a boundary's decision; the undo Pause may make.
    if (wordKey || isBoundaryKey(vk) || (vk == os::vkPause && !key.ctrl)) key.capsLock = os::keyToggled(os::vkCapital);
    return key;
}

KeyOutcome decideKey(Pipeline& p, const KeyFacts& key) {
    KeyOutcome outcome = ruleOffStep(p, key);
    if (outcome.verdict == KeyVerdict::next) outcome = shiftStep(p, key);
    if (outcome.verdict == KeyVerdict::next) outcome = hotkeyStep(p, key);
    if (outcome.verdict == KeyVerdict::next) outcome = modifierStep(p, key);
    if (outcome.verdict == KeyVerdict::next) outcome = windowStep(p, key);
    if (outcome.verdict == KeyVerdict::next) outcome = wordStep(p, key);
    // The last step decides every key it is given.
    if (outcome.verdict == KeyVerdict::next) outcome = boundaryStep(p, key);
    return outcome;
}

void toggleAuto(Pipeline& p) {
    p.settings.autoEnabled = !p.settings.autoEnabled;
}

bool handleKey(Pipeline& p, std::uint16_t vk, bool pressed) {
    return handleKeyAt(p, vk, pressed, os::monotonicNanos());
}

bool handleKeyAt(Pipeline& p, std::uint16_t vk, bool pressed, std::int64_t atNanos) {
    // Before the lock: a window seen for the first time is looked up, which
    // asks its process. Key-ups other than Shift's decide nothing.
    if (pressed || isShiftKey(vk)) noteForeground(p, atNanos);
    const KeyFacts key = readKeyFacts(vk, pressed, atNanos);
    KeyOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        outcome = decideKey(p, key);
    }
    if (outcome.post != 0) os::postMessage(p.mainWindow, outcome.post, 0, 0);
    return outcome.verdict == KeyVerdict::withhold;
}

void forgetWordAndUndo(TypingState& t) {
    resetWord(t);
    t.lastJob.reset();
}

void handleButtonDown(Pipeline& p) {
    std::lock_guard<std::mutex> lock(p.stateMu);
    forgetWordAndUndo(p.typing);
}

void forgetTyping(Pipeline& p) {
    std::lock_guard<std::mutex> lock(p.stateMu);
    TypingState& t = p.typing;
    forgetWordAndUndo(t);
    t.shiftHeld = false;
    t.otherKeyInShift = false;
    t.shiftTimes.clear();
}

}  // namespace klv
