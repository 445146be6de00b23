// Key events as the input method framework reports them, in plain numbers:
// X key symbols, X modifier states and X key codes (the evdev code + 8), and
// the engine's key identities for the keys that make up words.
#pragma once

#include <cstdint>
#include <optional>

namespace klv {

// The X key symbols the addon tells apart, as X names them.
namespace xk {
inline constexpr std::uint32_t space = 0x20, a = 0x61, A = 0x41, BackSpace = 0xff08, Tab = 0xff09,
                               ISO_Left_Tab = 0xfe20, Return = 0xff0d, KP_Enter = 0xff8d, Multi_key = 0xff20,
                               Shift_L = 0xffe1, Shift_R = 0xffe2, Control_L = 0xffe3, Control_R = 0xffe4,
                               Caps_Lock = 0xffe5, Shift_Lock = 0xffe6, Meta_L = 0xffe7, Meta_R = 0xffe8,
                               Alt_L = 0xffe9, Alt_R = 0xffea, Super_L = 0xffeb, Super_R = 0xffec, Hyper_L = 0xffed,
                               Hyper_R = 0xffee, Num_Lock = 0xff7f, ISO_Level3_Shift = 0xfe03,
                               ISO_Level5_Shift = 0xfe11, deadFirst = 0xfe50, deadLast = 0xfe93;
}

// Modifier states as the framework numbers them (its KeyState).
namespace keyState {
inline constexpr std::uint32_t Shift = 1u << 0, CapsLock = 1u << 1, Ctrl = 1u << 2, Alt = 1u << 3, Hyper = 1u << 5,
                               Super = 1u << 6, Super2 = 1u << 26, Hyper2 = 1u << 27, Meta = 1u << 28;
}

// One key event of an input context.
struct KeyPress {
    std::uint32_t sym = 0;     // the key as the system layout reads it (origKey)
    std::uint32_t code = 0;    // X key code; 0 when the client sent none
    std::uint32_t states = 0;  // modifiers in force
    bool release = false;
    // The input method holds the key in a composition: a dead key, the
    // compose key, or a preedit on show.
    bool composing = false;
    std::int64_t atNanos = 0;  // monotonic
};

// The virtual-key code the engine's layouts know the physical key by, for
// the keys that make up words (letters, the nine punctuation keys of a US
// keyboard and the minus key); 0 for every other key.
std::uint16_t wordKeyOfCode(std::uint32_t code);

bool isShiftSym(std::uint32_t sym);
bool isBoundarySym(std::uint32_t sym);
// Modifier keys pressed on their own: they neither add to a word nor end it.
bool isModifierSym(std::uint32_t sym);
bool isComposeSym(std::uint32_t sym);

// Whether a key shows Caps Lock on: its states say so or, where the frontend
// leaves the locked modifiers out of them (fcitx5's Wayland input-method
// frontend reports only those held down), the case of the letter the key
// gave tells: upper case without Shift, or lower case with it. letter is the
// key symbol's character. nullopt when the key tells nothing: no lock in its
// states and no letter with case.
std::optional<bool> capsLockShown(std::uint32_t states, char32_t letter);

// Caps Lock as the keys of a field have shown it, for the keys that tell
// nothing themselves (a Space, where the states leave the lock out).
struct CapsLockSeen {
    bool on = false;
};

// Caps Lock at a key: as it shows, or as last seen; the Caps Lock key turns
// what was seen over.
bool capsLockAt(CapsLockSeen& seen, std::uint32_t sym, std::uint32_t states, bool release, char32_t letter);

}  // namespace klv
