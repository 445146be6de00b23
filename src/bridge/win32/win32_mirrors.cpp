// The records of bridge.h are copies of Windows structures so that portable
// code can build and read them without <windows.h>; the compiler checks here
// that they still match, field for field.
#include <windows.h>

#include <cstddef>

#include "bridge/bridge.h"

namespace klv::os {

// Equal size and equal offsets together mean that a record laid out by portable code has its
// members where Windows looks for them; a size check alone would miss two swapped fields of one
// width.
static_assert(sizeof(keybdInput) == sizeof(KEYBDINPUT));
static_assert(offsetof(keybdInput, Vk) == offsetof(KEYBDINPUT, wVk));
static_assert(offsetof(keybdInput, Scan) == offsetof(KEYBDINPUT, wScan));
static_assert(offsetof(keybdInput, Flags) == offsetof(KEYBDINPUT, dwFlags));
static_assert(offsetof(keybdInput, Time) == offsetof(KEYBDINPUT, time));
static_assert(offsetof(keybdInput, ExtraInfo) == offsetof(KEYBDINPUT, dwExtraInfo));

// INPUT ends in a union whose largest member is the mouse record, so the mirror must be padded to
// that size, or an array of them would have the wrong stride.
static_assert(sizeof(input) == sizeof(INPUT));
static_assert(offsetof(input, Type) == offsetof(INPUT, type));
// Pointer alignment moves the union away from the type tag: on 64-bit Windows it starts at 8, not
// 4.
static_assert(offsetof(input, Ki) == offsetof(INPUT, ki));

// A low-level keyboard hook gets a pointer to this structure in lParam, so a mirror read through
// that pointer depends on these offsets.
static_assert(sizeof(kbdHookEvent) == sizeof(KBDLLHOOKSTRUCT));
static_assert(offsetof(kbdHookEvent, vkCode) == offsetof(KBDLLHOOKSTRUCT, vkCode));
static_assert(offsetof(kbdHookEvent, scanCode) == offsetof(KBDLLHOOKSTRUCT, scanCode));
static_assert(offsetof(kbdHookEvent, flags) == offsetof(KBDLLHOOKSTRUCT, flags));
static_assert(offsetof(kbdHookEvent, time) == offsetof(KBDLLHOOKSTRUCT, time));
static_assert(offsetof(kbdHookEvent, dwExtraInfo) == offsetof(KBDLLHOOKSTRUCT, dwExtraInfo));

#ifdef _WIN64
// KEYBDINPUT: 2 + 2 + 4 + 4 bytes, 4 of padding and an 8-byte dwExtraInfo make 24. INPUT: 4 bytes
// of type, 4 of padding and the 32 of the mouse record make 40.
static_assert(sizeof(INPUT) == 40 && sizeof(KEYBDINPUT) == 24);
// Two 4-byte fields and the 8-byte hwndActive come before hwndFocus, hence 16.
static_assert(sizeof(GUITHREADINFO) == 72 && offsetof(GUITHREADINFO, hwndFocus) == 16);
#endif

// From here on the checks compare values: a portable constant that drifts from the Windows one
// stops the build rather than naming another key or message at run time.
static_assert(vkCancel == VK_CANCEL && vkBack == VK_BACK && vkTab == VK_TAB && vkReturn == VK_RETURN &&
              vkShift == VK_SHIFT && vkControl == VK_CONTROL && vkMenu == VK_MENU && vkPause == VK_PAUSE &&
              vkCapital == VK_CAPITAL && vkEscape == VK_ESCAPE && vkSpace == VK_SPACE && vkPacket == VK_PACKET);
static_assert(vkEnd == VK_END && vkHome == VK_HOME && vkLeft == VK_LEFT && vkRight == VK_RIGHT &&
              vkInsert == VK_INSERT && vkDelete == VK_DELETE && vkNumpad5 == VK_NUMPAD5 && vkF1 == VK_F1 &&
              vkF5 == VK_F5);
static_assert(vkLWin == VK_LWIN && vkRWin == VK_RWIN && vkLShift == VK_LSHIFT && vkRShift == VK_RSHIFT &&
              vkLControl == VK_LCONTROL && vkRControl == VK_RCONTROL && vkLMenu == VK_LMENU && vkRMenu == VK_RMENU);
static_assert(vkOem1 == VK_OEM_1 && vkOemPlus == VK_OEM_PLUS && vkOemComma == VK_OEM_COMMA &&
              vkOemMinus == VK_OEM_MINUS && vkOemPeriod == VK_OEM_PERIOD && vkOem2 == VK_OEM_2 && vkOem3 == VK_OEM_3 &&
              vkOem4 == VK_OEM_4 && vkOem5 == VK_OEM_5 && vkOem6 == VK_OEM_6 && vkOem7 == VK_OEM_7);
static_assert(keyeventfExtendedKey == KEYEVENTF_EXTENDEDKEY && keyeventfKeyUp == KEYEVENTF_KEYUP &&
              keyeventfUnicode == KEYEVENTF_UNICODE);
static_assert(llkhfExtended == LLKHF_EXTENDED && llkhfInjected == LLKHF_INJECTED);
static_assert(wmKeyDown == WM_KEYDOWN && wmKeyUp == WM_KEYUP && wmSysKeyDown == WM_SYSKEYDOWN &&
              wmSysKeyUp == WM_SYSKEYUP);
static_assert(wmLButtonDown == WM_LBUTTONDOWN && wmLButtonUp == WM_LBUTTONUP && wmRButtonDown == WM_RBUTTONDOWN &&
              wmMButtonDown == WM_MBUTTONDOWN);
static_assert(wmInputLangChangeRequest == WM_INPUTLANGCHANGEREQUEST);
static_assert(cfUnicodeText == CF_UNICODETEXT);
static_assert(gmemMoveable == GMEM_MOVEABLE && gmemZeroInit == GMEM_ZEROINIT);
static_assert(whKeyboardLL == WH_KEYBOARD_LL && whMouseLL == WH_MOUSE_LL);
static_assert(keyRead == KEY_READ && keyWrite == KEY_WRITE);
static_assert(errorSuccess == ERROR_SUCCESS && errorFileNotFound == ERROR_FILE_NOT_FOUND);

}  // namespace klv::os
