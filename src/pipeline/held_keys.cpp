#include "pipeline/held_keys.h"

#include <algorithm>
#include <mutex>

#include "bridge/keystrokes.h"
#include "pipeline/key_capture.h"

namespace klv {

namespace {

// stateMu held. A fix or a conversion is in flight: keys typed again are held
// once more, like the user's.
bool fixInFlight(const TypingState& t) {
    return t.jobRunning || t.jobQueue.size() != 0 || t.ownEventsPending > 0;
}

// Keys typed again ahead of keys typed later: a key held again goes before
// every key held since its first hold.
void hold(TypingState& t, const HeldKey& key) {
    const auto place = std::upper_bound(t.heldKeys.begin(), t.heldKeys.end(), key.order,
                                        [](std::uint64_t order, const HeldKey& k) { return order < k.order; });
    t.heldKeys.insert(place, key);
}

// stateMu held. Once nothing is in flight the main loop types the held keys
// again: true when it is to be asked now, by msgRunJobs posted once the lock
// is released.
bool replayDue(TypingState& t) {
    if (t.replayAsked || t.heldKeys.empty() || typingInFlight(t)) return false;
    t.replayAsked = true;
    return true;
}

void askForReplay(const Pipeline& p, bool due) {
    if (due) os::postMessage(p.mainWindow, msgRunJobs, 0, 0);
}

// stateMu held. How long until the flight timer is to look again at keys held
// behind own events: 0 when no key is held, or none waits on the flight.
std::uint32_t flightTimerMillis(const TypingState& t, std::int64_t now) {
    if (t.heldKeys.empty() || !typingInFlight(t)) return 0;
    // A job running or queued ends by itself, and types the keys after it.
    const std::int64_t left =
        t.jobRunning || t.jobQueue.size() != 0 ? flightTimeout : t.lastProgress + flightTimeout - now;
    return static_cast<std::uint32_t>(std::max<std::int64_t>(left, 0) / 1'000'000 + 1);
}

void setFlightTimer(const Pipeline& p, std::uint32_t millis) {
    if (millis == 0)
        os::killTimer(p.mainWindow, flightTimerId);
    else
        os::setTimer(p.mainWindow, flightTimerId, millis);
}

// stateMu held. Own events that never came back (a hook the system dropped,
// input it refused) must not hold the user's typing for good.
void giveUpOnLostEvents(TypingState& t, std::int64_t now) {
    if (t.jobRunning || t.jobQueue.size() != 0 || (t.ownEventsPending == 0 && t.replayingKeys.empty())) return;
    if (now - t.lastProgress <= flightTimeout) return;
    t.ownEventsPending = 0;
    t.replayingKeys.clear();
}

}  // namespace

bool typingInFlight(const TypingState& typing) {
    return fixInFlight(typing) || !typing.replayingKeys.empty();
}

bool holdUserKey(Pipeline& p, std::uint16_t vk, std::uint16_t scan, bool pressed, bool extended) {
    TypingState& t = p.typing;
    const std::int64_t now = os::monotonicNanos();
    bool due = false;
    bool firstHeld = false;
    std::uint32_t timer = 0;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        giveUpOnLostEvents(t, now);
        // Behind keys already held, even once nothing is in flight: their
        // replay may not have been sent yet.
        if (!typingInFlight(t) && t.heldKeys.empty()) return false;
        firstHeld = t.heldKeys.empty();
        hold(t, HeldKey{vk, scan, pressed, extended, now, t.nextOrder++});
        due = replayDue(t);
        timer = flightTimerMillis(t, now);
    }
    // Lost events are given up on when their time comes, not at the next key.
    if (firstHeld && timer != 0) setFlightTimer(p, timer);
    askForReplay(p, due);
    return true;
}

void flightTimerFired(Pipeline& p) {
    TypingState& t = p.typing;
    const std::int64_t now = os::monotonicNanos();
    bool due = false;
    std::uint32_t timer = 0;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        giveUpOnLostEvents(t, now);
        due = replayDue(t);
        timer = flightTimerMillis(t, now);
    }
    setFlightTimer(p, timer);
    askForReplay(p, due);
}

void ownEventBack(Pipeline& p) {
    TypingState& t = p.typing;
    const std::int64_t now = os::monotonicNanos();
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        if (t.ownEventsPending > 0) --t.ownEventsPending;
        t.lastProgress = now;
        due = replayDue(t);
    }
    askForReplay(p, due);
}

bool replayedKeyBack(Pipeline& p, std::uint16_t vk, std::uint16_t scan, bool pressed, bool extended) {
    TypingState& t = p.typing;
    HeldKey key{vk, scan, pressed, extended, 0, 0};
    const std::int64_t now = os::monotonicNanos();
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        t.lastProgress = now;
        if (!t.replayingKeys.empty()) {
            key = t.replayingKeys.front();
            t.replayingKeys.pop_front();
        } else {
            // Given up on as lost, and back after all.
            key.atNanos = now;
            key.order = t.nextOrder++;
        }
        if (fixInFlight(t)) {
            hold(t, key);
            return true;
        }
    }
    const bool withheld = handleKeyAt(p, key.vk, key.pressed, key.atNanos);
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        due = replayDue(t);
    }
    askForReplay(p, due);
    return withheld;
}

bool sendOwn(Pipeline& p, std::span<const os::input> records) {
    if (records.empty()) return true;
    TypingState& t = p.typing;
    // Held keys typed again are followed through replayingKeys; the rest is
    // the program's own typing.
    std::vector<os::input> marked(records.begin(), records.end());
    std::int64_t own = 0;
    for (os::input& r : marked)
        if (r.Ki.ExtraInfo != p.markers.replayMarker) {
            r.Ki.ExtraInfo = p.markers.injectMarker;
            ++own;
        }
    const std::int64_t now = os::monotonicNanos();
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        t.ownEventsPending += own;
        t.lastProgress = now;
    }
    const std::size_t taken = send(marked);
    if (taken >= records.size()) return true;
    // What the system refused never comes back through the hook; held keys
    // it refused are lost like any input it refuses.
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        for (std::size_t i = taken; i < records.size(); ++i) {
            if (marked[i].Ki.ExtraInfo != p.markers.replayMarker) {
                if (t.ownEventsPending > 0) --t.ownEventsPending;
            } else if (!t.replayingKeys.empty()) {
                t.replayingKeys.pop_back();
            }
        }
        due = replayDue(t);
    }
    askForReplay(p, due);
    return false;
}

bool typingSettled(Pipeline& p, std::int64_t now) {
    TypingState& t = p.typing;
    bool due = false;
    bool settled = false;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        giveUpOnLostEvents(t, now);
        due = replayDue(t);
        settled = !typingInFlight(t) && t.heldKeys.empty();
    }
    askForReplay(p, due);
    return settled;
}

void replayHeldKeys(Pipeline& p) {
    TypingState& t = p.typing;
    std::vector<os::input> records;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        t.replayAsked = false;
        if (typingInFlight(t) || t.heldKeys.empty()) return;
        for (const HeldKey& key : t.heldKeys) {
            os::input record;
            record.Ki.Vk = key.vk;
            record.Ki.Scan = key.scan;
            record.Ki.Flags = (key.pressed ? 0 : os::keyeventfKeyUp) | (key.extended ? os::keyeventfExtendedKey : 0);
            record.Ki.ExtraInfo = p.markers.replayMarker;
            records.push_back(record);
            t.replayingKeys.push_back(key);
        }
        t.heldKeys.clear();
    }
    sendOwn(p, records);
}

}  // namespace klv
