#include "pipeline/full_screen.h"

#include <array>
#include <string_view>

#include "bridge/focus_and_integrity.h"
#include "pipeline/held_keys.h"
#include "pipeline/hook_health.h"
#include "pipeline/key_capture.h"
#include "pipeline/left_alone.h"

namespace klv {

namespace {

// The desktop itself: the shell's wallpaper windows and the system's desktop
// window, each as large as the screen and without a frame.
bool isDesktopClass(std::u16string_view className) {
    static constexpr std::array<std::u16string_view, 3> classes{u"Progman", u"WorkerW", u"#32769"};
    for (std::u16string_view c : classes)
        if (c == className) return true;
    return false;
}

bool covers(const os::rect& outer, const os::rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool empty(const os::rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool shellSaysFullScreen(std::uint32_t state) {
    return state == os::qunsBusy || state == os::qunsRunningD3dFullScreen || state == os::qunsPresentationMode;
}

bool framed(std::uint32_t style) {
    return (style & (os::wsCaption | os::wsThickFrame)) != 0;
}

// Called four times a second, so it asks the system as little as it can:
// what the window is (its program, its rule) only when another window came to
// the front, where it lies only when it has no frame or the shell reports
// full screen, and its class and monitor only when it came or moved (under
// Wine the monitor alone costs more than the rest).
bool fullScreenInFront(Pipeline& p, std::int64_t nowNanos) {
    Foreground& front = p.front;
    const os::Handle window = os::foregroundWindow();
    if (window != front.window || os::windowProcess(window) != front.facts.process) noteForeground(p, nowNanos);
    if (front.window == 0 || front.keepHooks || front.facts.shell) return false;
    ScreenFacts facts;
    facts.style = os::windowStyle(front.window);
    facts.notificationState = os::userNotificationState();
    // Neither can make a framed window full screen.
    if (framed(facts.style) && !shellSaysFullScreen(facts.notificationState)) return false;
    if (!os::windowRect(front.window, facts.window)) return false;
    if (front.window != front.placedWindow || !(facts.window == front.placement)) {
        front.placedWindow = 0;
        front.placedClass = os::windowClassName(front.window);
        if (!os::monitorRect(front.window, front.placedMonitor)) return false;
        front.placedWindow = front.window;
        front.placement = facts.window;
    }
    facts.className = front.placedClass;
    facts.monitor = front.placedMonitor;
    return isFullScreen(facts);
}

// With the program's own typing in flight the hook must stay until its events
// are back and the keys held behind it typed again.
bool removeHooks(Pipeline& p, std::int64_t nowNanos) {
    if (!typingSettled(p, nowNanos)) return false;
    os::removeHook(p.hooks.keyboard);
    os::removeHook(p.hooks.mouse);
    p.hooks.keyboard = 0;
    p.hooks.mouse = 0;
    p.hooks.removedForFullScreen = true;
    // What comes next is typed unseen: no word, Shift or undo survives it.
    forgetTyping(p);
    return true;
}

}  // namespace

bool isFullScreen(const ScreenFacts& facts) {
    if (facts.shell || isDesktopClass(facts.className)) return false;
    if (shellSaysFullScreen(facts.notificationState)) return true;
    return !framed(facts.style) && !empty(facts.monitor) && covers(facts.window, facts.monitor);
}

bool checkFullScreen(Pipeline& p, std::int64_t nowNanos) {
    const bool pause = p.settings.fullScreenPause && fullScreenInFront(p, nowNanos);
    if (pause == p.hooks.removedForFullScreen) return false;
    if (pause) return removeHooks(p, nowNanos);
    p.hooks.removedForFullScreen = false;
    // A hook that cannot be installed now is tried again by checkHooks.
    installHooks(p.hooks);
    forgetTyping(p);
    return true;
}

}  // namespace klv
