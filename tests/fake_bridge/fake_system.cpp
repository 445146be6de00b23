// The fake desktop: windows, layouts, keyboard, threads and time.
#include "fake_bridge/fake_system.h"

#include <thread>

#include "lang/keyboard_layout.h"
#include "lang/unicode.h"

namespace klv::fake {
namespace {

constexpr std::uint16_t vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18, vkCapital = 20,
                        vkSpace = 32, vkC = 0x43;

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
bool ctrlDown() {
    return isDown(vkControl) || isDown(162) || isDown(163);
}
bool altDown() {
    return isDown(vkMenu) || isDown(164) || isDown(165);
}
bool shiftDown() {
    return isDown(vkShift) || isDown(160) || isDown(161);
}

void eraseOneCharacter(std::u16string& text) {
    if (text.empty()) return;
    const bool pair = text.size() >= 2 && text.back() >= 0xDC00 && text.back() <= 0xDFFF &&
                      text[text.size() - 2] >= 0xD800 && text[text.size() - 2] <= 0xDBFF;
    text.resize(text.size() - (pair ? 2 : 1));
}

// The application's edit control: typing replaces the selection.
void typeIntoApp(std::u16string_view units) {
    System& s = sys();
    s.selection.clear();
    s.appText.append(units);
}

void keyDownInApp(std::uint16_t vk) {
    System& s = sys();
    if (ctrlDown() && vk == vkC) {
        if (s.copyReaction.copies) s.copyDueNanos = s.nowNanos + s.copyReaction.delayMillis * 1'000'000;
        return;
    }
    if (ctrlDown() || altDown()) return;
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
    const bool letter = vk >= 'A' && vk <= 'Z';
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
    if (ki.Flags & os::keyeventfUnicode) {
        if (!up) typeIntoApp(std::u16string(1, static_cast<char16_t>(ki.Scan)));
        return;
    }
    if (up) {
        s.keysDown.erase(ki.Vk);
        return;
    }
    if (ki.Vk == vkCapital && !isDown(vkCapital)) s.capsLock = !s.capsLock;
    s.keysDown.insert(ki.Vk);
    keyDownInApp(ki.Vk);
}

// Runs the keyboard hook for one event; true when it withheld the event.
bool throughHook(const os::keybdInput& ki, bool injected) {
    System& s = sys();
    if (!s.keyboardHook) return false;
    const bool up = (ki.Flags & os::keyeventfKeyUp) != 0;
    os::kbdHookEvent event;
    event.vkCode = (ki.Flags & os::keyeventfUnicode) ? vkPacket : ki.Vk;
    event.scanCode = ki.Scan;
    event.flags = (injected ? os::llkhfInjected : 0u) | (up ? llkhfUp : 0u);
    event.dwExtraInfo = ki.ExtraInfo;
    const bool alt = altDown();
    const std::uintptr_t message = up ? (alt ? os::wmSysKeyUp : os::wmKeyUp) : (alt ? os::wmSysKeyDown : os::wmKeyDown);
    return s.keyboardHook(0, message, reinterpret_cast<std::intptr_t>(&event)) != 0;
}

// Asked from another thread, as a try_lock by the owner itself would be undefined.
bool watchedLockHeld() {
    std::mutex* lock = sys().watchedLock;
    if (!lock) return false;
    bool held = false;
    std::thread probe([&] {
        if (lock->try_lock())
            lock->unlock();
        else
            held = true;
    });
    probe.join();
    return held;
}

}  // namespace

System& sys() {
    static System system;
    return system;
}

void reset() {
    System& s = sys();
    const HookProc keyboard = s.keyboardHook;
    const HookProc mouse = s.mouseHook;
    std::mutex* lock = s.watchedLock;
    s = System{};
    s.keyboardHook = keyboard;
    s.mouseHook = mouse;
    s.watchedLock = lock;
    s.installedLayouts = {hklEnglish, hklRussian};
    setForeground(0x100, 7, hklEnglish);
}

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

void focusControl(os::Handle control, std::u16string className, std::uint32_t style) {
    System& s = sys();
    s.threadFocus[s.windowThreads[s.foreground]] = control;
    s.windowClasses[control] = std::move(className);
    s.windowStyles[control] = style;
}

os::Handle foregroundLayout() {
    System& s = sys();
    return s.threadLayouts[s.windowThreads[s.foreground]];
}

bool userKey(std::uint16_t vk, bool pressed) {
    os::keybdInput ki;
    ki.Vk = vk;
    ki.Flags = pressed ? 0 : os::keyeventfKeyUp;
    if (throughHook(ki, false)) return true;
    deliver(ki);
    return false;
}

bool tap(std::uint16_t vk) {
    const bool withheld = userKey(vk, true);
    userKey(vk, false);
    return withheld;
}

void typeWord(std::string_view letters) {
    for (char c : letters) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital) userKey(160, true);
        tap(static_cast<std::uint16_t>(capital ? c : c - 'a' + 'A'));
        if (capital) userKey(160, false);
    }
}

void click(std::uint32_t message) {
    if (sys().mouseHook) sys().mouseHook(0, message, 0);
}

void advanceMillis(std::int64_t ms) {
    sys().nowNanos += ms * 1'000'000;
}

std::string appTextUtf8() {
    return fromUtf16(sys().appText);
}

std::vector<os::input> allSentRecords() {
    std::vector<os::input> all;
    for (const SendCall& call : sys().sendCalls) all.insert(all.end(), call.records.begin(), call.records.end());
    return all;
}

}  // namespace klv::fake

namespace klv::os {

using fake::sys;

Handle foregroundWindow() {
    return sys().foreground;
}

ThreadId windowThread(Handle window) {
    const auto it = sys().windowThreads.find(window);
    return it == sys().windowThreads.end() ? 0 : it->second;
}

Handle keyboardLayout(ThreadId thread) {
    const auto it = sys().threadLayouts.find(thread);
    return it == sys().threadLayouts.end() ? 0 : it->second;
}

std::vector<Handle> keyboardLayoutList() {
    return sys().installedLayouts;
}

bool guiThreadFocus(ThreadId thread, Handle& focus) {
    if (sys().guiThreadInfoFails) return false;
    const auto it = sys().threadFocus.find(thread);
    focus = it == sys().threadFocus.end() ? 0 : it->second;
    return true;
}

void postMessage(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    fake::System& s = sys();
    s.postedMessages.push_back({window, message, wParam, lParam, s.nextOrder++});
    if (message != wmInputLangChangeRequest) return;
    // Like Windows, the window's thread takes an installed layout it is asked for.
    const Handle hkl = static_cast<Handle>(lParam);
    for (Handle installed : s.installedLayouts)
        if (installed == hkl) {
            const auto it = s.windowThreads.find(window);
            if (it != s.windowThreads.end()) s.threadLayouts[it->second] = hkl;
        }
}

std::uint32_t sendInput(std::span<const input> records) {
    fake::System& s = sys();
    fake::SendCall call;
    call.records.assign(records.begin(), records.end());
    call.lockHeld = fake::watchedLockHeld();
    call.order = s.nextOrder++;
    for (const input& record : records) {
        const bool withheld = fake::throughHook(record.Ki, true);
        call.withheld.push_back(withheld);
        if (!withheld) fake::deliver(record.Ki);
    }
    s.sendCalls.push_back(std::move(call));
    return static_cast<std::uint32_t>(records.size());
}

bool asyncKeyDown(std::uint16_t vk) {
    if (vk == 16) return fake::shiftDown();
    if (vk == 17) return fake::ctrlDown();
    if (vk == 18) return fake::altDown();
    return fake::isDown(vk);
}

bool keyToggled(std::uint16_t vk) {
    return vk == 20 && sys().capsLock;
}

std::intptr_t callNextHook(int, std::uintptr_t, std::intptr_t) {
    ++sys().nextHookCalls;
    return 0;
}

ThreadId currentThreadId() {
    return sys().mainThread;
}

void postThreadMessage(ThreadId thread, std::uint32_t message) {
    sys().threadMessages.push_back({thread, message});
}

std::int64_t monotonicNanos() {
    return sys().nowNanos;
}

void sleepMillis(std::uint32_t ms) {
    sys().sleeps.push_back(ms);
    fake::advanceMillis(ms);
}

}  // namespace klv::os
