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

constexpr std::uint16_t vkCancel = 3, vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18,
                        vkPause = 19, vkCapital = 20, vkSpace = 32, vkA = 65, vkQ = 81, vkLWin = 91, vkRWin = 92,
                        vkLShift = 160, vkRShift = 161, vkLMenu = 164, vkRMenu = 165;

constexpr std::uint32_t llkhfExtended = 0x01;

bool isShiftKey(std::uint16_t vk) {
    return vk == vkShift || vk == vkLShift || vk == vkRShift;
}

bool isPassThroughModifier(std::uint16_t vk) {
    switch (vk) {
        case 17:
        case 162:
        case 163:  // Ctrl
        case 18:
        case 164:
        case 165:  // Alt
        case 91:
        case 92:  // Win
        case 20:  // Caps Lock
            return true;
        default:
            return false;
    }
}

bool isBoundaryKey(std::uint16_t vk) {
    return vk == vkSpace || vk == vkTab || vk == vkReturn;
}

// Caps Lock does not reach the slash and backslash keys: their shifted level
// is never a capital in any of the layouts.
bool capsLockKey(std::uint16_t vk) {
    return WordKey(vk) && vk != 191 && vk != 220;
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
    const bool capsLock = os::keyToggled(vkCapital);
    bool upper = down(vkShift);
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
    if (lastJob && vk == vkSpace && keysSinceFix == 0)
        ++lastJob->spaces;  // the undo erases them and types them again
    else
        lastJob.reset();
    return false;
}

}  // namespace

bool WordKey(std::uint16_t vk) {
    if (vk >= 65 && vk <= 90) return true;
    switch (vk) {
        case 186:
        case 188:
        case 190:
        case 191:
        case 192:
        case 219:
        case 220:
        case 221:
        case 222:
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

    const bool ctrl = down(vkControl);
    const bool alt = down(vkMenu);
    const bool win = down(vkLWin) || down(vkRWin);
    // Right Alt is AltGr on the layouts that have it: Ctrl+AltGr+key types a
    // character and must never act as the chord.
    const bool chord = ctrl && down(vkLMenu) && !down(vkRMenu) && !win;

    if (chord && vk == vkA) {
        toggleAuto();
        return true;
    }
    if (chord && vk == vkQ) {
        postToMain(msgQuit);
        return true;
    }
    if (vk == vkCancel) {
        if (down(vkShift))
            postToMain(msgQuit);
        else
            toggleAuto();
        return true;
    }
    if (vk == vkPause) {
        if (!ctrl)
            manualFix();
        else if (down(vkShift))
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

    if (vk == vkBack) {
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
        const bool extended = (event->flags & llkhfExtended) != 0;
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
