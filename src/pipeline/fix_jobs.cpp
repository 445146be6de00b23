#include "pipeline/fix_jobs.h"

#include <mutex>

#include "bridge/keystrokes.h"
#include "lang/unicode.h"
#include "persistence/settings.h"
#include "pipeline/left_alone.h"
#include "pipeline/selection_conversion.h"
#include "pipeline/typing_state.h"

namespace klv {

BoundedQueue<job, jobQueueCapacity> jobQueue;
std::optional<job> lastJob;
std::int64_t keysSinceFix = 0;

namespace {

constexpr std::uint16_t vkBack = 8;

// The only consumer of the queue is this same thread, so a request that finds
// the queue full could never get in by waiting: it is dropped and the state it
// would have consumed (the word, the undo) stays for the next attempt.
bool queue(job j) {
    if (!jobQueue.tryPut(std::move(j))) return false;
    os::postMessage(mainWindow, msgRunJobs, 0, 0);
    return true;
}

}  // namespace

std::string boundaryText(std::uint16_t boundary) {
    if (boundary == 9) return "\t";
    if (boundary == 32) return " ";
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
        if (queue(std::move(undo))) lastJob.reset();
        return;
    }
    if (!keyBuf.empty()) {
        job manual;
        manual.kind = jobManual;
        manual.orig = Text(*pair.current, keyBuf);
        manual.fixed = Text(*pair.other, keyBuf);
        manual.switchTo = pair.other == &enLayout ? 2 : 1;
        if (queue(std::move(manual))) resetWord();
        return;
    }
    job selection;
    selection.kind = jobSelection;
    selection.from = pair.current;
    selection.to = pair.other;
    queue(std::move(selection));
}

void doJob(job j) {
    const os::Handle window = fgLayout().window;
    if (j.kind == jobAuto || j.kind == jobManual || j.kind == jobUndo) {
        const std::string boundary = boundaryText(j.boundary);
        std::size_t erase = codePointCount(j.orig);
        if (j.kind == jobUndo) erase += codePointCount(boundary);
        keyTap(vkBack, static_cast<long>(erase));
        if (j.switchTo != 0) switchLayout(window, j.switchTo == 1, layoutLang);
        typeText(j.fixed);
        if (j.kind == jobAuto) {
            // Enter is pressed again as a key: typed as text it would not act
            // as Enter in every application.
            if (!boundary.empty())
                typeText(boundary);
            else if (j.boundary != 0)
                keyTap(j.boundary, 1);
            std::lock_guard<std::mutex> lock(stateMu);
            lastJob = j;
            keysSinceFix = 0;
        } else if (j.kind == jobUndo) {
            if (!boundary.empty()) typeText(boundary);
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
    // A job that waits lets the hooks run, and they may queue more jobs
    // meanwhile: those run here too, after it, in their order.
    while (std::optional<job> next = jobQueue.tryTake()) doJob(std::move(*next));
}

}  // namespace klv
