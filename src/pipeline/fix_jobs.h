// Fix jobs: decided in the keyboard hook, carried out by the main loop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lang/keyboard_layout.h"
#include "lang/word_boundary.h"

namespace klv {

inline constexpr std::uint32_t msgRunJobs = 0x8001, msgAutoChanged = 0x8002, msgQuit = 0x8009;

enum class JobKind : std::int64_t { none = 0, jobAuto = 1, jobManual = 2, jobSelection = 3, jobUndo = 4 };
// The kinds read as the names they have everywhere else.
using enum JobKind;

struct job {
    JobKind kind = JobKind::none;
    std::string orig;
    std::string fixed;
    SwitchTarget switchTo = SwitchTarget::none;
    SwitchTarget undoTo = SwitchTarget::none;
    std::uint16_t boundary = 0;
    const Layout* from = nullptr;
    const Layout* to = nullptr;
    // Spaces typed after the boundary: counted on lastJob while the fix can
    // still be undone, and erased and typed again by the undo.
    std::int64_t spaces = 0;
};

// Bounded first-in first-out queue; put never waits (false when full).
template <typename T, std::size_t Capacity>
struct BoundedQueue {
    std::array<T, Capacity> items{};
    std::size_t head = 0;
    std::size_t count = 0;

    bool tryPut(T value) {
        if (count == Capacity) return false;
        items[(head + count) % Capacity] = std::move(value);
        ++count;
        return true;
    }
    std::optional<T> tryTake() {
        if (count == 0) return std::nullopt;
        T value = std::move(items[head]);
        head = (head + 1) % Capacity;
        --count;
        return value;
    }
    std::size_t size() const { return count; }
    static constexpr std::size_t capacity() { return Capacity; }
};

inline constexpr std::size_t jobQueueCapacity = 8;
extern BoundedQueue<job, jobQueueCapacity> jobQueue;
// Undo memory; guarded by stateMu.
extern std::optional<job> lastJob;
extern std::int64_t keysSinceFix;

// The character a boundary leaves in the text: a tab or a space; nothing for
// Enter. Only Space is typed again as this text: Tab and Enter are pressed
// again as keys, so that they move the focus or submit as the user meant.
std::string boundaryText(std::uint16_t boundary);
// Called by the keyboard hook with stateMu held.
void manualFix();
void doJob(job j);
// Runs every queued job, first queued first (main loop, on msgRunJobs).
void runJobs();

}  // namespace klv
