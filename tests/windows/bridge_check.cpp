// Runs the portable bridge operations over the real Win32 primitives (under
// Wine in ./test): clipboard round trips, the installed layouts, the clock,
// and the wait that answers this thread's hooks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "bridge/bridge.h"
#include "bridge/clipboard.h"
#include "bridge/focus_and_integrity.h"
#include "bridge/keystrokes.h"
#include "bridge/layout_switching.h"

namespace {

int failures = 0;
int hookCalls = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

std::intptr_t countingHook(int code, std::uintptr_t wParam, std::intptr_t lParam) {
    if (code == 0) ++hookCalls;
    return klv::os::callNextHook(code, wParam, lParam);
}

// The system calls a low-level hook by a message sent to the installing
// thread: a plain sleep of that thread leaves the call waiting, and
// waitAnsweringHooks answers it while a message posted to the thread stays
// queued. The keys come from another thread, as the user's do. (Wine calls the
// hook at once for input the hook's own thread sends; Windows does not.)
void checkWaitAnsweringHooks() {
    const klv::os::Handle hook = klv::os::installHook(klv::os::whKeyboardLL, countingHook);
    check(hook != 0, "a low-level keyboard hook installs");
    if (hook == 0) return;
    constexpr UINT probeMessage = WM_APP + 7;
    PostThreadMessageW(GetCurrentThreadId(), probeMessage, 0, 0);
    std::thread user([] { klv::keyTap(VK_F24, 1, 0); });
    klv::os::sleepMillis(300);
    check(hookCalls == 0, "no hook call during a plain sleep");
    const std::int64_t start = klv::os::monotonicNanos();
    klv::os::waitAnsweringHooks(300);
    const std::int64_t waited = klv::os::monotonicNanos() - start;
    std::printf("hook calls during the wait: %d\n", hookCalls);
    check(hookCalls == 2, "the hook is called for both events during waitAnsweringHooks");
    // Whatever the result, the sender must not stay blocked on an unanswered call.
    for (int i = 0; i < 200 && hookCalls < 2; ++i) {
        MSG sent;
        PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(10);
    }
    user.join();
    // No upper bound: on a loaded machine the wait may end late for reasons
    // that are not the program's.
    check(waited >= 295'000'000, "waitAnsweringHooks waits at least its time");
    MSG msg;
    check(PeekMessageW(&msg, nullptr, probeMessage, probeMessage, PM_REMOVE) != 0,
          "a message posted before the wait is still queued after it");
    klv::os::removeHook(hook);
}

}  // namespace

// Every format comes back from a save and restore around a copy: a bitmap
// and an enhanced metafile by copies of their own (and what the system makes
// of them), an application's format by its bytes; the restore is marked as
// no entry for the clipboard history.
void checkWholeClipboard() {
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    klv::os::setClipboardOwner(reinterpret_cast<klv::os::Handle>(owner));
    const unsigned char bits[4] = {0xA5, 0x3C, 0x0F, 0xF0};  // 16 by 2 pixels, one bit each
    HBITMAP bitmap = CreateBitmap(16, 2, 1, 1, bits);
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(recorder, 1, 2, 30, 40);
    HENHMETAFILE picture = CloseEnhMetaFile(recorder);
    const UINT pictureBytes = GetEnhMetaFileBits(picture, 0, nullptr);
    const UINT range = RegisterClipboardFormatW(L"Bridge Check Range");
    const char rangeBytes[] = "A1:C3\0\1\2";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof rangeBytes);
    CopyMemory(GlobalLock(block), rangeBytes, sizeof rangeBytes);
    GlobalUnlock(block);
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        SetClipboardData(CF_BITMAP, bitmap);
        SetClipboardData(CF_ENHMETAFILE, picture);
        SetClipboardData(range, block);
        CloseClipboard();
    }
    std::optional<klv::SavedClipboard> saved = klv::saveClipboard();
    check(saved.has_value(), "the whole clipboard is saved");
    if (!saved) return;
    std::printf("saved %zu formats, lost %zu\n", saved->formats.size(), saved->lost.size());
    check(saved->lost.empty(), "no format is lost");
    klv::setClip("the copied selection");
    check(klv::restoreClipboard(*saved), "the whole clipboard is put back");
    if (!OpenClipboard(owner)) {
        check(false, "the clipboard opens after the restore");
        return;
    }
    unsigned char gotBits[4] = {};
    const auto gotBitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    check(gotBitmap != nullptr && GetBitmapBits(gotBitmap, sizeof gotBits, gotBits) == sizeof gotBits &&
              std::memcmp(gotBits, bits, sizeof bits) == 0,
          "the bitmap comes back pixel for pixel");
    const auto gotPicture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    check(gotPicture != nullptr && GetEnhMetaFileBits(gotPicture, 0, nullptr) == pictureBytes,
          "the enhanced metafile comes back");
    HANDLE gotRange = GetClipboardData(range);
    const void* gotRangeBytes = gotRange == nullptr ? nullptr : GlobalLock(gotRange);
    check(gotRangeBytes != nullptr && GlobalSize(gotRange) == sizeof rangeBytes &&
              std::memcmp(gotRangeBytes, rangeBytes, sizeof rangeBytes) == 0,
          "the application's format comes back byte for byte");
    if (gotRangeBytes != nullptr) GlobalUnlock(gotRange);
    check(
        IsClipboardFormatAvailable(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory")) != 0 &&
            IsClipboardFormatAvailable(RegisterClipboardFormatW(L"CanUploadToCloudClipboard")) != 0 &&
            IsClipboardFormatAvailable(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing")) != 0,
        "the restore is marked for no history and no cloud");
    CloseClipboard();
    klv::os::setClipboardOwner(0);
}

int main() {
    for (const std::string& text : {std::string("a\xF0\x9F\x98\x80 \xF0\x90\x8D\x88 привет"), std::string()}) {
        const std::uint32_t before = klv::os::clipboardSequenceNumber();
        klv::setClip(text);
        const std::optional<std::string> got = klv::clipText();
        check(got && *got == text, text.empty() ? "empty text round trip" : "surrogate pairs round trip");
        check(klv::os::clipboardSequenceNumber() != before, "the clipboard sequence number moves");
    }

    checkWholeClipboard();

    const auto layouts = klv::layoutsList();
    std::printf("installed layouts:");
    for (klv::os::Handle hkl : layouts) std::printf(" %08llx", static_cast<unsigned long long>(hkl));
    std::printf("\n");
    check(!layouts.empty(), "at least one keyboard layout is installed");
    const klv::ForegroundLayout fg = klv::fgLayout();
    std::printf("foreground window %llx, layout %08llx\n", static_cast<unsigned long long>(fg.window),
                static_cast<unsigned long long>(fg.hkl));

    const std::int64_t start = klv::os::monotonicNanos();
    klv::os::sleepMillis(30);
    const std::int64_t slept = klv::os::monotonicNanos() - start;
    check(slept >= 25'000'000, "monotonicNanos measures at least a 30 ms sleep");

    std::uint32_t level = 0;
    const bool ownLevel = klv::os::processIntegrity(klv::os::currentProcessId(), level);
    std::printf("own integrity level %04x\n", level);
    check(ownLevel && level >= klv::os::integrityLow && level <= klv::os::integritySystem,
          "the program reads its own integrity level");
    std::uint32_t none = 0;
    check(!klv::os::processIntegrity(0, none), "no integrity level for a process that does not exist");
    check(klv::os::windowProcess(0) == 0 && klv::os::windowStyle(0) == 0 && klv::os::windowClassName(0).empty(),
          "no process, style or class for no window");

    checkWaitAnsweringHooks();

    std::printf("%s\n", failures == 0 ? "bridge OK" : "bridge FAILED");
    return failures == 0 ? 0 : 1;
}
