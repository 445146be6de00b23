/*
 * Classifies key events by two routes: the hardware code says which key of the engine's table was
 * struck, whatever the layout, while the keysym says whether it is a Shift, a word's end, another
 * modifier or a compose key. The table is built at compile time. Caps Lock is followed separately,
 * in a state the caller keeps between events.
 */
#include "fcitx5/key_events.h"

#include <array>

#include "lang/unicode.h"

namespace klv {

namespace {

// X key codes are evdev codes plus 8: Q is 16 in evdev and arrives as 24.
constexpr std::uint32_t xKeyCodeOffset = 8;

// The engine's punctuation keys by their Windows names.
constexpr std::uint16_t vkOem1 = 0xBA, vkOemMinus = 0xBD, vkOemComma = 0xBC, vkOemPeriod = 0xBE, vkOem2 = 0xBF,
                        vkOem3 = 0xC0, vkOem4 = 0xDB, vkOem5 = 0xDC, vkOem6 = 0xDD, vkOem7 = 0xDE;

// Indexed by evdev code (linux/input-event-codes.h): the row of Q to P
// starts at 16, A to L at 30, Z to M at 44.
constexpr std::array<std::uint16_t, 54> byEvdevCode = [] {
    // Slots left at zero mean the key is no part of a word.
    std::array<std::uint16_t, 54> table{};
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const std::uint32_t starts[] = {16, 30, 44};
    // Letters are stored as their capital ASCII codes, which are also their Windows key codes:
    // slot 31 gets 'S'.
    for (int r = 0; r < 3; ++r)
        for (std::uint32_t i = 0; rows[r][i] != '\0'; ++i)
            table[starts[r] + i] = static_cast<std::uint16_t>(rows[r][i]);
    table[12] = vkOemMinus;   // - (a hyphenated word is one word)
    table[26] = vkOem4;       // [
    table[27] = vkOem6;       // ]
    table[39] = vkOem1;       // ;
    table[40] = vkOem7;       // '
    table[41] = vkOem3;       // `
    table[43] = vkOem5;       // backslash
    table[51] = vkOemComma;   // ,
    table[52] = vkOemPeriod;  // .
    table[53] = vkOem2;       // /
    return table;
}();

}  // namespace

std::uint16_t wordKeyOfCode(std::uint32_t code) {
    // The first test keeps the unsigned subtraction from wrapping, for code 0 too; the last code
    // with a slot is 61, the slash.
    if (code < xKeyCodeOffset || code - xKeyCodeOffset >= byEvdevCode.size()) return 0;
    return byEvdevCode[code - xKeyCodeOffset];
}

bool isShiftSym(std::uint32_t sym) {
    return sym == xk::Shift_L || sym == xk::Shift_R;
}

bool isBoundarySym(std::uint32_t sym) {
    return sym == xk::space || sym == xk::Tab || sym == xk::ISO_Left_Tab || sym == xk::Return || sym == xk::KP_Enter;
}

// Shift is left out, having its own test above.
bool isModifierSym(std::uint32_t sym) {
    switch (sym) {
        case xk::Control_L:
        case xk::Control_R:
        case xk::Caps_Lock:
        case xk::Shift_Lock:
        case xk::Meta_L:
        case xk::Meta_R:
        case xk::Alt_L:
        case xk::Alt_R:
        case xk::Super_L:
        case xk::Super_R:
        case xk::Hyper_L:
        case xk::Hyper_R:
        case xk::Num_Lock:
        case xk::ISO_Level3_Shift:
        case xk::ISO_Level5_Shift:
            return true;
        default:
            return false;
    }
}

bool isComposeSym(std::uint32_t sym) {
    return sym == xk::Multi_key || (sym >= xk::deadFirst && sym <= xk::deadLast);
}

// Judges by the letter when the state bit is clear: 'A' without Shift or 'a' with it shows Caps
// Lock on, 'A' with Shift shows it off. A character without case, such as a digit, shows nothing.
std::optional<bool> capsLockShown(std::uint32_t states, char32_t letter) {
    if (states & keyState::CapsLock) return true;
    const bool upper = isUpperLetter(letter);
    const bool lower = !upper && toUpper(letter) != letter;
    if (!upper && !lower) return std::nullopt;
    return (states & keyState::Shift) != 0 ? lower : upper;
}

bool capsLockAt(CapsLockSeen& seen, std::uint32_t sym, std::uint32_t states, bool release, char32_t letter) {
    if (sym == xk::Caps_Lock) {
        // Its own states are those before it.
        if (!release) seen.on = !(seen.on || (states & keyState::CapsLock) != 0);
        return seen.on;
    }
    // With nothing shown, the last known state stands.
    if (const std::optional<bool> shown = capsLockShown(states, letter)) seen.on = *shown;
    return seen.on;
}

}  // namespace klv
