// A scripted, recording stand-in for the operating system behind bridge.h.
//
// Tests set the scene (foreground window and its layout, installed layouts,
// focus, key states, clock, clipboard), drive the hook procedures as a user
// would, and read back what the program did. Like Windows, every event given
// to sendInput goes through the installed keyboard hook flagged injected, and
// only events the hook lets pass reach the "application".
//
// Input reaches the hooks as Windows delivers it: one event after the other,
// each by a message sent to the thread that installed the hooks (the program's
// main thread), so only while that thread waits for messages: in its message
// loop (the test driving the user's keys, loopWaits, advanceMillis) or in
// waitAnsweringHooks. Code of the program takes no time; during a plain
// sleepMillis nothing is answered, and an event left unanswered for
// hookTimeoutMillis goes on without the hook, counts in hookTimeouts, and the
// system removes that hook without notice. Every event behind it waits too.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/focus_and_integrity.h"
#include "bridge/window_placement.h"

namespace klv::fake {

using HookProc = os::HookProc;

inline constexpr std::uint32_t llkhfUp = 0x80;

struct SendCall {
    std::vector<os::input> records;
    std::vector<bool> withheld;  // per record: the hook returned non-zero
    std::size_t taken = 0;       // how many records the system inserted, from the first
    bool lockHeld = false;       // the watched lock was held during the call
    std::uint64_t order = 0;     // place among all send calls and posted window messages
};

struct PostedMessage {
    os::Handle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint64_t order = 0;
};

// One event in the system's input queue, waiting for the hook of its kind.
struct QueuedInput {
    bool mouse = false;
    std::uint32_t mouseMessage = 0;
    os::keybdInput ki;
    bool injected = false;
    std::int64_t dueNanos = 0;    // when it entered the queue
    std::uint64_t sendOrder = 0;  // the SendCall it came from; 0: the user's own input
    std::size_t record = 0;       // its place in that call
    bool* withheld = nullptr;     // where a user event's outcome goes
};

// A user event that happens at a given moment, whatever the program is doing.
struct ScheduledInput {
    std::int64_t atNanos = 0;
    bool mouse = false;
    std::uint32_t mouseMessage = 0;
    std::uint16_t vk = 0;
    bool pressed = false;
};

// What the foreground application does when it receives Ctrl+C.
struct CopyReaction {
    bool copies = true;                  // false: the clipboard never changes
    std::int64_t delayMillis = 40;       // the copy lands this long after Ctrl+C
    bool asText = true;                  // false: it copies something that is not text
    std::optional<std::u16string> text;  // what it copies; none: the selection
};

// What a format on the clipboard holds, as a reader of it would find it.
struct ClipboardItem {
    enum class Kind {
        memory,        // global memory holding the bytes
        handle,        // a bitmap, palette or metafile object holding the bytes
        delayed,       // announced; its owner renders the bytes when asked
        unrenderable,  // announced; its owner fails to render it when asked
        noData,        // no data to be had: owner-drawn, say
    };
    std::uint32_t format = 0;
    std::vector<std::uint8_t> bytes;
    Kind kind = Kind::memory;
    bool operator==(const ClipboardItem&) const = default;
};
void PrintTo(const ClipboardItem& item, std::ostream* out);

// A GDI object the clipboard can hold (a bitmap, palette or metafile), by
// the format it was made for; its bytes stand for its pixels or records.
struct HandleObject {
    std::uint32_t format = 0;
    std::vector<std::uint8_t> bytes;
};

struct MemoryBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
    // What GlobalSize answers when a test makes it differ from the bytes: with
    // fewer, the bytes past it show whether a read stopped at the size.
    std::optional<std::size_t> reportedSize;
};

struct System {
    // Windows, threads and keyboard layouts.
    os::Handle foreground = 0;
    std::map<os::Handle, os::ThreadId> windowThreads;
    std::map<os::ThreadId, os::Handle> threadLayouts;
    std::map<os::ThreadId, os::Handle> threadFocus;
    bool guiThreadInfoFails = false;
    std::vector<os::ThreadId> guiThreadInfoQueries;  // the threads GetGUIThreadInfo was asked about
    std::vector<os::Handle> installedLayouts;
    std::vector<PostedMessage> postedMessages;
    std::uint64_t nextOrder = 1;

    // Controls, processes and integrity levels.
    std::map<os::Handle, std::u16string> windowClasses;
    std::map<os::Handle, std::uint32_t> windowStyles;
    std::map<os::Handle, os::ProcessId> windowProcesses;     // none: no process (0)
    std::map<os::ProcessId, std::uint32_t> integrityLevels;  // none: medium, like the program's
    std::set<os::ProcessId> unreadableProcesses;
    os::ProcessId ownProcess = 1;
    int integrityQueries = 0;
    std::map<os::ProcessId, std::string> processImages;  // none: the name cannot be read
    std::map<os::Handle, std::vector<os::Handle>> windowChildren;
    int imageQueries = 0;
    bool focusedElementPassword = false;  // the focus watch's cached answer

    // Where windows lie, on which monitor, and what the shell says of the
    // user's attention.
    std::map<os::Handle, os::rect> windowRects;     // none: the window is gone
    std::map<os::Handle, os::rect> windowMonitors;  // the whole area of a window's monitor; none: the primary's
    os::rect primaryMonitor{0, 0, 1920, 1080};
    std::uint32_t notificationState = 5;  // QUNS_ACCEPTS_NOTIFICATIONS
    int monitorQueries = 0;               // monitorRect calls

    // Keyboard.
    std::set<std::uint16_t> keysDown;
    bool capsLock = false;
    HookProc keyboardHook = nullptr;
    // Called after every event the desktop has delivered or withheld.
    std::function<void()> afterEvent;
    std::vector<std::string> invariantsBroken;  // what afterEvent found, in order
    HookProc mouseHook = nullptr;
    os::Handle keyboardHookHandle = 0;  // what installHook gave out; 0 when set by a test
    os::Handle mouseHookHandle = 0;
    os::Handle nextHookHandle = 0x7000;
    int keyboardHookInstalls = 0;
    int mouseHookInstalls = 0;
    bool hookInstallFails = false;
    std::mutex* watchedLock = nullptr;
    // The calls of the system made with the watched lock held, by name, while
    // watchCallsUnderLock is on.
    std::vector<std::string> callsUnderLock;
    std::vector<SendCall> sendCalls;
    int nextHookCalls = 0;

    // The system's input queue and its rule of delivery.
    std::deque<QueuedInput> inputQueue;
    std::vector<ScheduledInput> scheduledInput;  // by time, oldest first
    std::int64_t inputBusyUntil = 0;             // when the system finished with the previous event
    std::int64_t hookTimeoutMillis = 1000;       // LowLevelHooksTimeout, its most since Windows 10 1709
    // 0: one SendInput call is atomic, as on Windows. More: its events enter
    // the queue that many milliseconds apart, as under Wine, where keys typed
    // meanwhile can land between them.
    std::int64_t sendInputSpreadMillis = 0;
    // None: every event of a SendInput call is inserted. A number: each call
    // inserts at most that many, from the first, and drops the rest without
    // a word, as Windows does when the window in front has a higher integrity
    // level or the secure desktop is shown (0), or when another thread's input
    // blocks the call part way.
    std::optional<std::size_t> sendInputAccepts;
    int hookTimeouts = 0;
    std::int64_t lastInputNanos = 0;                  // the session's latest input, as GetLastInputInfo tells
    std::vector<std::int64_t> userInputDelaysMillis;  // queue to application, per user event

    // The focused application's text and selection, as UTF-16 like an edit control.
    std::u16string appText;
    std::u16string selection;

    // Threads and time. Messages posted to the program's own window are kept
    // apart from those the program posts to other applications.
    os::ThreadId mainThread = 1;
    os::Handle programWindow = 0x900;
    std::vector<std::uint32_t> programMessages;
    // The timers of the program's window, by id: when each next fires.
    std::map<std::uintptr_t, std::int64_t> timerDue;
    std::map<std::uintptr_t, std::uint32_t> timerPeriods;
    std::int64_t nowNanos = 1'000'000'000'000;
    std::vector<std::uint32_t> sleeps;  // plain sleeps
    std::vector<std::uint32_t> waits;   // waits that answer the hooks
    bool waitedWithLockHeld = false;

    // Clipboard and global memory.
    std::map<os::Handle, MemoryBlock> blocks;
    os::Handle nextBlock = 0x1000;
    std::map<std::uint32_t, os::Handle> clipboardData;  // 0: rendered on demand
    std::vector<std::uint32_t> clipboardOrder;          // the formats in the order they were put there
    // What the owner renders for a format announced without data; none: it fails to.
    std::map<std::uint32_t, std::optional<std::vector<std::uint8_t>>> delayedRenders;
    std::map<os::Handle, HandleObject> handleObjects;
    os::Handle nextObject = 0x50000;
    std::map<std::u16string, std::uint32_t> registeredFormats;
    int renderRequests = 0;               // WM_RENDERFORMAT sent to an owner
    os::Handle clipboardOwnerWindow = 0;  // what setClipboardOwner named
    os::Handle clipboardOpenedBy = 0;
    os::Handle clipboardOwner = 0;  // set by EmptyClipboard to whoever opened it
    std::uint32_t sequence = 100;
    bool clipboardOpen = false;
    int openCalls = 0;
    int openFailures = 0;  // that many OpenClipboard calls fail before one succeeds
    int closeCalls = 0;
    int emptyCalls = 0;
    int setDataCalls = 0;
    bool usedWhileClosed = false;     // a clipboard call came while the clipboard was not open
    bool lockedWhileClosing = false;  // a block was still locked when the clipboard closed
    bool globalAllocFails = false;
    bool globalLockFails = false;
    bool setClipboardDataFails = false;
    std::uint32_t lastAllocFlags = 0;
    std::vector<os::Handle> freed;  // what GlobalFree was given, in order
    CopyReaction copyReaction;
    std::optional<std::int64_t> copyDueNanos;

    // Files replaced in one step (the files themselves are real). A failing
    // replace stands for the power going between the write and the rename:
    // the new file is whole, the old one as it was.
    bool replaceFileFails = false;
    std::vector<std::string> replacingTexts;  // what each new file held when it was to take the old one's place
};

System& sys();

// While true, every call of the system made with the watched lock held is
// written down in callsUnderLock. Off unless a test looks: asking whether the
// lock is held costs a thread, and the benchmarks run on this fake. reset()
// turns it off.
inline bool watchCallsUnderLock = false;
void noteCallUnderLock(const char* name);
// Called first thing by the fake's system calls.
inline void noteSystemCall(const char* name) {
    if (watchCallsUnderLock) noteCallUnderLock(name);
}

// Back to a desktop with one English window in the foreground (window 0x100
// on thread 7), English and Russian installed, nothing pressed, an empty
// clipboard; the hooks and the watched lock are kept.
void reset();

// The program's own window, and a window of another application that put
// something on the clipboard.
inline constexpr os::Handle programWindow = 0x900, otherAppWindow = 0x990;

inline constexpr os::Handle hklEnglish = 0x04090409, hklRussian = 0x04190419, hklUkrainian = 0x04220422,
                            hklGerman = 0x04070407, hklPolish = 0x04150415;

void setForeground(os::Handle window, os::ThreadId thread, os::Handle hkl);
void setForegroundLayout(os::Handle hkl);
// Gives the keyboard focus of the foreground window's thread to a control.
void focusControl(os::Handle control, std::u16string className, std::uint32_t style);
os::Handle foregroundLayout();

// A key event typed by the user while the program waits in its message loop:
// after the input queued before it, through the hook, then, unless withheld,
// into the key state and the application. Returns true when withheld. A
// keyboard's driver may give it extra information, as other programs' input may.
bool userKey(std::uint16_t vk, bool pressed, std::uintptr_t extraInfo = 0);
// The same made by another program's SendInput: flagged injected.
bool otherProgramKey(std::uint16_t vk, bool pressed, std::uintptr_t extraInfo);
// Key down and up; true when the key-down was withheld.
bool tap(std::uint16_t vk);
// Taps the keys of an ASCII word of letters, capitals with Shift held.
void typeWord(std::string_view letters);
void click(std::uint32_t message = os::wmLButtonDown);
// Time passes while the program waits in its message loop.
void advanceMillis(std::int64_t ms);
// The program is back in its message loop: queued input goes through the hooks.
void loopWaits();
// Whether the window's timer id has come due (its WM_TIMER would be in the
// queue); asking takes it, and the timer runs on for its next period.
bool timerFires(std::uintptr_t id);
// A user key or click atMillis from now, whatever the program is doing then.
void scheduleKey(std::int64_t atMillis, std::uint16_t vk, bool pressed);
void scheduleClick(std::int64_t atMillis, std::uint32_t message = os::wmLButtonDown);
// The system drops a hook, as Windows does after a timeout.
void dropKeyboardHook();

// Another application puts text on the clipboard: a block of these units (no
// NUL added), or of any bytes, odd counts included. Both give the block.
os::Handle putClipboardUnits(const std::u16string& unitsWithNul);
os::Handle putClipboardBytes(std::vector<std::uint8_t> bytes);
void putClipboardPicture();
// Another application puts these formats on the clipboard, in this order.
void putClipboard(const std::vector<ClipboardItem>& items);
// What the clipboard holds, in its order, as a reader would find it: a
// delayed format with the bytes it would be rendered as.
std::vector<ClipboardItem> clipboardContents();
// The number of a registered format, as RegisterClipboardFormatW gives it.
std::uint32_t registeredFormat(const std::u16string& name);
// Handle objects made (copies among them) that neither were deleted nor are
// held by the clipboard.
std::size_t leakedObjects();
// The block holding the clipboard's Unicode text; 0 without one.
os::Handle clipboardTextBlock();
// The units of the clipboard's Unicode text block, its NUL included; none without one.
std::optional<std::u16string> clipboardUnits();
// Blocks that were allocated and neither freed nor handed to the clipboard.
std::size_t leakedBlocks();
int lockedBlocks();

std::string appTextUtf8();
std::vector<os::input> allSentRecords();

}  // namespace klv::fake
