#include "pipeline/held_keys.h"

#include <algorithm>
#include <mutex>

#include "bridge/keystrokes.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"

namespace klv {

std::vector<HeldKey> heldKeys;
std::deque<HeldKey> replayingKeys;
std::int64_t ownEventsPending = 0;
bool jobRunning = false;

namespace {

std::uint64_t nextOrder = 0;    // guarded by stateMu
std::int64_t lastProgress = 0;  // the latest own event sent or back; guarded by stateMu
bool replayAsked = false;       // a msgRunJobs for the held keys is on its way; guarded by stateMu

// stateMu held. A fix or a conversion is in flight: keys typed again are held
// once more, like the user's.
bool fixInFlight() {
    return jobRunning || jobQueue.size() != 0 || ownEventsPending > 0;
}

// Keys typed again ahead of keys typed later: a key held again goes before
// every key held since its first hold.
void hold(const HeldKey& key) {
    const auto place = std::upper_bound(heldKeys.begin(), heldKeys.end(), key.order,
                                        [](std::uint64_t order, const HeldKey& k) { return order < k.order; });
    heldKeys.insert(place, key);
}

// stateMu held. Once nothing is in flight the main loop types the held keys again.
void askForReplayWhenDue() {
    if (replayAsked || heldKeys.empty() || typingInFlight()) return;
    replayAsked = true;
    os::postMessage(mainWindow, msgRunJobs, 0, 0);
}

// stateMu held. Own events that never came back (a hook the system dropped,
// input it refused) must not hold the user's typing for good.
void giveUpOnLostEvents(std::int64_t now) {
    if (jobRunning || jobQueue.size() != 0 || (ownEventsPending == 0 && replayingKeys.empty())) return;
    if (now - lastProgress <= flightTimeout) return;
    ownEventsPending = 0;
    replayingKeys.clear();
}

}  // namespace

bool typingInFlight() {
    return fixInFlight() || !replayingKeys.empty();
}

bool holdUserKey(std::uint16_t vk, std::uint16_t scan, bool pressed, bool extended) {
    std::lock_guard<std::mutex> lock(stateMu);
    const std::int64_t now = os::monotonicNanos();
    giveUpOnLostEvents(now);
    // Behind keys already held, even once nothing is in flight: their replay
    // may not have been sent yet.
    if (!typingInFlight() && heldKeys.empty()) return false;
    hold(HeldKey{vk, scan, pressed, extended, now, nextOrder++});
    askForReplayWhenDue();
    return true;
}

void ownEventBack() {
    std::lock_guard<std::mutex> lock(stateMu);
    if (ownEventsPending > 0) --ownEventsPending;
    lastProgress = os::monotonicNanos();
    askForReplayWhenDue();
}

bool replayedKeyBack(std::uint16_t vk, std::uint16_t scan, bool pressed, bool extended) {
    HeldKey key{vk, scan, pressed, extended, 0, 0};
    {
        std::lock_guard<std::mutex> lock(stateMu);
        lastProgress = os::monotonicNanos();
        if (!replayingKeys.empty()) {
            key = replayingKeys.front();
            replayingKeys.pop_front();
        } else {
            // Given up on as lost, and back after all.
            key.atNanos = os::monotonicNanos();
            key.order = nextOrder++;
        }
        if (fixInFlight()) {
            hold(key);
            return true;
        }
    }
    const bool withheld = handleKeyAt(key.vk, key.pressed, key.atNanos);
    std::lock_guard<std::mutex> lock(stateMu);
    askForReplayWhenDue();
    return withheld;
}

void sendOwn(std::span<const os::input> records) {
    if (records.empty()) return;
    // Held keys typed again are followed through replayingKeys; the rest is
    // the program's own typing.
    const auto own = std::count_if(records.begin(), records.end(),
                                   [](const os::input& r) { return r.Ki.ExtraInfo != replayMarker; });
    {
        std::lock_guard<std::mutex> lock(stateMu);
        ownEventsPending += own;
        lastProgress = os::monotonicNanos();
    }
    const std::size_t taken = send(records);
    if (taken >= records.size()) return;
    // What the system refused never comes back through the hook; held keys
    // it refused are lost like any input it refuses.
    std::lock_guard<std::mutex> lock(stateMu);
    for (std::size_t i = taken; i < records.size(); ++i) {
        if (records[i].Ki.ExtraInfo != replayMarker) {
            if (ownEventsPending > 0) --ownEventsPending;
        } else if (!replayingKeys.empty()) {
            replayingKeys.pop_back();
        }
    }
    askForReplayWhenDue();
}

void replayHeldKeys() {
    std::vector<os::input> records;
    {
        std::lock_guard<std::mutex> lock(stateMu);
        replayAsked = false;
        if (typingInFlight() || heldKeys.empty()) return;
        for (const HeldKey& key : heldKeys) {
            os::input record;
            record.Ki.Vk = key.vk;
            record.Ki.Scan = key.scan;
            record.Ki.Flags = (key.pressed ? 0 : os::keyeventfKeyUp) | (key.extended ? os::keyeventfExtendedKey : 0);
            record.Ki.ExtraInfo = replayMarker;
            records.push_back(record);
            replayingKeys.push_back(key);
        }
        heldKeys.clear();
    }
    sendOwn(records);
}

}  // namespace klv
