/*
 * Answers questions about a window or a process with Win32 queries and turns failure into a plain
 * value: 0, false, or an empty string or list. windowProcess leads from a window to a process id,
 * which processIntegrity and processImagePath each open afresh with limited query rights. Nothing
 * is cached, so two calls may see different states of the desktop.
 */
#include <windows.h>

#include "bridge/focus_and_integrity.h"
#include "lang/unicode.h"

namespace klv::os {

namespace {

HWND toHwnd(Handle window) {
    return reinterpret_cast<HWND>(window);
}

// A kernel handle closed on every way out.
struct KernelHandle {
    // Null means nothing to close, which matches what OpenProcess returns on failure.
    HANDLE handle = nullptr;
    KernelHandle() = default;
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;
    ~KernelHandle() {
        if (handle != nullptr) CloseHandle(handle);
    }
};

}  // namespace

std::uint32_t windowStyle(Handle window) {
    if (window == 0) return 0;
    return static_cast<std::uint32_t>(GetWindowLongPtrW(toHwnd(window), GWL_STYLE));
}

std::u16string windowClassName(Handle window) {
    if (window == 0) return {};
    wchar_t name[256] = {};
    const int n = GetClassNameW(toHwnd(window), name, 256);
    if (n <= 0) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(n));
}

ProcessId windowProcess(Handle window) {
    if (window == 0) return 0;
    // Stays 0 when the window no longer exists and the call fails.
    DWORD process = 0;
    GetWindowThreadProcessId(toHwnd(window), &process);
    return process;
}

ProcessId currentProcessId() {
    return GetCurrentProcessId();
}

bool processIntegrity(ProcessId process, std::uint32_t& level) {
    // Limited query access is granted even on processes of a higher level.
    KernelHandle handle;
    handle.handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle.handle == nullptr) return false;
    KernelHandle token;
    if (!OpenProcessToken(handle.handle, TOKEN_QUERY, &token.handle)) {
        // Keeps the destructor from closing whatever a failed call may have left in the handle.
        token.handle = nullptr;
        return false;
    }
    // TOKEN_MANDATORY_LABEL followed by its SID; a SID has at most 15 sub-authorities.
    alignas(TOKEN_MANDATORY_LABEL) unsigned char buffer[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!GetTokenInformation(token.handle, TokenIntegrityLevel, buffer, sizeof buffer, &size)) return false;
    // The SID pointer leads back into buffer, so it is valid only as long as buffer is.
    const PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    if (sid == nullptr || !IsValidSid(sid)) return false;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return false;
    // The level is the last sub-authority: S-1-16-8192 has a count of 1, so index 0 gives 8192,
    // which is integrityMedium. The caller's level is written only on this successful path.
    level = *GetSidSubAuthority(sid, count - 1u);
    return true;
}

std::string processImagePath(ProcessId process) {
    KernelHandle handle;
    handle.handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle.handle == nullptr) return {};
    // A path may exceed MAX_PATH; 32768 units hold the longest one.
    std::u16string buffer(32768, u'\0');
    // Goes in as the buffer's capacity and comes back as the path's length without the NUL, to
    // which the buffer is then cut.
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(handle.handle, 0, reinterpret_cast<wchar_t*>(buffer.data()), &size)) return {};
    buffer.resize(size);
    return fromUtf16(buffer);
}

namespace {

BOOL CALLBACK collectChild(HWND child, LPARAM into) {
    reinterpret_cast<std::vector<Handle>*>(into)->push_back(reinterpret_cast<Handle>(child));
    // TRUE keeps the enumeration going; FALSE would end it at this child.
    return TRUE;
}

}  // namespace

std::vector<Handle> childWindows(Handle window) {
    std::vector<Handle> children;
    if (window == 0) return children;
    EnumChildWindows(toHwnd(window), collectChild, reinterpret_cast<LPARAM>(&children));
    // EnumChildWindows goes down every level: keep the direct children.
    std::erase_if(children, [window](Handle child) {
        // For a button inside a panel of this window, GA_PARENT gives the panel, so the button is
        // dropped and the panel stays. Erasing keeps the remaining children in the order they were
        // enumerated.
        return reinterpret_cast<Handle>(GetAncestor(reinterpret_cast<HWND>(child), GA_PARENT)) != window;
    });
    return children;
}

}  // namespace klv::os
