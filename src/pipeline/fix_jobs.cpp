#include "pipeline/fix_jobs.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "bridge/keystrokes.h"
#include "bridge/layout_switching.h"
#include "lang/unicode.h"
#include "persistence/settings.h"
#include "pipeline/held_keys.h"
#include "pipeline/learned_words.h"
#include "pipeline/left_alone.h"
#include "pipeline/selection_conversion.h"

namespace klv {

namespace {

// Ends the running job on every way out of doJob.
struct RunningJob {
    explicit RunningJob(Pipeline& pipeline) : p(pipeline) {}
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;
    ~RunningJob() {
        std::lock_guard<std::mutex> lock(p.stateMu);
        p.typing.jobRunning = false;
    }
    Pipeline& p;
};

}  // namespace

namespace {

// Space comes back as text; Tab and Enter as key presses, so that a dialog or
// a web form acts on them (moves the focus, submits) instead of receiving a
// character.
void appendBoundary(std::vector<os::input>& records, std::uint16_t boundary, bool asKeys) {
    if (boundary == os::vkSpace && !asKeys)
        appendText(records, " ");
    else if (boundary != 0)
        appendKeyTaps(records, boundary, 1);
}

void appendSpaces(std::vector<os::input>& records, std::int64_t n, bool asKeys) {
    if (n <= 0) return;
    if (asKeys)
        appendKeyTaps(records, os::vkSpace, static_cast<long>(n));
    else
        appendText(records, std::string(static_cast<std::size_t>(n), ' '));
}

}  // namespace

void doJob(Pipeline& p, job j) {
    const os::Handle window = fgLayout().window;
    if (j.kind == jobAuto || j.kind == jobManual || j.kind == jobUndo) {
        const std::int64_t spaces = std::max<std::int64_t>(j.spaces, 0);
        const std::size_t erase = codePointCount(erasedText(j));
        // One SendInput call for the whole fix: atomic on Windows, so no key
        // of the user lands inside it.
        std::vector<os::input> records;
        appendKeyTaps(records, os::vkBack, static_cast<long>(erase));
        // Caps Lock changes neither the Unicode characters typed here nor the
        // boundary keys, so where it is pressed among them does not matter.
        if (j.mendsCapsLock) appendKeyTaps(records, os::vkCapital, 1);
        if (j.asKeys) {
            // Key presses do follow Caps Lock: with it on while they are
            // typed, Shift makes a small letter.
            if (os::keyToggled(os::vkCapital) != j.mendsCapsLock)
                for (Key& key : j.keys)
                    if (capsLockKey(key.VK)) key.Upper = !key.Upper;
            appendKeyPresses(records, j.keys);
        } else
            appendText(records, j.fixed);
        if (j.kind == jobAuto) appendBoundary(records, j.boundary, j.asKeys);
        if (j.kind == jobUndo) {
            // Only a boundary that left a character was erased above.
            if (!boundaryText(j.boundary).empty()) appendBoundary(records, j.boundary, j.asKeys);
            appendSpaces(records, spaces, j.asKeys);
        }
        if (j.switchTo != SwitchTarget::none)
            switchLayout(window, j.switchTo == SwitchTarget::toSecond,
                         j.to && j.to != &p.enLayout ? std::string_view(j.to->Name) : p.settings.layoutLang);
        const bool whole = sendOwn(p, records);
        if (j.kind == jobAuto) {
            std::lock_guard<std::mutex> lock(p.stateMu);
            FixDone(p.typing.word, j, whole);
        } else if (j.kind == jobUndo && !j.learned.empty()) {
            learnWord(p, j.learned);
        }
    } else if (j.kind == jobSelection) {
        convertSelection(p, window, j.from, j.to);
    }
}

void runJobs(Pipeline& p) {
    for (;;) {
        std::optional<job> next;
        {
            // The job stays in flight while it runs: keys the user types
            // meanwhile (a conversion waits for the copy, answering the
            // hooks) are held back, so no hook queues a job meanwhile.
            std::lock_guard<std::mutex> lock(p.stateMu);
            next = p.typing.jobQueue.tryTake();
            if (!next) break;
            p.typing.jobRunning = true;
        }
        const RunningJob running(p);
        doJob(p, std::move(*next));
    }
    replayHeldKeys(p);
}

}  // namespace klv
