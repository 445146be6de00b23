#include "pipeline/fix_jobs.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "bridge/keystrokes.h"
#include "lang/unicode.h"
#include "persistence/settings.h"
#include "pipeline/held_keys.h"
#include "pipeline/left_alone.h"
#include "pipeline/selection_conversion.h"
#include "pipeline/typing_state.h"

namespace klv {

BoundedQueue<job, jobQueueCapacity> jobQueue;
std::optional<job> lastJob;
std::int64_t keysSinceFix = 0;

namespace {

// The only consumer of the queue is this same thread, so a request that finds
// the queue full could never get in by waiting: it is dropped and the state it
// would have consumed (the word, the undo) stays for the next attempt.
bool queue(job j) {
    if (!jobQueue.tryPut(std::move(j))) return false;
    os::postMessage(mainWindow, msgRunJobs, 0, 0);
    return true;
}

// Ends the running job on every way out of doJob.
struct RunningJob {
    RunningJob() = default;
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;
    ~RunningJob() {
        std::lock_guard<std::mutex> lock(stateMu);
        jobRunning = false;
    }
};

}  // namespace

std::string boundaryText(std::uint16_t boundary) {
    if (boundary == os::vkTab) return "\t";
    if (boundary == os::vkSpace) return " ";
    return {};
}

void manualFix() {
    const ForegroundLayout fg = fgLayout();
    const LayoutPair pair = layoutFor(fg.hkl);
    if (!pair.current || leaveAlone(fg.window)) return;

    if (lastJob && keysSinceFix == 0 && keyBuf.empty()) {
        job undo;
        undo.kind = jobUndo;
        undo.orig = lastJob->fixed;
        undo.fixed = lastJob->orig;
        undo.switchTo = lastJob->undoTo;
        undo.boundary = lastJob->boundary;
        undo.spaces = lastJob->spaces;
        if (queue(std::move(undo))) lastJob.reset();
        return;
    }
    if (!keyBuf.empty()) {
        job manual;
        manual.kind = jobManual;
        manual.orig = Text(*pair.current, keyBuf);
        manual.fixed = Text(*pair.other, keyBuf);
        manual.switchTo = pair.other == &enLayout ? SwitchTarget::toEnglish : SwitchTarget::toSecond;
        if (queue(std::move(manual))) resetWord();
        return;
    }
    job selection;
    selection.kind = jobSelection;
    selection.from = pair.current;
    selection.to = pair.other;
    queue(std::move(selection));
}

namespace {

// Space comes back as text; Tab and Enter as key presses, so that a dialog or
// a web form acts on them (moves the focus, submits) instead of receiving a
// character.
void appendBoundary(std::vector<os::input>& records, std::uint16_t boundary) {
    if (boundary == os::vkSpace)
        appendText(records, " ");
    else if (boundary != 0)
        appendKeyTaps(records, boundary, 1);
}

}  // namespace

void doJob(job j) {
    const os::Handle window = fgLayout().window;
    if (j.kind == jobAuto || j.kind == jobManual || j.kind == jobUndo) {
        const std::string spaces(static_cast<std::size_t>(std::max<std::int64_t>(j.spaces, 0)), ' ');
        std::size_t erase = codePointCount(j.orig);
        if (j.kind == jobUndo) erase += codePointCount(boundaryText(j.boundary)) + spaces.size();
        // One SendInput call for the whole fix: atomic on Windows, so no key
        // of the user lands inside it.
        std::vector<os::input> records;
        appendKeyTaps(records, os::vkBack, static_cast<long>(erase));
        appendText(records, j.fixed);
        if (j.kind == jobAuto) appendBoundary(records, j.boundary);
        if (j.kind == jobUndo) {
            // Only a boundary that left a character was erased above.
            if (!boundaryText(j.boundary).empty()) appendBoundary(records, j.boundary);
            appendText(records, spaces);
        }
        if (j.switchTo != SwitchTarget::none) switchLayout(window, j.switchTo == SwitchTarget::toSecond, layoutLang);
        sendOwn(records);
        if (j.kind == jobAuto) {
            std::lock_guard<std::mutex> lock(stateMu);
            // Enter has acted by now (a line broken, a form submitted): no
            // undo can take it back, so a fix that ended with it is final.
            if (j.boundary == os::vkReturn)
                lastJob.reset();
            else
                lastJob = j;
            keysSinceFix = 0;
        } else if (j.kind == jobUndo) {
            {
                std::lock_guard<std::mutex> lock(stateMu);
                exceptions.insert(lowerCase(j.fixed));
            }
            // The file keeps the word as the user typed it.
            saveException(j.fixed);
        }
    } else if (j.kind == jobSelection) {
        convertSelection(window, j.from, j.to);
    }
}

void runJobs() {
    for (;;) {
        std::optional<job> next;
        {
            // The job stays in flight while it runs: keys the user types
            // meanwhile (a conversion waits for the copy, answering the
            // hooks) are held back, so no hook queues a job meanwhile.
            std::lock_guard<std::mutex> lock(stateMu);
            next = jobQueue.tryTake();
            if (!next) break;
            jobRunning = true;
        }
        const RunningJob running;
        doJob(std::move(*next));
    }
    replayHeldKeys();
}

}  // namespace klv
