// The fake desktop: windows, layouts, keyboard, threads and time.
#include "fake_bridge/fake_system.h"

#include <algorithm>
#include <iterator>
#include <thread>

#include "lang/keyboard_layout.h"
#include "lang/unicode.h"

namespace klv::fake {
namespace {

using os::vkBack, os::vkC, os::vkCapital, os::vkControl, os::vkLControl, os::vkLMenu, os::vkLShift, os::vkMenu,
    os::vkRControl, os::vkReturn, os::vkRMenu, os::vkRShift, os::vkShift, os::vkSpace, os::vkTab;

// The low ten bits of a layout handle are its primary language: 0x04190419 & 0x3FF is 0x19, or 25,
// so Russian. A language without tables, such as hklGerman (7), gives null, and keyDownInApp then
// types nothing. The tables are built once, so the pointers stay valid.
const Layout* keyTablesFor(os::Handle hkl) {
    static const Layout en = MakeEN();
    static const Layout ru = MakeRU();
    static const Layout uk = MakeUK();
    switch (hkl & 0x3FF) {
        case 9:
            return &en;
        case 25:
            return &ru;
        case 34:
            return &uk;
        default:
            return nullptr;
    }
}

bool isDown(std::uint16_t vk) {
    return sys().keysDown.count(vk) != 0;
}
// keysDown holds the exact code each event carried: pressing vkLControl does not add vkControl.
// All three codes must be asked for, here and in the two tests below.
bool ctrlDown() {
    return isDown(vkControl) || isDown(vkLControl) || isDown(vkRControl);
}
bool altDown() {
    return isDown(vkMenu) || isDown(vkLMenu) || isDown(vkRMenu);
}
bool shiftDown() {
    return isDown(vkShift) || isDown(vkLShift) || isDown(vkRShift);
}

void eraseOneCharacter(std::u16string& text) {
    if (text.empty()) return;
    // A character outside the BMP takes two units, a high and then a low surrogate. Removing
    // U+1F600 (D83D DE00) must drop both, or half a character would stay in the text.
    const bool pair = text.size() >= 2 && text.back() >= 0xDC00 && text.back() <= 0xDFFF &&
                      text[text.size() - 2] >= 0xD800 && text[text.size() - 2] <= 0xDBFF;
    text.resize(text.size() - (pair ? 2 : 1));
}

// The application's edit control: typing replaces the selection.
void typeIntoApp(std::u16string_view units) {
    System& s = sys();
    // The selection is a string of its own, not a range in appText, so emptying it is all the
    // replacing there is; new text goes at the end.
    s.selection.clear();
    s.appText.append(units);
}

// Ctrl+C has to be looked at before the general test for Ctrl and Alt, which drops every other
// shortcut without typing.
void keyDownInApp(std::uint16_t vk) {
    System& s = sys();
    if (ctrlDown() && vk == vkC) {
        // Only the moment is noted here, nothing is copied yet: with the default delay of 40 ms
        // the copy falls due 40,000,000 ns from now.
        if (s.copyReaction.copies) s.copyDueNanos = s.nowNanos + s.copyReaction.delayMillis * 1'000'000;
        return;
    }
    if (ctrlDown() || altDown()) return;
    // Backspace removes either the selection or one character, not both.
    if (vk == vkBack) {
        if (!s.selection.empty())
            s.selection.clear();
        else
            eraseOneCharacter(s.appText);
        return;
    }
    if (vk == vkReturn) return typeIntoApp(u"\n");
    if (vk == vkSpace) return typeIntoApp(u" ");
    if (vk == vkTab) return typeIntoApp(u"\t");
    const Layout* layout = keyTablesFor(foregroundLayout());
    if (!layout) return;
    const bool letter = vk >= os::vkA && vk <= os::vkZ;
    // Caps Lock inverts Shift for the keys vkA to vkZ: both together give true != true, so lower
    // case. Other keys heed Shift alone.
    const bool upper = shiftDown() != (s.capsLock && letter);
    const char32_t cp = (upper ? layout->upper : layout->lower).find(vk);
    if (cp == KeyTable::none) return;
    std::string utf8;
    appendUtf8(utf8, cp);
    typeIntoApp(toUtf16(utf8));
}

// What the system does with an event the hook let through.
void deliver(const os::keybdInput& ki) {
    System& s = sys();
    const bool up = (ki.Flags & os::keyeventfKeyUp) != 0;
    // Unicode events carry one UTF-16 unit in Scan and leave keysDown alone. A surrogate pair
    // therefore arrives as two key-downs, and the key-ups add nothing.
    if (ki.Flags & os::keyeventfUnicode) {
        if (!up) typeIntoApp(std::u16string(1, static_cast<char16_t>(ki.Scan)));
        return;
    }
    if (up) {
        s.keysDown.erase(ki.Vk);
        return;
    }
    // Must run before the insert below. A repeated key-down finds the key already held and does
    // not toggle again; after the insert, isDown would be true every time and Caps Lock could
    // never change.
    if (ki.Vk == vkCapital && !isDown(vkCapital)) s.capsLock = !s.capsLock;
    // Recorded first, so that keyDownInApp sees a Ctrl or Alt press as held and returns early.
    s.keysDown.insert(ki.Vk);
    keyDownInApp(ki.Vk);
}

// Runs the keyboard hook for one event; true when it withheld the event.
bool throughHook(const os::keybdInput& ki, bool injected) {
    System& s = sys();
    const bool up = (ki.Flags & os::keyeventfKeyUp) != 0;
    os::kbdHookEvent event;
    // A Unicode event shows the hook vkPacket as its key, with the character's unit in scanCode.
    event.vkCode = (ki.Flags & os::keyeventfUnicode) ? os::vkPacket : ki.Vk;
    event.scanCode = ki.Scan;
    event.flags = (injected ? os::llkhfInjected : 0u) | (up ? llkhfUp : 0u);
    event.dwExtraInfo = ki.ExtraInfo;
    const bool alt = altDown();
    const std::uintptr_t message = up ? (alt ? os::wmSysKeyUp : os::wmKeyUp) : (alt ? os::wmSysKeyDown : os::wmKeyDown);
    // The hook gets the address of a local variable, so the event is valid only during the call.
    return s.keyboardHook(0, message, reinterpret_cast<std::intptr_t>(&event)) != 0;
}

// Asked from another thread, as a try_lock by the owner itself would be undefined.
bool watchedLockHeld() {
    // With no lock named the answer is false. The probe cannot tell who holds the lock: a hold by
    // another thread counts as well.
    std::mutex* lock = sys().watchedLock;
    if (!lock) return false;
    bool held = false;
    std::thread probe([&] {
        if (lock->try_lock())
            lock->unlock();
        else
            held = true;
    });
    // The join must come before held is read, since the probe writes it by reference.
    probe.join();
    return held;
}

constexpr std::int64_t nanosPerMilli = 1'000'000;

// Puts the user's scheduled events that have happened by until into the input
// queue, in the order of their times.
void admitScheduled(std::int64_t until) {
    System& s = sys();
    // Relies on scheduledInput being sorted by time, which scheduleKey and scheduleClick see to:
    // the first event still in the future ends the loop.
    while (!s.scheduledInput.empty() && s.scheduledInput.front().atNanos <= until) {
        const ScheduledInput& next = s.scheduledInput.front();
        QueuedInput event;
        event.mouse = next.mouse;
        event.mouseMessage = next.mouseMessage;
        event.ki.Vk = next.vk;
        event.ki.Flags = next.pressed ? 0 : os::keyeventfKeyUp;
        event.dueNanos = next.atNanos;
        // Walks back past events due later and stops behind those due at the same time. In a queue
        // due at 0, 10 and 20 ms, a new event for 10 lands between the old 10 and the 20.
        auto place = s.inputQueue.end();
        while (place != s.inputQueue.begin() && std::prev(place)->dueNanos > event.dueNanos) --place;
        s.inputQueue.insert(place, event);
        // next refers to this front element, so it may be erased only after its fields are copied.
        s.scheduledInput.erase(s.scheduledInput.begin());
    }
}

void noteOutcome(const QueuedInput& event, bool withheld, std::int64_t at) {
    System& s = sys();
    if (event.withheld) *event.withheld = withheld;
    // nextOrder starts at 1, so 0 can only mean an event that did not come from sendInput. Keys
    // from otherProgramKey have 0 too and are measured along with the user's.
    if (event.sendOrder == 0) {
        s.userInputDelaysMillis.push_back((at - event.dueNanos) / nanosPerMilli);
        return;
    }
    // Searches from the newest call. The index is in range because sendInput sizes withheld for
    // the full number of records.
    for (auto call = s.sendCalls.rbegin(); call != s.sendCalls.rend(); ++call)
        if (call->order == event.sendOrder) {
            call->withheld[event.record] = withheld;
            return;
        }
}

// The system works through its input queue until the time until. While the
// main thread answers (waits for messages from the moment the call starts),
// each event's hook runs as soon as the event's turn comes; while it does not,
// the event waits out the timeout and goes on without its hook.
void processInput(std::int64_t until, bool answering) {
    System& s = sys();
    // Kept from before the loop, as nowNanos moves on with each event.
    const std::int64_t answeringFrom = s.nowNanos;
    admitScheduled(until);
    while (!s.inputQueue.empty()) {
        // A copy, because the element is popped before its hook runs, and the hook may queue more
        // input.
        const QueuedInput event = s.inputQueue.front();
        // An event's turn comes when it is due or when the one before it is finished, whichever is
        // later.
        const std::int64_t start = std::max(event.dueNanos, s.inputBusyUntil);
        const HookProc hook = event.mouse ? s.mouseHook : s.keyboardHook;
        std::int64_t at = start;
        bool timedOut = false;
        if (hook != nullptr && answering) {
            // An event that waited through earlier time is answered no sooner than this call
            // begins. If one came 300 ms before the message loop resumed, its hook runs now and
            // its delay is 300 ms.
            at = std::max(start, answeringFrom);
        } else if (hook != nullptr) {
            // Example with the default 1000 ms timeout: during sleepMillis(1500), keys come at 0
            // and 200 ms. The first passes unhooked at 1000 and the hook is removed. The second,
            // held up behind it, also passes at 1000, now with no hook to wait for, so its delay
            // is 800 ms.
            at = start + s.hookTimeoutMillis * nanosPerMilli;
            timedOut = true;
        }
        // The event stays at the head of the queue, and a later call works out its time afresh. A
        // sleep shorter than the timeout thus costs no hook.
        if (at > until) break;
        s.inputQueue.pop_front();
        // The clock is set before the hook and deliver run, since both read it. The max keeps it
        // from going back for an event whose turn had already passed.
        s.nowNanos = std::max(s.nowNanos, at);
        s.inputBusyUntil = at;
        s.lastInputNanos = std::max(s.lastInputNanos, event.dueNanos);
        bool withheld = false;
        if (timedOut) {
            // Since Windows 7 a hook that once fails to answer is removed, silently.
            ++s.hookTimeouts;
            if (event.mouse) {
                s.mouseHook = nullptr;
                s.mouseHookHandle = 0;
            } else {
                s.keyboardHook = nullptr;
                s.keyboardHookHandle = 0;
            }
        } else if (hook != nullptr) {
            withheld = event.mouse ? hook(0, event.mouseMessage, 0) != 0 : throughHook(event.ki, event.injected);
        }
        // Mouse events only pass their hook; they change neither text nor key state.
        if (!withheld && !event.mouse) deliver(event.ki);
        noteOutcome(event, withheld, at);
        // Called last, so that it sees the event's effect and its recorded outcome.
        if (s.afterEvent) s.afterEvent();
    }
    // The whole span passes even when the queue ran empty early.
    s.nowNanos = std::max(s.nowNanos, until);
}

// Input made by the user now, while the program waits in its message loop.
bool userInput(QueuedInput event) {
    System& s = sys();
    bool withheld = false;
    event.dueNanos = s.nowNanos;
    event.withheld = &withheld;
    // Scheduled events already due join the queue first, so this one comes after them.
    admitScheduled(s.nowNanos);
    s.inputQueue.push_back(event);
    processInput(s.nowNanos, true);
    // The event can still be queued, for instance behind sent records spread into the future. Its
    // pointer leads to a local variable about to vanish, so it is cleared; the result is then
    // false.
    for (QueuedInput& left : s.inputQueue)
        if (left.withheld == &withheld) left.withheld = nullptr;
    return withheld;
}

}  // namespace

System& sys() {
    static System system;
    return system;
}

void noteCallUnderLock(const char* name) {
    if (watchedLockHeld()) sys().callsUnderLock.emplace_back(name);
}

// The System object is overwritten in place, so references from sys() stay valid. What must
// outlive it is saved first and put back after.
void reset() {
    System& s = sys();
    const HookProc keyboard = s.keyboardHook;
    const HookProc mouse = s.mouseHook;
    std::mutex* lock = s.watchedLock;
    std::function<void()> afterEvent = std::move(s.afterEvent);
    s = System{};
    s.afterEvent = std::move(afterEvent);
    // This flag lives outside System, so the assignment above does not touch it.
    watchCallsUnderLock = false;
    s.keyboardHook = keyboard;
    s.mouseHook = mouse;
    s.watchedLock = lock;
    s.installedLayouts = {hklEnglish, hklRussian};
    setForeground(0x100, 7, hklEnglish);
}

// The layout belongs to the thread, not the window: two windows on one thread share it, and
// changing it for one changes it for the other.
void setForeground(os::Handle window, os::ThreadId thread, os::Handle hkl) {
    System& s = sys();
    s.foreground = window;
    s.windowThreads[window] = thread;
    s.threadLayouts[thread] = hkl;
}

void setForegroundLayout(os::Handle hkl) {
    System& s = sys();
    s.threadLayouts[s.windowThreads[s.foreground]] = hkl;
}

// The focus goes to the thread of the window in front at this moment, so setForeground has to come
// first.
void focusControl(os::Handle control, std::u16string className, std::uint32_t style) {
    System& s = sys();
    s.threadFocus[s.windowThreads[s.foreground]] = control;
    s.windowClasses[control] = std::move(className);
    s.windowStyles[control] = style;
}

os::Handle foregroundLayout() {
    System& s = sys();
    // operator[] adds missing entries: a foreground window never registered gets thread 0, and a
    // thread without a layout gets layout 0, for which there are no key tables.
    return s.threadLayouts[s.windowThreads[s.foreground]];
}

bool timerFires(std::uintptr_t id) {
    System& s = sys();
    const auto due = s.timerDue.find(id);
    if (due == s.timerDue.end() || due->second > s.nowNanos) return false;
    // The next period counts from now, not from the missed time. A 100 ms timer due at 100 but
    // asked about at 350 fires once and is next due at 450, so missed periods do not pile up.
    due->second = s.nowNanos + static_cast<std::int64_t>(s.timerPeriods[id]) * nanosPerMilli;
    return true;
}

bool userKey(std::uint16_t vk, bool pressed, std::uintptr_t extraInfo) {
    QueuedInput event;
    event.ki.Vk = vk;
    event.ki.Flags = pressed ? 0 : os::keyeventfKeyUp;
    event.ki.ExtraInfo = extraInfo;
    return userInput(event);
}

bool otherProgramKey(std::uint16_t vk, bool pressed, std::uintptr_t extraInfo) {
    QueuedInput event;
    event.ki.Vk = vk;
    event.ki.Flags = pressed ? 0 : os::keyeventfKeyUp;
    event.ki.ExtraInfo = extraInfo;
    // Marks the event for the hook only; in all else it travels like a user's key.
    event.injected = true;
    return userInput(event);
}

bool tap(std::uint16_t vk) {
    const bool withheld = userKey(vk, true);
    // The key-up is sent even when the key-down was withheld; its own outcome is dropped.
    userKey(vk, false);
    return withheld;
}

void typeWord(std::string_view letters) {
    for (char c : letters) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital) userKey(vkLShift, true);
        // The virtual key of a letter is its ASCII capital: 'c' - 'a' + 'A' gives 'C', 0x43.
        // Anything but a letter would come out as some unrelated key.
        tap(static_cast<std::uint16_t>(capital ? c : c - 'a' + 'A'));
        if (capital) userKey(vkLShift, false);
    }
}

void click(std::uint32_t message) {
    QueuedInput event;
    event.mouse = true;
    event.mouseMessage = message;
    userInput(event);
}

void advanceMillis(std::int64_t ms) {
    processInput(sys().nowNanos + ms * nanosPerMilli, true);
}

void loopWaits() {
    // The end is the present moment, so what is due gets handled without time passing.
    processInput(sys().nowNanos, true);
}

void scheduleKey(std::int64_t atMillis, std::uint16_t vk, bool pressed) {
    System& s = sys();
    s.scheduledInput.push_back({s.nowNanos + atMillis * nanosPerMilli, false, 0, vk, pressed});
    // admitScheduled needs the earliest event in front. The stable sort keeps events of the same
    // moment in the order they were scheduled, so a key-down stays before its key-up.
    std::stable_sort(s.scheduledInput.begin(), s.scheduledInput.end(),
                     [](const ScheduledInput& a, const ScheduledInput& b) { return a.atNanos < b.atNanos; });
}

void scheduleClick(std::int64_t atMillis, std::uint32_t message) {
    System& s = sys();
    s.scheduledInput.push_back({s.nowNanos + atMillis * nanosPerMilli, true, message, 0, false});
    std::stable_sort(s.scheduledInput.begin(), s.scheduledInput.end(),
                     [](const ScheduledInput& a, const ScheduledInput& b) { return a.atNanos < b.atNanos; });
}

// Unlike a removal in processInput, this does not count in hookTimeouts.
void dropKeyboardHook() {
    sys().keyboardHook = nullptr;
    sys().keyboardHookHandle = 0;
}

std::string appTextUtf8() {
    return fromUtf16(sys().appText);
}

// Includes records the system refused, as each call keeps all it was given; SendCall::taken tells
// how many went in.
std::vector<os::input> allSentRecords() {
    std::vector<os::input> all;
    for (const SendCall& call : sys().sendCalls) all.insert(all.end(), call.records.begin(), call.records.end());
    return all;
}

}  // namespace klv::fake

namespace klv::os {

using fake::sys;

Handle foregroundWindow() {
    fake::noteSystemCall("foregroundWindow");
    return sys().foreground;
}

ThreadId windowThread(Handle window) {
    fake::noteSystemCall("windowThread");
    const auto it = sys().windowThreads.find(window);
    return it == sys().windowThreads.end() ? 0 : it->second;
}

Handle keyboardLayout(ThreadId thread) {
    fake::noteSystemCall("keyboardLayout");
    const auto it = sys().threadLayouts.find(thread);
    return it == sys().threadLayouts.end() ? 0 : it->second;
}

std::vector<Handle> keyboardLayoutList() {
    fake::noteSystemCall("keyboardLayoutList");
    return sys().installedLayouts;
}

bool guiThreadFocus(ThreadId thread, Handle& focus) {
    fake::noteSystemCall("guiThreadFocus");
    // Noted before the forced failure, so failed queries are on record too. A thread without focus
    // is no failure: it gives true and focus 0.
    sys().guiThreadInfoQueries.push_back(thread);
    if (sys().guiThreadInfoFails) return false;
    const auto it = sys().threadFocus.find(thread);
    focus = it == sys().threadFocus.end() ? 0 : it->second;
    return true;
}

// Setting an id again replaces its period and restarts it from now. Windows other than the
// program's are ignored.
void setTimer(Handle window, std::uintptr_t id, std::uint32_t ms) {
    fake::noteSystemCall("setTimer");
    fake::System& s = sys();
    if (window != s.programWindow) return;
    s.timerPeriods[id] = ms;
    s.timerDue[id] = s.nowNanos + static_cast<std::int64_t>(ms) * fake::nanosPerMilli;
}

void killTimer(Handle window, std::uintptr_t id) {
    fake::noteSystemCall("killTimer");
    fake::System& s = sys();
    if (window != s.programWindow) return;
    s.timerPeriods.erase(id);
    s.timerDue.erase(id);
}

void postMessage(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    fake::noteSystemCall("postMessage");
    fake::System& s = sys();
    // For the program's own window only the message number is kept, and no place in the order is
    // used up.
    if (window == s.programWindow) {
        s.programMessages.push_back(message);
        return;
    }
    // The counter is shared with sendInput, so a test can tell whether a message went out before
    // or after some keys.
    s.postedMessages.push_back({window, message, wParam, lParam, s.nextOrder++});
    if (message != wmInputLangChangeRequest) return;
    // Like Windows, the window's thread takes an installed layout it is asked for.
    const Handle hkl = static_cast<Handle>(lParam);
    // A layout that is not installed is ignored: after reset(), asking for hklGerman changes
    // nothing.
    for (Handle installed : s.installedLayouts)
        if (installed == hkl) {
            const auto it = s.windowThreads.find(window);
            if (it != s.windowThreads.end()) s.threadLayouts[it->second] = hkl;
        }
}

std::uint32_t sendInput(std::span<const input> records) {
    fake::noteSystemCall("sendInput");
    fake::System& s = sys();
    fake::SendCall call;
    call.records.assign(records.begin(), records.end());
    call.lockHeld = fake::watchedLockHeld();
    call.order = s.nextOrder++;
    call.withheld.assign(records.size(), false);
    // With three records and sendInputAccepts at 2, two are queued and 2 is returned. The third
    // stays in the record with withheld false, though no hook saw it.
    call.taken = std::min(records.size(), s.sendInputAccepts.value_or(records.size()));
    // Queued only: the hook sees these when this thread next waits for messages.
    // The events refused never reach a hook.
    for (std::size_t i = 0; i < call.taken; ++i) {
        fake::QueuedInput event;
        event.ki = records[i].Ki;
        event.injected = true;
        // With a spread of 5 ms, three records fall due 0, 5 and 10 ms from now; with 0 they share
        // one moment.
        event.dueNanos = s.nowNanos + static_cast<std::int64_t>(i) * s.sendInputSpreadMillis * fake::nanosPerMilli;
        event.sendOrder = call.order;
        event.record = i;
        s.inputQueue.push_back(event);
    }
    const auto taken = static_cast<std::uint32_t>(call.taken);
    // Noted before any of its events can run, as nothing is processed in this function;
    // noteOutcome finds the call by its order.
    s.sendCalls.push_back(std::move(call));
    return taken;
}

bool asyncKeyDown(std::uint16_t vk) {
    fake::noteSystemCall("asyncKeyDown");
    // The general codes answer for either side, so a held vkLShift also reads as vkShift. Other
    // codes are looked up exactly.
    if (vk == vkShift) return fake::shiftDown();
    if (vk == vkControl) return fake::ctrlDown();
    if (vk == vkMenu) return fake::altDown();
    return fake::isDown(vk);
}

bool keyToggled(std::uint16_t vk) {
    fake::noteSystemCall("keyToggled");
    return vk == vkCapital && sys().capsLock;
}

std::intptr_t callNextHook(int, std::uintptr_t, std::intptr_t) {
    fake::noteSystemCall("callNextHook");
    ++sys().nextHookCalls;
    // Zero means the event is let through, so a hook that returns this result does not withhold
    // it.
    return 0;
}

ThreadId currentThreadId() {
    fake::noteSystemCall("currentThreadId");
    return sys().mainThread;
}

// The clock stands still between calls that process input: code that polls it without waiting or
// sleeping would never see time pass.
std::int64_t monotonicNanos() {
    fake::noteSystemCall("monotonicNanos");
    return sys().nowNanos;
}

void waitAnsweringHooks(std::uint32_t ms) {
    fake::noteSystemCall("waitAnsweringHooks");
    fake::System& s = sys();
    s.waits.push_back(ms);
    // A hook procedure that runs now takes stateMu: holding it here would
    // deadlock the thread on itself.
    if (fake::watchedLockHeld()) s.waitedWithLockHeld = true;
    fake::processInput(s.nowNanos + static_cast<std::int64_t>(ms) * fake::nanosPerMilli, true);
}

void sleepMillis(std::uint32_t ms) {
    fake::noteSystemCall("sleepMillis");
    fake::System& s = sys();
    s.sleeps.push_back(ms);
    // The same passage of time as in waitAnsweringHooks, but unanswered, so a long enough sleep
    // loses the hook an event is waiting for.
    fake::processInput(s.nowNanos + static_cast<std::int64_t>(ms) * fake::nanosPerMilli, false);
}

Handle installHook(int idHook, HookProc proc) {
    fake::noteSystemCall("installHook");
    fake::System& s = sys();
    // Refused before a handle is given out or a count raised, so the install counters show
    // successes only.
    if (s.hookInstallFails || (idHook != whKeyboardLL && idHook != whMouseLL)) return 0;
    const Handle handle = s.nextHookHandle++;
    if (idHook == whKeyboardLL) {
        // There is one place per kind: a second install replaces the first procedure, whose handle
        // then no longer matches in removeHook.
        s.keyboardHook = proc;
        s.keyboardHookHandle = handle;
        ++s.keyboardHookInstalls;
    } else {
        s.mouseHook = proc;
        s.mouseHookHandle = handle;
        ++s.mouseHookInstalls;
    }
    return handle;
}

void removeHook(Handle hook) {
    fake::noteSystemCall("removeHook");
    fake::System& s = sys();
    // An empty place has handle 0, as does a hook set directly by a test. Without this check,
    // removing 0 would match and clear them.
    if (hook == 0) return;
    if (hook == s.keyboardHookHandle) {
        s.keyboardHook = nullptr;
        s.keyboardHookHandle = 0;
    }
    if (hook == s.mouseHookHandle) {
        s.mouseHook = nullptr;
        s.mouseHookHandle = 0;
    }
}

std::uint32_t lastInputTick() {
    fake::noteSystemCall("lastInputTick");
    // Milliseconds cut to 32 bits, on the same clock as tickCount, so the unsigned difference of
    // the two is the idle time even across a wrap.
    return static_cast<std::uint32_t>(sys().lastInputNanos / fake::nanosPerMilli);
}

std::uint32_t tickCount() {
    fake::noteSystemCall("tickCount");
    return static_cast<std::uint32_t>(sys().nowNanos / fake::nanosPerMilli);
}

}  // namespace klv::os
