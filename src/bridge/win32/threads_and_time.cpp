#include <windows.h>

#include "bridge/bridge.h"

namespace klv::os {

ThreadId currentThreadId() {
    return GetCurrentThreadId();
}

void postThreadMessage(ThreadId thread, std::uint32_t message) {
    PostThreadMessageW(thread, message, 0, 0);
}

std::int64_t monotonicNanos() {
    // The frequency is fixed at boot; split the division so that the product
    // cannot overflow for any uptime.
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const std::int64_t ticks = counter.QuadPart;
    constexpr std::int64_t nanosPerSecond = 1'000'000'000;
    return ticks / frequency * nanosPerSecond + ticks % frequency * nanosPerSecond / frequency;
}

void sleepMillis(std::uint32_t ms) {
    Sleep(ms);
}

}  // namespace klv::os
