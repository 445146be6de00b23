// The operating-system services the program needs, as plain free functions.
//
// This is a link-time seam: the executable links src/bridge/win32 (the real
// Win32 calls), native tests link tests/fake_bridge (a scripted, recording
// fake). Handles are carried as integers so that portable code never includes
// <windows.h>. The portable operations built on these primitives (layout
// switching, typing, clipboard text) live in src/bridge/*.cpp and run
// unchanged against both.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace klv::os {

using Handle = std::uintptr_t;  // HWND, HKL, HGLOBAL, HKEY
using ThreadId = std::uint32_t;

// ---- Windows structures mirrored field for field (x64 layout) ----

// KEYBDINPUT, 24 bytes.
struct keybdInput {
    std::uint16_t Vk = 0;
    std::uint16_t Scan = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Time = 0;
    std::uintptr_t ExtraInfo = 0;
};

// INPUT, keyboard variant, 40 bytes.
struct input {
    std::uint32_t Type = 1;  // INPUT_KEYBOARD
    keybdInput Ki;
    std::uint64_t reserved = 0;  // the union is as large as MOUSEINPUT
};

// KBDLLHOOKSTRUCT, what the lParam of a low-level keyboard hook points to.
struct kbdHookEvent {
    std::uint32_t vkCode = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t dwExtraInfo = 0;
};

// Virtual-key codes. <windows.h> names no letter keys: a letter key's code is
// the ASCII code of its capital.
inline constexpr std::uint16_t vkCancel = 0x03, vkBack = 0x08, vkTab = 0x09, vkReturn = 0x0D, vkShift = 0x10,
                               vkControl = 0x11, vkMenu = 0x12, vkPause = 0x13, vkCapital = 0x14, vkEscape = 0x1B,
                               vkSpace = 0x20, vkEnd = 0x23, vkHome = 0x24, vkLeft = 0x25, vkRight = 0x27,
                               vkInsert = 0x2D, vkDelete = 0x2E, vkLWin = 0x5B, vkNumpad5 = 0x65, vkF1 = 0x70,
                               vkF5 = 0x74, vkRWin = 0x5C, vkLShift = 0xA0, vkRShift = 0xA1, vkLControl = 0xA2,
                               vkRControl = 0xA3, vkLMenu = 0xA4, vkRMenu = 0xA5, vkPacket = 0xE7;
inline constexpr std::uint16_t vkA = 'A', vkC = 'C', vkQ = 'Q', vkZ = 'Z';
inline constexpr std::uint16_t vkOem1 = 0xBA, vkOemPlus = 0xBB, vkOemComma = 0xBC, vkOemMinus = 0xBD,
                               vkOemPeriod = 0xBE, vkOem2 = 0xBF, vkOem3 = 0xC0, vkOem4 = 0xDB, vkOem5 = 0xDC,
                               vkOem6 = 0xDD, vkOem7 = 0xDE;

inline constexpr std::uint32_t keyeventfExtendedKey = 0x0001;
inline constexpr std::uint32_t keyeventfKeyUp = 0x0002;
inline constexpr std::uint32_t keyeventfUnicode = 0x0004;
inline constexpr std::uint32_t llkhfExtended = 0x01, llkhfInjected = 0x10;
inline constexpr std::uint32_t wmKeyDown = 0x100, wmKeyUp = 0x101, wmSysKeyDown = 0x104, wmSysKeyUp = 0x105;
inline constexpr std::uint32_t wmLButtonDown = 0x201, wmLButtonUp = 0x202, wmRButtonDown = 0x204, wmMButtonDown = 0x207;
inline constexpr std::uint32_t wmInputLangChangeRequest = 0x50;

// ---- Windows and keyboard layouts ----
Handle foregroundWindow();                 // GetForegroundWindow
ThreadId windowThread(Handle window);      // GetWindowThreadProcessId, no process id
Handle keyboardLayout(ThreadId thread);    // GetKeyboardLayout
std::vector<Handle> keyboardLayoutList();  // GetKeyboardLayoutList, both calls
// GetGUIThreadInfo: true and the focus window when the call succeeds.
bool guiThreadFocus(ThreadId thread, Handle& focus);
void postMessage(Handle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// SetTimer: WM_TIMER with wParam id reaches the window every ms milliseconds,
// from ms from now; setting a timer again restarts it. KillTimer stops it.
void setTimer(Handle window, std::uintptr_t id, std::uint32_t ms);
void killTimer(Handle window, std::uintptr_t id);

// ---- Keyboard ----
// SendInput, one call: the number of events the system took.
std::uint32_t sendInput(std::span<const input> records);
bool asyncKeyDown(std::uint16_t vk);                                                // GetAsyncKeyState high bit
bool keyToggled(std::uint16_t vk);                                                  // GetKeyState low bit (Caps Lock)
std::intptr_t callNextHook(int code, std::uintptr_t wParam, std::intptr_t lParam);  // CallNextHookEx(0, ...)

// ---- Low-level hooks ----
inline constexpr int whKeyboardLL = 13, whMouseLL = 14;
using HookProc = std::intptr_t (*)(int code, std::uintptr_t wParam, std::intptr_t lParam);
// SetWindowsHookExW for every thread of the desktop; 0 when it fails. The
// system calls proc on the installing thread, and only while that thread waits
// for messages.
Handle installHook(int idHook, HookProc proc);
// UnhookWindowsHookEx; a hook the system has already dropped is no error.
void removeHook(Handle hook);
std::uint32_t lastInputTick();  // GetLastInputInfo: the tick of the session's latest input
std::uint32_t tickCount();      // GetTickCount, the clock of lastInputTick

// ---- Threads, time ----
ThreadId currentThreadId();
std::int64_t monotonicNanos();
// Waits ms milliseconds while answering what the system sends this thread
// (the calls of its hooks among them) and leaving posted messages queued, in
// order. Every wait on the thread that owns the hooks is this one: while that
// thread does not answer, every key and click of the desktop waits for it.
void waitAnsweringHooks(std::uint32_t ms);
// A plain sleep, answering nothing; never on the thread that owns the hooks.
void sleepMillis(std::uint32_t ms);

// ---- Clipboard and global memory ----
inline constexpr std::uint32_t cfBitmap = 2, cfMetafilePict = 3, cfPalette = 9, cfUnicodeText = 13, cfEnhMetafile = 14,
                               cfHdrop = 15, cfOwnerDisplay = 0x80, cfDspBitmap = 0x82, cfDspMetafilePict = 0x83,
                               cfDspEnhMetafile = 0x8E, cfPrivateFirst = 0x200, cfPrivateLast = 0x2FF,
                               cfGdiObjFirst = 0x300, cfGdiObjLast = 0x3FF;
inline constexpr std::uint32_t gmemMoveable = 0x0002, gmemZeroInit = 0x0040;
// The window OpenClipboard names as the clipboard's owner: one of the
// program's own, set once at start-up. Opened without one, EmptyClipboard
// leaves the clipboard ownerless and SetClipboardData fails.
void setClipboardOwner(Handle window);
bool openClipboard();
void closeClipboard();
void emptyClipboard();
// For a format the owner renders only when asked (delayed rendering), this is
// where it is asked to: the system sends it WM_RENDERFORMAT and waits.
Handle getClipboardData(std::uint32_t format);
bool setClipboardData(std::uint32_t format, Handle memory);
// EnumClipboardFormats: the format after the given one (0: the first), in the
// order they were put on the clipboard; 0 after the last. The clipboard open.
std::uint32_t enumClipboardFormats(std::uint32_t format);
// RegisterClipboardFormatW: the number of a named format, the same in every
// process; 0 on failure.
std::uint32_t registerClipboardFormat(const std::u16string& name);
// The formats whose data is a handle of its own kind rather than global
// memory: bitmaps, palettes, metafile pictures and enhanced metafiles (and
// their "display" twins). A copy made by the calls of that kind (CopyImage,
// GetPaletteEntries and CreatePalette, CopyMetaFileW, CopyEnhMetaFileW), 0
// when it cannot be made; and the deletion of such a copy the clipboard did
// not take over.
Handle copyHandleData(std::uint32_t format, Handle data);
void deleteHandleData(std::uint32_t format, Handle data);
std::uint32_t clipboardSequenceNumber();
Handle globalAlloc(std::uint32_t flags, std::size_t bytes);
void* globalLock(Handle memory);
void globalUnlock(Handle memory);
std::size_t globalSize(Handle memory);
void globalFree(Handle memory);

// ---- Registry (HKEY_CURRENT_USER only) ----
inline constexpr std::uint32_t keyRead = 0x20019, keyWrite = 0x20006;
inline constexpr long errorSuccess = 0, errorFileNotFound = 2;
long regOpenCurrentUserKey(const std::u16string& subKey, std::uint32_t access, Handle& key);
long regQueryValueSize(Handle key, const std::u16string& name, std::uint32_t& size);
long regSetValueSz(Handle key, const std::u16string& name, const char16_t* data, std::uint32_t bytes);
long regDeleteValue(Handle key, const std::u16string& name);
void regCloseKey(Handle key);

// ---- Process ----
std::string executablePath();           // UTF-8; empty on failure
std::uint16_t userDefaultUILanguage();  // GetUserDefaultUILanguage

// ---- Files (UTF-8 paths) ----
// Moves from over to, replacing it in one step (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING): a reader sees the old file or the new, never half.
bool replaceFile(const std::string& from, const std::string& to);
// The last write time (any unit that grows); none when it cannot be read.
std::optional<std::uint64_t> fileWriteTime(const std::string& path);
// True only when the file is known not to exist (not when it cannot be read).
bool fileAbsent(const std::string& path);

}  // namespace klv::os
