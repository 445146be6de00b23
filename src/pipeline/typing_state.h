// The typing state shared by the keyboard hook, the job runner and the window:
// one record for everything the pipeline changes, and the pipeline itself,
// which its handlers are given.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/focus_and_integrity.h"
#include "bridge/window_placement.h"
#include "lang/keyboard_layout.h"
#include "lang/word_boundary.h"
#include "persistence/program_rules.h"
#include "persistence/program_rules_file.h"
#include "persistence/settings.h"
#include "typing/word_typing.h"

namespace klv {

// The messages the program posts to its own window.
inline constexpr std::uint32_t msgRunJobs = 0x8001, msgAutoChanged = 0x8002, msgQuit = 0x8009;

// Bounded first-in first-out queue; put never waits (false when full).
template <typename T, std::size_t Capacity>
class BoundedQueue {
public:
    bool tryPut(T value) {
        if (count_ == Capacity) return false;
        items_[(head_ + count_) % Capacity] = std::move(value);
        ++count_;
        return true;
    }
    std::optional<T> tryTake() {
        if (count_ == 0) return std::nullopt;
        T value = std::move(items_[head_]);
        head_ = (head_ + 1) % Capacity;
        --count_;
        return value;
    }
    std::size_t size() const { return count_; }
    static constexpr std::size_t capacity() { return Capacity; }
    // The i-th waiting item, 0 the next to be taken; i below size().
    const T& at(std::size_t i) const { return items_[(head_ + i) % Capacity]; }
    // The item put last; the queue is not empty.
    const T& newest() const { return at(count_ - 1); }

private:
    std::array<T, Capacity> items_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

inline constexpr std::size_t jobQueueCapacity = 8;
using JobQueue = BoundedQueue<job, jobQueueCapacity>;

// A key of the user's held back while the program's own typing is in flight.
struct HeldKey {
    std::uint16_t vk = 0;
    std::uint16_t scan = 0;
    bool pressed = false;
    bool extended = false;
    std::int64_t atNanos = 0;  // when the user typed it: the double Shift is timed by it
    std::uint64_t order = 0;   // its place in the user's typing
};

// How keys are read under the language in front, and what that reading was
// worked out from: the language in front, whether the second language is
// Ukrainian, and whether the third layout is built. Nothing else changes it
// (the layouts it points to are the pipeline's own), so a key typed under the
// same language takes it as it is instead of working it out again.
struct KnownReading {
    bool filled = false;
    std::uint32_t language = 0;
    bool ukrainianSecond = false;
    bool threeLayouts = false;
    LayoutReading reading;
};

// Everything a key's handling changes while the program runs. A fresh record
// is the state at start-up.
struct TypingState {
    // The word in progress, the double Shift and the undo memory.
    WordTyping word;

    // Fix jobs decided and not yet carried out.
    JobQueue jobQueue;

    // The user's keys held back while the program's own typing is in flight.
    // Invariants, true between any two events (heldKeysBroken checks them):
    // heldKeys are in strictly rising order, each below nextOrder; the count
    // of own events on their way back is never negative; keyBuf holds no
    // more than keyBufLimit keys.
    std::vector<HeldKey> heldKeys;      // held back, in typing order
    std::deque<HeldKey> replayingKeys;  // typed again, not yet back through the hook
    std::int64_t ownEventsPending = 0;  // own synthesized events not yet back through the hook
    bool jobRunning = false;
    std::uint64_t nextOrder = 0;    // the place of the next key in the user's typing
    std::int64_t lastProgress = 0;  // the latest own event sent or back
    bool replayAsked = false;       // a msgRunJobs for the held keys is on its way

    KnownReading knownReading;
};

// What a window is, as far as rules and leaving it alone go. Looked up once
// for a window and its process: the lookup asks another process and can take
// milliseconds, too long for every key.
struct WindowFacts {
    os::ProcessId process = 0;
    ProgramIdentity program;
    bool aboveUs = false;  // its process runs above this one, or its level cannot be read
    bool shell = false;    // this program's own window, the taskbar or the notification area
};

// The window in front as the keyboard hook last saw it, and the rules that
// apply there. Brought up to date before a key takes stateMu: a key's
// handling under the lock reads facts and asks nobody.
struct Foreground {
    os::Handle window = 0;
    os::Handle hkl = 0;
    WindowFacts facts;
    std::optional<ProgramMode> rule;
    bool keepHooks = false;  // a "keephooks" line names its program
    bool password = false;   // the focus is a password field, as of the latest key
    os::Handle focus = 0;
    std::u16string focusClass;
    // The latest program in front that is not this one, the taskbar or the
    // tray: what the menu's rule items are about (when the menu opens, the
    // tray is in front).
    std::optional<WindowFacts> lastProgram;
    std::unordered_map<os::Handle, WindowFacts> known;  // by window, checked against its process
    std::optional<std::uint32_t> ownIntegrity;
    // The frameless window in front as the full-screen check last read it: its
    // class, where it lay and its monitor's area. While it stays put the
    // monitor, the dearest thing to ask, is not asked again.
    os::Handle placedWindow = 0;
    std::u16string placedClass;
    os::rect placement;
    os::rect placedMonitor;

    // The rules and their file; no path, no file (the file is read at start-up).
    ProgramRules rules;
    std::string rulesPath;
    std::optional<std::uint64_t> rulesWriteTime;
    std::int64_t rulesCheckedAt = 0;
    // The file is there but could not be read (no access, locked, too large):
    // a rule chosen from the menu then holds for this run only, and the menu
    // says so, for a file written from what the program does not know would
    // replace the user's rules with that one line.
    bool rulesUnreadable = false;
};

// The extra information of the program's own synthesized events: its fixes and
// conversions (injectMarker) and the user's held keys typed again
// (replayMarker). The hook trusts them only on events flagged injected, and
// they are drawn afresh at every start, non-zero and different, so that no
// other program's input can pass for the program's own by carrying a known
// value. Nothing outside the running program relies on them.
struct Markers {
    std::uintptr_t injectMarker = 0;
    std::uintptr_t replayMarker = 0;
};
Markers chooseMarkers();

// The low-level hooks and when they were last heard from.
struct HookHealth {
    os::Handle keyboard = 0;
    os::Handle mouse = 0;
    std::uint32_t lastHookTick = 0;  // the tick of the latest call of either hook procedure
    // Both hooks were removed on purpose, for a full-screen program in front:
    // nothing heals them until it has left.
    bool removedForFullScreen = false;
};

// Called first thing by both hook procedures.
inline void noteHookCall(HookHealth& hooks) {
    hooks.lastHookTick = os::tickCount();
}

// What the pipeline's handlers are given: the state they share, the lock
// that guards it, and what the main thread keeps beside it.
//
// The lock's rule, the one place it is written: one thread runs the hooks,
// the jobs and the window, and the system calls a hook procedure on that
// thread whenever it waits for messages or sends one, in the middle of
// whatever it was doing. stateMu marks the stretches that change what a key's
// handling reads, so that no hook runs inside one: whoever holds it makes no
// system call at all (no input sent, no message sent, posted or waited for,
// no timer, clipboard, file or registry) and never takes it again. It is not
// recursive: a hook run inside a holder would deadlock on it rather than see
// half a change. The first group below is what it guards: after start-up it
// is changed only with the lock held, and the main thread reads it without
// the lock between its system calls. The second group is the main thread's
// alone and needs no lock: it is changed only outside it, and a holder may
// read it (a key's handling reads the window in front). The fake desktop of the
// native tests fails a test that makes a system call while the lock is held.
struct Pipeline {
    std::mutex stateMu;

    // ---- guarded by stateMu ----
    TypingState typing;
    // Of the settings, the first group of the record (the switches, the
    // second language and the learned words), which a key's handling reads.
    // The rest of it (the interface language, the full-screen pause, the
    // paths) is the window's and start-up's, and belongs with the second
    // group: it is changed without the lock.
    Settings settings;
    // The English layout and the second one, built at start-up; a change of
    // the second language replaces the second one, or swaps it with the third.
    Layout enLayout;
    Layout altLayout;
    // The other Cyrillic language, built when Russian and Ukrainian layouts
    // are both installed: then each is read as itself and all three take
    // part. Without statistics and unnamed otherwise.
    Layout thirdLayout;

    // ---- the main thread's alone, outside stateMu ----
    Foreground front;
    HookHealth hooks;
    // The program's window: every message the program posts itself goes there,
    // so that a modal loop (a message box, moving the window, a menu)
    // dispatches it to the window procedure instead of dropping it as it drops
    // thread messages. Set at start-up.
    os::Handle mainWindow = 0;
    const Markers markers = chooseMarkers();  // read-only
};

// How keys typed under the keyboard layout hkl are read: both null for a
// language other than en/ru/uk.
LayoutReading layoutFor(const Pipeline& p, os::Handle hkl);

// Nothing at all may happen in front: a password field, a window above ours,
// or a program whose rule is off.
bool leaveAlone(const Foreground& front);

// The first invariant of the held keys that does not hold, in words; empty
// when they all do. With stateMu held.
std::string heldKeysBroken(const TypingState& typing);

// With stateMu held: queues the job; false, and nothing queued, when the
// queue is full. The main loop runs it on msgRunJobs, which the caller posts
// once it has released the lock. The only consumer of the queue is this same
// thread, so a job that finds the queue full could never get in by waiting.
bool queueJob(TypingState& typing, job j);

// With stateMu held: what the typing core is told a key was typed into.
TypingContext typingContext(Pipeline& p);

}  // namespace klv
