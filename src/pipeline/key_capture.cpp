#include "pipeline/key_capture.h"

#include <utility>

#include "bridge/keystrokes.h"
#include "lang/word_boundary.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/held_keys.h"
#include "pipeline/hook_health.h"
#include "pipeline/left_alone.h"
#include "pipeline/typing_state.h"

namespace klv {

bool shiftHeld = false;
bool otherKeyInShift = false;
std::vector<std::int64_t> shiftTimes;
os::Handle lastWindow = 0;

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

// The finished word while a boundary decides on it; guarded by stateMu.
std::vector<Key> wordKeys;

void postToMain(std::uint32_t message) {
    os::postMessage(mainWindow, message, 0, 0);
}

void forgetWordAndUndo() {
    resetWord();
    lastJob.reset();
}

void onShiftRelease(std::int64_t atNanos) {
    shiftHeld = false;
    if (otherKeyInShift) return;
    shiftTimes.push_back(atNanos);
    while (shiftTimes.size() > 2) shiftTimes.erase(shiftTimes.begin());
    if (shiftTimes.size() == 2 && shiftTimes[1] - shiftTimes[0] < doubleShiftWindow) {
        shiftTimes.clear();
        manualFix();
    }
}

void recordWordKey(std::uint16_t vk) {
    const bool capsLock = os::keyToggled(os::vkCapital);
    bool upper = down(os::vkShift);
    if (capsLock && capsLockKey(vk)) upper = !upper;
    keyBuf.push_back(Key{vk, upper});
    ++keysSinceFix;
    if (keyBuf.size() > keyBufLimit) resetWord();
}

// True when a job was queued and the boundary key is to be withheld: the job
// types it again after the word.
bool onWordBoundary(std::uint16_t vk, os::Handle hkl) {
    const LayoutPair pair = layoutFor(hkl);
    // The word leaves keyBuf at every boundary; the copy keeps its storage
    // from word to word so a boundary does not allocate for it.
    wordKeys.assign(keyBuf.begin(), keyBuf.end());
    resetWord();

    const WordContext context{pair.current, pair.other, &enLayout, autoEnabled, spellEnabled, &exceptions};
    if (std::optional<WordFix> fix = decideWordFix(wordKeys, context)) {
        job j;
        j.kind = jobAuto;
        j.orig = std::move(fix->orig);
        j.fixed = std::move(fix->fixed);
        j.switchTo = fix->switchTo;
        j.undoTo = fix->undoTo;
        j.boundary = vk;
        if (jobQueue.tryPut(std::move(j))) {
            postToMain(msgRunJobs);
            return true;
        }
        // A full queue drops the fix: the word stays as typed.
    }
    // Spaces right after a fix keep the chance to undo it; anything else ends it.
    if (lastJob && vk == os::vkSpace && keysSinceFix == 0)
        ++lastJob->spaces;  // the undo erases them and types them again
    else
        lastJob.reset();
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

void toggleAuto() {
    autoEnabled = !autoEnabled;
    postToMain(msgAutoChanged);
}

bool handleKey(std::uint16_t vk, bool pressed) {
    return handleKeyAt(vk, pressed, os::monotonicNanos());
}

bool handleKeyAt(std::uint16_t vk, bool pressed, std::int64_t atNanos) {
    std::lock_guard<std::mutex> lock(stateMu);

    if (isShiftKey(vk)) {
        if (pressed) {
            if (!shiftHeld) {
                shiftHeld = true;
                otherKeyInShift = false;
            }
        } else {
            onShiftRelease(atNanos);
        }
        return false;
    }
    if (!pressed) return false;

    otherKeyInShift = true;
    shiftTimes.clear();

    const bool ctrl = down(os::vkControl);
    const bool alt = down(os::vkMenu);
    const bool win = down(os::vkLWin) || down(os::vkRWin);
    // Right Alt is AltGr on the layouts that have it: Ctrl+AltGr+key types a
    // character and must never act as the chord.
    const bool chord = ctrl && down(os::vkLMenu) && !down(os::vkRMenu) && !win;

    if (chord && vk == os::vkA) {
        toggleAuto();
        return true;
    }
    if (chord && vk == os::vkQ) {
        postToMain(msgQuit);
        return true;
    }
    if (vk == os::vkCancel) {
        if (down(os::vkShift))
            postToMain(msgQuit);
        else
            toggleAuto();
        return true;
    }
    if (vk == os::vkPause) {
        if (!ctrl)
            manualFix();
        else if (down(os::vkShift))
            postToMain(msgQuit);
        else
            toggleAuto();
        return true;
    }
    if (isPassThroughModifier(vk)) return false;
    if (ctrl || alt || win) {
        forgetWordAndUndo();
        return false;
    }

    const ForegroundLayout fg = fgLayout();
    if (fg.window != lastWindow) {
        forgetWordAndUndo();
        lastWindow = fg.window;
    }
    if (leaveKeyAlone(fg.window, vk)) return false;

    if (vk == os::vkBack) {
        if (!keyBuf.empty()) keyBuf.pop_back();
        lastJob.reset();
        return false;
    }
    if (WordKey(vk)) {
        recordWordKey(vk);
        return false;
    }
    if (isBoundaryKey(vk)) return onWordBoundary(vk, fg.hkl);
    forgetWordAndUndo();
    return false;
}

std::intptr_t keyboardProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept {
    noteHookCall();
    if (code == 0) {
        const auto* event = reinterpret_cast<const os::kbdHookEvent*>(lParam);
        const auto vk = static_cast<std::uint16_t>(event->vkCode & 0xFFFF);
        const auto scan = static_cast<std::uint16_t>(event->scanCode & 0xFFFF);
        const bool pressed = wParam == os::wmKeyDown || wParam == os::wmSysKeyDown;
        const bool extended = (event->flags & os::llkhfExtended) != 0;
        try {
            if (event->dwExtraInfo == injectMarker) {
                // The program's own typing: never recorded, and it ends the flight.
                ownEventBack();
            } else if (event->dwExtraInfo == replayMarker) {
                if (replayedKeyBack(vk, scan, pressed, extended)) return 1;
            } else if ((event->flags & os::llkhfInjected) == 0) {
                // Events synthesized by other programs are not typing.
                if (holdUserKey(vk, scan, pressed, extended)) return 1;
                if (handleKey(vk, pressed)) return 1;
            }
        } catch (...) {
            // Out of memory or a failed lock: let the key reach the application.
        }
    }
    return os::callNextHook(code, wParam, lParam);
}

std::intptr_t mouseProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept {
    noteHookCall();
    if (code == 0 && (wParam == os::wmLButtonDown || wParam == os::wmRButtonDown || wParam == os::wmMButtonDown)) {
        try {
            std::lock_guard<std::mutex> lock(stateMu);
            forgetWordAndUndo();
        } catch (...) {
            // A lock that cannot be taken leaves the word; the click still passes.
        }
    }
    return os::callNextHook(code, wParam, lParam);
}

void forgetTyping() {
    std::lock_guard<std::mutex> lock(stateMu);
    forgetWordAndUndo();
    shiftHeld = false;
    otherKeyInShift = false;
    shiftTimes.clear();
}

}  // namespace klv
