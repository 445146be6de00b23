#include "pipeline/left_alone.h"

#include "bridge/focus_and_integrity.h"
#include "pipeline/key_capture.h"

namespace klv {

namespace {

// Window handles come and go; the cache never grows past a working set.
constexpr std::size_t integrityCacheLimit = 256;

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool containsEdit(std::u16string_view className) {
    constexpr std::u16string_view edit = u"edit";
    if (className.size() < edit.size()) return false;
    for (std::size_t at = 0; at + edit.size() <= className.size(); ++at) {
        bool match = true;
        for (std::size_t i = 0; i < edit.size() && match; ++i) match = asciiLower(className[at + i]) == edit[i];
        if (match) return true;
    }
    return false;
}

std::uint32_t ourIntegrity(TypingState& t) {
    if (!t.ownIntegrity) {
        std::uint32_t level = os::integrityMedium;
        // Our own token is always readable; should it not be, a normal user's
        // level is the likely one.
        if (!os::processIntegrity(os::currentProcessId(), level)) level = os::integrityMedium;
        t.ownIntegrity = level;
    }
    return *t.ownIntegrity;
}

bool continuesWord(std::uint16_t vk) {
    return WordKey(vk) || vk == os::vkBack;
}

}  // namespace

bool isPasswordEdit(std::u16string_view className, std::uint32_t style) {
    return (style & os::esPassword) != 0 && containsEdit(className);
}

bool focusIsPassword(os::Handle window) {
    if (os::focusedElementIsPassword()) return true;
    os::Handle focus = 0;
    if (!os::guiThreadFocus(os::windowThread(window), focus) || focus == 0) return false;
    return isPasswordEdit(os::windowClassName(focus), os::windowStyle(focus));
}

bool runsAboveUs(TypingState& typing, os::Handle window) {
    const os::ProcessId process = os::windowProcess(window);
    if (process == 0) return false;
    const auto known = typing.integrityAnswers.find(window);
    // A handle that now belongs to another process is another window.
    if (known != typing.integrityAnswers.end() && known->second.process == process) return known->second.above;

    std::uint32_t level = 0;
    // A process this one may not even query is not one it can type into.
    const bool above = !os::processIntegrity(process, level) || level > ourIntegrity(typing);
    if (typing.integrityAnswers.size() >= integrityCacheLimit) typing.integrityAnswers.clear();
    typing.integrityAnswers[window] = {process, above};
    return above;
}

bool leaveAlone(TypingState& typing, os::Handle window) {
    return focusIsPassword(window) || runsAboveUs(typing, window);
}

bool leaveKeyAlone(TypingState& typing, os::Handle window, std::uint16_t vk) {
    if (!leaveAlone(typing, window) && !typing.wordLeftAlone) return false;
    resetWord(typing);
    typing.lastJob.reset();
    typing.wordLeftAlone = continuesWord(vk);
    return true;
}

}  // namespace klv
