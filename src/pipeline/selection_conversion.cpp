#include "pipeline/selection_conversion.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/clipboard.h"
#include "bridge/keystrokes.h"
#include "bridge/layout_switching.h"
#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "persistence/settings.h"
#include "pipeline/held_keys.h"

namespace klv {
namespace {

constexpr int copyPolls = 25;
constexpr std::uint32_t copyPollMillis = 20;
constexpr std::uint32_t settleMillis = 30;
constexpr std::uint32_t restoreMillis = 60;

os::input keyEvent(std::uint16_t vk, std::uint32_t flags) {
    os::input record;
    record.Ki.Vk = vk;
    record.Ki.Flags = flags;
    return record;
}

// Ctrl+C as one SendInput call, so nothing the user types can land between.
void sendCopy(Pipeline& p) {
    const std::array<os::input, 4> events{keyEvent(os::vkControl, 0), keyEvent(os::vkC, 0),
                                          keyEvent(os::vkC, os::keyeventfKeyUp),
                                          keyEvent(os::vkControl, os::keyeventfKeyUp)};
    sendOwn(p, events);
}

// The Ctrl+C just sent passes this program's own hook on its way to the
// application, and every key and click of the desktop queues behind it: each
// wait here answers the hooks.
bool waitForCopy(std::uint32_t before) {
    for (int poll = 0; poll < copyPolls; ++poll) {
        os::waitAnsweringHooks(copyPollMillis);
        if (os::clipboardSequenceNumber() != before) return true;
    }
    return false;
}

}  // namespace

// The hook procedures may run during every wait below: stateMu is taken only
// around the conversion itself, never across a wait.
void convertSelection(Pipeline& p, os::Handle window, const Layout* /*from*/, const Layout* /*to*/) {
    // Each token picks its own direction, so the job's layouts are not needed.
    // The whole clipboard, not its text only: the copy below replaces every
    // format on it (a picture, files cut in a file manager, rich text).
    std::optional<SavedClipboard> saved = saveClipboard();
    const std::uint32_t before = os::clipboardSequenceNumber();
    sendCopy(p);
    // No copy: the clipboard is as the user left it.
    if (!waitForCopy(before)) return;
    os::waitAnsweringHooks(settleMillis);

    const std::optional<std::string> copied = clipText();
    // Past the limit, empty or no text: nothing is typed.
    if (copied && !copied->empty() && codePointCount(*copied) <= selectionLimit) {
        std::string converted;
        {
            std::lock_guard<std::mutex> lock(p.stateMu);  // exceptions
            converted = convertText(p.enLayout, p.altLayout, p.settings.exceptions, *copied);
        }
        if (converted != *copied) {
            std::vector<os::input> records;
            appendLines(records, converted);
            sendOwn(p, records);
            switchLayout(window, endsInSecondLanguage(converted), p.settings.layoutLang);
        }
    }
    // A clipboard that could not be opened before the copy is not known: the
    // copied selection stays rather than an empty clipboard.
    if (saved) {
        os::waitAnsweringHooks(restoreMillis);
        restoreClipboard(*saved);
    }
}

}  // namespace klv
