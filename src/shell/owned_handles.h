// Windows handles the shell makes and must give back, each owned by one guard
// that gives it back when it is replaced or goes: nothing is freed by hand.
#pragma once

#include <windows.h>

#include <utility>

namespace klv {

template <typename Handle, void (*release)(Handle) noexcept>
struct Owned {
    Owned() noexcept = default;
    explicit Owned(Handle handle) noexcept : owned(handle) {}
    Owned(Owned&& other) noexcept : owned(std::exchange(other.owned, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.owned, nullptr));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Handle get() const noexcept { return owned; }
    explicit operator bool() const noexcept { return owned != nullptr; }
    // Takes handle, giving back the one held before.
    void reset(Handle handle = nullptr) noexcept {
        if (Handle old = std::exchange(owned, handle); old != nullptr) release(old);
    }

private:
    Handle owned = nullptr;
};

inline void deleteFont(HFONT font) noexcept {
    DeleteObject(font);
}
inline void deleteBrush(HBRUSH brush) noexcept {
    DeleteObject(brush);
}
// Only for icons the program loaded itself, never shared ones (LR_SHARED,
// LoadIcon), which belong to the system.
inline void destroyIcon(HICON icon) noexcept {
    DestroyIcon(icon);
}
inline void destroyMenu(HMENU menu) noexcept {
    DestroyMenu(menu);
}

using OwnedFont = Owned<HFONT, deleteFont>;
using OwnedBrush = Owned<HBRUSH, deleteBrush>;
using OwnedIcon = Owned<HICON, destroyIcon>;
using OwnedMenu = Owned<HMENU, destroyMenu>;

// A window's device context, borrowed with GetDC for as long as the guard lives.
struct WindowDc {
    explicit WindowDc(HWND of) noexcept : window(of), dc(GetDC(of)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc != nullptr) ReleaseDC(window, dc);
    }

    HWND window;
    HDC dc;
};

}  // namespace klv
