#include "pipeline/key_capture.h"

#include <utility>

#include "bridge/keystrokes.h"
#include "persistence/settings.h"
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

// Hotkeys are the pipeline's own: the core sees them only as breaking a
// double Shift. Right Alt is AltGr on the layouts that have it: Ctrl+AltGr+key
// types a character and must never act as the chord.
bool isHotkey(const KeyFacts& key) {
    const bool chord = key.ctrl && key.lAlt && !key.rAlt && !key.win;
    return (chord && (key.vk == os::vkA || key.vk == os::vkQ)) || key.vk == os::vkCancel || key.vk == os::vkPause;
}

TypedKey typedKeyOf(const KeyFacts& key) {
    TypedKey typed;
    typed.pressed = key.pressed;
    typed.vk = key.vk;
    typed.shift = key.shift;
    typed.capsLock = key.capsLock;
    typed.atNanos = key.atNanos;
    if (isShiftKey(key.vk))
        typed.kind = KeyKind::shift;
    else if (!key.pressed)
        typed.kind = KeyKind::other;
    else if (isHotkey(key))
        typed.kind = KeyKind::hotkey;
    else if (isPassThroughModifier(key.vk))
        typed.kind = KeyKind::modifier;  // pressed alone it keeps the word
    else if (key.ctrl || key.alt || key.win)
        typed.kind = KeyKind::shortcut;  // Ctrl+V, Alt+Tab
    else if (key.vk == os::vkBack)
        typed.kind = KeyKind::backspace;
    else if (WordKey(key.vk))
        typed.kind = KeyKind::wordKey;
    else if (isBoundaryKey(key.vk))
        typed.kind = KeyKind::boundary;
    return typed;
}

// The hotkeys are withheld: the application never sees them.
KeyOutcome hotkeyStep(Pipeline& p, const KeyFacts& key) {
    if (key.vk == os::vkCancel || (key.vk == os::vkPause && key.ctrl)) {
        if (key.shift) return withholding(msgQuit);
    } else if (key.vk == os::vkPause) {
        return withholding(manualFix(p, key.capsLock) ? msgRunJobs : 0);
    } else if (key.vk == os::vkQ) {
        return withholding(msgQuit);
    }
    toggleAuto(p);
    return withholding(msgAutoChanged);
}

}  // namespace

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
    // Half of all key events: a key-up other than Shift's decides nothing in
    // the core where the program's rule is not off, so none of its context is
    // worked out.
    if (!key.pressed && !isShiftKey(key.vk) && p.front.rule != ProgramMode::off) return passing();
    TypingState& t = p.typing;
    const TypingContext context = typingContext(p);
    // A program whose rule is off: not even a double Shift or a hotkey.
    if (RuledOff(t.word, context)) return passing();
    const TypedKey typed = typedKeyOf(key);
    job fix = TypeKey(t.word, typed, context);
    if (typed.kind == KeyKind::hotkey) return hotkeyStep(p, key);
    // The job types the boundary again after the word.
    if (fix.kind != JobKind::none && queueJob(t, std::move(fix)))
        return typed.kind == KeyKind::boundary ? withholding(msgRunJobs) : passing(msgRunJobs);
    return passing();
}

bool manualFix(Pipeline& p, bool capsLock) {
    job fix = FixByHand(p.typing.word, typingContext(p), capsLock);
    return fix.kind != JobKind::none && queueJob(p.typing, std::move(fix));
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

void handleButtonDown(Pipeline& p) {
    std::lock_guard<std::mutex> lock(p.stateMu);
    forgetWordAndUndo(p.typing.word);
}

void forgetTyping(Pipeline& p) {
    std::lock_guard<std::mutex> lock(p.stateMu);
    forgetTyping(p.typing.word);
}

}  // namespace klv
