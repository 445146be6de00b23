#include <windows.h>

#include "bridge/bridge.h"

namespace klv::os {

ThreadId currentThreadId() {
    return GetCurrentThreadId();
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

void waitAnsweringHooks(std::uint32_t ms) {
    constexpr std::int64_t nanosPerMilli = 1'000'000;
    const std::int64_t deadline = monotonicNanos() + static_cast<std::int64_t>(ms) * nanosPerMilli;
    for (;;) {
        // Runs every sent message that is waiting (a hook call is one) and
        // takes no posted message out of the queue.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const std::int64_t left = deadline - monotonicNanos();
        if (left <= 0) return;
        // Rounded up, so that the last round does not spin.
        const auto timeout = static_cast<DWORD>((left + nanosPerMilli - 1) / nanosPerMilli);
        MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_SENDMESSAGE, 0);
    }
}

void sleepMillis(std::uint32_t ms) {
    Sleep(ms);
}

}  // namespace klv::os
