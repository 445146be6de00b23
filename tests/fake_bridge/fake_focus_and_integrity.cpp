// The fake desktop's controls and processes: window classes and styles,
// process integrity levels and executables, child windows, and the focus watch's cached answer.
#include "fake_bridge/fake_system.h"

namespace klv::os {

using fake::sys;

std::uint32_t windowStyle(Handle window) {
    fake::noteSystemCall("windowStyle");
    // Looked up with find, not operator[], so asking about a window the test never described adds
    // no entry to the scene; its style reads as 0.
    const auto it = sys().windowStyles.find(window);
    return it == sys().windowStyles.end() ? 0 : it->second;
}

std::u16string windowClassName(Handle window) {
    fake::noteSystemCall("windowClassName");
    const auto it = sys().windowClasses.find(window);
    return it == sys().windowClasses.end() ? std::u16string() : it->second;
}

// A window without an entry belongs to process 0, which processIntegrity then refuses.
ProcessId windowProcess(Handle window) {
    fake::noteSystemCall("windowProcess");
    const auto it = sys().windowProcesses.find(window);
    return it == sys().windowProcesses.end() ? 0 : it->second;
}

ProcessId currentProcessId() {
    fake::noteSystemCall("currentProcessId");
    return sys().ownProcess;
}

// A test registers only the exceptions: a process in neither table succeeds with integrityMedium.
// On failure level is left as the caller had it, so the result must be checked first.
bool processIntegrity(ProcessId process, std::uint32_t& level) {
    fake::noteSystemCall("processIntegrity");
    fake::System& s = sys();
    // Counted ahead of the refusal below, so failed queries show in the count too.
    ++s.integrityQueries;
    if (process == 0 || s.unreadableProcesses.count(process)) return false;
    const auto it = s.integrityLevels.find(process);
    level = it == s.integrityLevels.end() ? integrityMedium : it->second;
    return true;
}

std::string processImagePath(ProcessId process) {
    fake::noteSystemCall("processImagePath");
    fake::System& s = sys();
    ++s.imageQueries;
    const auto it = s.processImages.find(process);
    return it == s.processImages.end() ? std::string() : it->second;
}

// Returns a copy of the window's own list; it does not descend into the children's children.
std::vector<Handle> childWindows(Handle window) {
    fake::noteSystemCall("childWindows");
    const auto it = sys().windowChildren.find(window);
    return it == sys().windowChildren.end() ? std::vector<Handle>() : it->second;
}

// Keeps no state: focusedElementIsPassword reads the same field before and after this call.
void startFocusWatch() {
    fake::noteSystemCall("startFocusWatch");
}

bool focusedElementIsPassword() {
    fake::noteSystemCall("focusedElementIsPassword");
    return sys().focusedElementPassword;
}

}  // namespace klv::os
