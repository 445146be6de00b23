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

// Caps Lock does not reach the slash and backslash keys: their shifted level
// is never a capital in any of the layouts.
bool capsLockKey(std::uint16_t vk) {
    return WordKey(vk) && vk != os::vkOem2 && vk != os::vkOem5;
}

void postToMain(const Pipeline& p, std::uint32_t message) {
    os::postMessage(p.mainWindow, message, 0, 0);
}

void onShiftRelease(Pipeline& p, std::int64_t atNanos) {
    TypingState& t = p.typing;
    t.shiftHeld = false;
    if (t.otherKeyInShift) return;
    t.shiftTimes.push_back(atNanos);
    while (t.shiftTimes.size() > 2) t.shiftTimes.erase(t.shiftTimes.begin());
    if (t.shiftTimes.size() == 2 && t.shiftTimes[1] - t.shiftTimes[0] < doubleShiftWindow) {
        t.shiftTimes.clear();
        manualFix(p);
    }
}

void recordWordKey(TypingState& t, std::uint16_t vk) {
    const bool capsLock = os::keyToggled(os::vkCapital);
    bool upper = down(os::vkShift);
    if (capsLock && capsLockKey(vk)) upper = !upper;
    t.keyBuf.push_back(Key{vk, upper});
    ++t.keysSinceFix;
    if (t.keyBuf.size() > keyBufLimit) resetWord(t);
}

// True when a job was queued and the boundary key is to be withheld: the job
// types it again after the word.
bool onWordBoundary(Pipeline& p, std::uint16_t vk, os::Handle hkl) {
    TypingState& t = p.typing;
    const Settings& s = p.settings;
    const LayoutPair pair = layoutFor(p, hkl);
    // The word leaves keyBuf at every boundary.
    t.wordKeys.assign(t.keyBuf.begin(), t.keyBuf.end());
    resetWord(t);

    const WordContext context{pair.current, pair.other, &p.enLayout, s.autoEnabled, s.spellEnabled, &s.exceptions};
    if (std::optional<WordFix> fix = decideWordFix(t.wordKeys, context)) {
        job j;
        j.kind = jobAuto;
        j.orig = std::move(fix->orig);
        j.fixed = std::move(fix->fixed);
        j.switchTo = fix->switchTo;
        j.undoTo = fix->undoTo;
        j.boundary = vk;
        if (queueJob(p, std::move(j))) return true;
        // A full queue drops the fix: the word stays as typed.
    }
    // Spaces right after a fix keep the chance to undo it; anything else ends it.
    if (t.lastJob && vk == os::vkSpace && t.keysSinceFix == 0)
        ++t.lastJob->spaces;  // the undo erases them and types them again
    else
        t.lastJob.reset();
    return false;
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

bool down(std::uint16_t vk) {
    return os::asyncKeyDown(vk);
}

void toggleAuto(Pipeline& p) {
    p.settings.autoEnabled = !p.settings.autoEnabled;
    postToMain(p, msgAutoChanged);
}

bool handleKey(Pipeline& p, std::uint16_t vk, bool pressed) {
    return handleKeyAt(p, vk, pressed, os::monotonicNanos());
}

bool handleKeyAt(Pipeline& p, std::uint16_t vk, bool pressed, std::int64_t atNanos) {
    std::lock_guard<std::mutex> lock(p.stateMu);
    TypingState& t = p.typing;

    if (isShiftKey(vk)) {
        if (pressed) {
            if (!t.shiftHeld) {
                t.shiftHeld = true;
                t.otherKeyInShift = false;
            }
        } else {
            onShiftRelease(p, atNanos);
        }
        return false;
    }
    if (!pressed) return false;

    t.otherKeyInShift = true;
    t.shiftTimes.clear();

    const bool ctrl = down(os::vkControl);
    const bool alt = down(os::vkMenu);
    const bool win = down(os::vkLWin) || down(os::vkRWin);
    // Right Alt is AltGr on the layouts that have it: Ctrl+AltGr+key types a
    // character and must never act as the chord.
    const bool chord = ctrl && down(os::vkLMenu) && !down(os::vkRMenu) && !win;

    if (chord && vk == os::vkA) {
        toggleAuto(p);
        return true;
    }
    if (chord && vk == os::vkQ) {
        postToMain(p, msgQuit);
        return true;
    }
    if (vk == os::vkCancel) {
        if (down(os::vkShift))
            postToMain(p, msgQuit);
        else
            toggleAuto(p);
        return true;
    }
    if (vk == os::vkPause) {
        if (!ctrl)
            manualFix(p);
        else if (down(os::vkShift))
            postToMain(p, msgQuit);
        else
            toggleAuto(p);
        return true;
    }
    if (isPassThroughModifier(vk)) return false;
    if (ctrl || alt || win) {
        forgetWordAndUndo(t);
        return false;
    }

    const ForegroundLayout fg = fgLayout();
    if (fg.window != t.lastWindow) {
        forgetWordAndUndo(t);
        t.lastWindow = fg.window;
    }
    if (leaveKeyAlone(t, fg.window, vk)) return false;

    if (vk == os::vkBack) {
        if (!t.keyBuf.empty()) t.keyBuf.pop_back();
        t.lastJob.reset();
        return false;
    }
    if (WordKey(vk)) {
        recordWordKey(t, vk);
        return false;
    }
    if (isBoundaryKey(vk)) return onWordBoundary(p, vk, fg.hkl);
    forgetWordAndUndo(t);
    return false;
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
