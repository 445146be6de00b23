/*
 * Drives faked key presses, clicks and window changes into the keyboard hook and checks what comes
 * out: whether the key passes, which keys are recorded as the current word, which job is queued
 * and which messages are posted. A job queued by a key waits until the test runs it with
 * runUntilIdle or takes it out with lastQueued. Until then the keys after it are held back behind
 * it, so the order of tapping, running and checking matters. The table tests call resetPipeline
 * before each row, because the rows share one pipeline.
 */
#include "pipeline/key_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "bridge/keystrokes.h"
#include "bridge/layout_switching.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/held_keys.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class KeyCapture : public PipelineTest {};

// Calls of manualFix are seen as the jobs it queues: with no word and no undo
// each call queues one selection conversion. Each is run at once, as the main
// loop would, so that the keys after it are not held back behind it.
std::size_t jobsQueued = 0;
// The queue is counted before runUntilIdle empties it; the other way round would add nothing. The
// total is kept in this file, out of resetPipeline's reach, so it grows from call to call until
// manualFixCalls takes it.
void settle() {
    jobsQueued += pipeline.typing.jobQueue.size();
    runUntilIdle();
}
// Reads the total and sets it back to zero in one step, so a table row that ends with this call
// leaves nothing to be counted in the next row. The settle before it picks up a job queued by the
// last key.
std::size_t manualFixCalls() {
    settle();
    return std::exchange(jobsQueued, 0);
}
void tapAndSettle(std::uint16_t vk) {
    fake::tap(vk);
    settle();
}

// Takes the jobs out without running them, so the text in the application stays as it was when the
// job was decided. Of several jobs the newest is returned. An empty queue gives job{}, so a
// missing job shows up when its fields are compared, not as a read from an empty optional.
job lastQueued() {
    std::optional<job> last;
    while (std::optional<job> j = pipeline.typing.jobQueue.tryTake()) last = std::move(j);
    return last.value_or(job{});
}

// ---- double Shift ----

TEST_F(KeyCapture, LoneShiftReleasesPairOnlyWhenLessThan450MillisecondsApart) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> gaps;  // between consecutive lone releases
        std::size_t fixes;
    };
    // One tap comes before the gaps, so n gaps make n + 1 taps. With {450, 100} the releases fall
    // at 0, 450 and 550 ms: the first two are too far apart, the last two pair. With {100, 100}
    // the pair at 0 and 100 ms is used up, so the tap at 200 ms finds no partner.
    const Case cases[] = {
        {"449 ms pair", {449}, 1},
        {"450 ms is too slow", {450}, 0},
        {"a slow pair leaves its second tap to pair with the next", {450, 100}, 1},
        {"three quick taps fix at the second only", {100, 100}, 1},
        {"four quick taps make two pairs", {100, 100, 100}, 2},
    };
    for (const Case& c : cases) {
        resetPipeline();
        tapAndSettle(vkLShift);
        for (std::int64_t gap : c.gaps) {
            fake::advanceMillis(gap);
            tapAndSettle(vkLShift);
        }
        EXPECT_EQ(manualFixCalls(), c.fixes) << c.name;
    }
}

TEST_F(KeyCapture, ShiftSequencesWithOtherEventsBetweenTheTaps) {
    struct Step {
        std::uint16_t vk;  // 0: a mouse click
        bool pressed;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::size_t fixes;
    };
    const Step shiftDown{vkLShift, true}, shiftUp{vkLShift, false}, click{0, true};
    // Time is not what decides these rows, as the steps are only 30 ms apart. In the first row
    // Shift is released at 60, 180 and 240 ms. The release at 180 is not lone because of the
    // letter, and 60 and 240 would still pair, being 180 ms apart, had the letter not forgotten
    // the first tap.
    const Case cases[] = {
        {"Shift with a letter is no lone release, and the letter forgets the earlier tap",
         {shiftDown, shiftUp, shiftDown, {vkA, true}, {vkA, false}, shiftUp, shiftDown, shiftUp},
         0},
        {"left and right Shift overlapping give two lone releases",
         {{vkLShift, true}, {vkRShift, true}, {vkRShift, false}, {vkLShift, false}},
         1},
        {"auto-repeated Shift key-downs are one press",
         {shiftDown, shiftDown, shiftDown, shiftUp, shiftDown, shiftUp},
         1},
        {"a click between the taps keeps the pair", {shiftDown, shiftUp, click, shiftDown, shiftUp}, 1},
        {"Ctrl pressed between the taps breaks the pair",
         {shiftDown, shiftUp, {vkControl, true}, {vkControl, false}, shiftDown, shiftUp},
         0},
        {"the Shift key-up after the letter key-up is still not lone",
         {shiftDown, {vkA, true}, shiftUp, {vkA, false}, shiftDown, shiftUp},
         0},
    };
    for (const Case& c : cases) {
        resetPipeline();
        for (const Step& step : c.steps) {
            fake::advanceMillis(30);
            if (step.vk == 0)
                fake::click();
            else
                EXPECT_FALSE(fake::userKey(step.vk, step.pressed)) << c.name << ": Shift and letters always pass";
            // Run after every step, not once at the end: a job left in the queue would hold back
            // the steps that follow, and a second pair would not be seen.
            settle();
        }
        EXPECT_EQ(manualFixCalls(), c.fixes) << c.name;
    }
}

TEST_F(KeyCapture, DoubleShiftWorksWithBothSwitchesOffWhileBoundariesQueueNothing) {
    pipeline.settings.autoEnabled = false;
    pipeline.settings.spellEnabled = false;
    fake::typeWord("ghbdtn");
    EXPECT_FALSE(fake::tap(vkSpace));
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
    // The word is typed again because the Space has emptied the record of the first one, even
    // though it queued nothing. A double Shift straight after the Space would find no word and ask
    // for a selection instead of a manual fix.
    fake::typeWord("ghbdtn");
    doubleShift();
    const job manual = lastQueued();
    EXPECT_EQ(manual.kind, jobManual);
    EXPECT_EQ(manual.fixed, "привет");
}

// ---- hotkeys ----

TEST_F(KeyCapture, HotkeysActOnKeyDownAndAreWithheld) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> held;
        std::uint16_t vk;
        bool withheld;
        std::vector<std::uint32_t> messages;
        bool autoAfter;
        std::size_t fixes;
    };
    // With Ctrl held, Pause and Break are treated alike: alone they toggle, with Shift they quit.
    // Without Ctrl, Pause asks for a manual fix whether Shift is down or not. The right Alt and
    // the Win key each turn Ctrl+Alt+A back into an ordinary key that passes.
    const Case cases[] = {
        {"Ctrl+Alt+A toggles automatic switching", {vkLControl, vkLMenu}, 'A', true, {msgAutoChanged}, false, 0},
        {"Ctrl+Alt+Q quits", {vkLControl, vkLMenu}, 'Q', true, {msgQuit}, true, 0},
        {"Ctrl+Shift+Alt+A toggles: Shift is not examined",
         {vkLControl, vkLShift, vkLMenu},
         'A',
         true,
         {msgAutoChanged},
         false,
         0},
        {"Ctrl+AltGr+A is typing, not a hotkey", {vkLControl, vkRMenu}, 'A', false, {}, true, 0},
        {"Ctrl+Alt+Win+A is not a hotkey", {vkLControl, vkLMenu, vkLWin}, 'A', false, {}, true, 0},
        {"Alt+A without Ctrl is not a hotkey", {vkLMenu}, 'A', false, {}, true, 0},
        {"Break toggles", {vkLControl}, vkCancel, true, {msgAutoChanged}, false, 0},
        {"Shift+Break quits", {vkLControl, vkLShift}, vkCancel, true, {msgQuit}, true, 0},
        {"Pause asks for a manual fix", {}, vkPause, true, {msgRunJobs}, true, 1},
        {"Shift+Pause asks for a manual fix too", {vkLShift}, vkPause, true, {msgRunJobs}, true, 1},
        {"Ctrl+Pause toggles", {vkLControl}, vkPause, true, {msgAutoChanged}, false, 0},
        {"Ctrl+Shift+Pause quits", {vkLControl, vkLShift}, vkPause, true, {msgQuit}, true, 0},
    };
    for (const Case& c : cases) {
        resetPipeline();
        // The modifiers are pressed and stay down while the key under test goes down and up. They
        // must pass themselves, or the application would lose track of which modifiers are held.
        for (std::uint16_t vk : c.held) EXPECT_FALSE(fake::userKey(vk, true)) << c.name;
        EXPECT_EQ(fake::userKey(c.vk, true), c.withheld) << c.name;
        EXPECT_EQ(fake::userKey(c.vk, false), c.fixes > 0)
            << c.name << ": a key-up passes, unless a job is in flight: then it waits its turn";
        // Compared before manualFixCalls runs the jobs. The key-up of Pause is held behind its
        // job, and replaying it posts a second msgRunJobs, so a check made after the run would not
        // match the single message listed.
        EXPECT_EQ(postedProgramMessages(), c.messages) << c.name;
        EXPECT_EQ(pipeline.settings.autoEnabled, c.autoAfter) << c.name;
        EXPECT_EQ(manualFixCalls(), c.fixes) << c.name;
    }
}

TEST_F(KeyCapture, ShortcutsEndTheWordAndTheUndo) {
    const std::vector<std::vector<std::uint16_t>> chords = {{vkLControl, vkRMenu}, {vkLControl}, {vkLMenu}, {vkLWin}};
    for (const auto& held : chords) {
        resetPipeline();
        fake::typeWord("ghb");
        // The undo is planted directly, so the test needs no real fix. Both parts must be there
        // before the shortcut: a word in progress and a job to undo. A shortcut such as paste may
        // change the text, and neither would then match what stands before the caret.
        pipeline.typing.word.lastJob = job{jobAuto, "a", "b", noSwitch, noSwitch, vkSpace, nullptr, nullptr};
        for (std::uint16_t vk : held) fake::userKey(vk, true);
        EXPECT_FALSE(fake::tap('V'));
        EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << held.size();
        EXPECT_FALSE(pipeline.typing.word.lastJob.has_value()) << held.size();
    }
}

TEST_F(KeyCapture, ModifiersAndShiftAloneKeepTheWord) {
    for (std::uint16_t vk : {vkLControl, vkLMenu, vkLWin, vkCapital, vkLShift, vkRShift}) {
        resetPipeline();
        fake::typeWord("ghb");
        // The tap falls in the middle of the word on purpose. If it emptied the record, only the
        // three keys of "dtn" would be left instead of six, and the word would be judged on its
        // tail.
        fake::tap(vk);
        fake::typeWord("dtn");
        // Caps Lock, once toggled, makes the next letters capitals.
        EXPECT_EQ(pipeline.typing.word.keyBuf, keysOfWord(vk == vkCapital ? "ghbDTN" : "ghbdtn")) << vk;
    }
}

// ---- recording word keys ----

TEST_F(KeyCapture, CapsLockInvertsShiftExceptOnTheSlashAndBackslashKeys) {
    struct Case {
        bool caps;
        bool shift;
        std::uint16_t vk;
        bool upper;
    };
    // The expected flag is Shift alone for vkOem2 and vkOem5, and Shift or Caps Lock but not both
    // for the other keys. So with both on, A gives false while vkOem2 gives true. The comma,
    // semicolon and quote keys follow Caps Lock because they type letters (б, ж, э) in the Russian
    // layout.
    const Case cases[] = {
        {true, false, vkOemComma, true}, {true, false, vkOem2, false}, {true, false, vkOem5, false},
        {true, true, vkA, false},        {true, true, vkOem2, true},   {false, true, vkOem2, true},
        {false, false, vkA, false},      {false, true, vkOem7, true},  {true, false, vkOem1, true},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::sys().capsLock = c.caps;
        if (c.shift) fake::userKey(vkLShift, true);
        fake::userKey(c.vk, true);
        // An assertion that stops the test, because the next check reads the first element and
        // must not do so on an empty record. Only the key-down has been sent, so this also shows
        // that recording happens on the press.
        ASSERT_EQ(pipeline.typing.word.keyBuf.size(), 1u) << c.vk << " caps " << c.caps << " shift " << c.shift;
        EXPECT_EQ(pipeline.typing.word.keyBuf[0], (Key{c.vk, c.upper}))
            << c.vk << " caps " << c.caps << " shift " << c.shift;
    }
}

TEST_F(KeyCapture, TheFortyFirstKeyEmptiesTheWord) {
    for (int i = 0; i < 40; ++i) fake::tap('G');
    EXPECT_EQ(pipeline.typing.word.keyBuf.size(), 40u);
    // The key past the limit is dropped together with the 40 before it and does not start a new
    // word: the size goes from 40 to 0, not to 1.
    fake::tap('G');
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    EXPECT_FALSE(fake::tap(vkSpace)) << "nothing left to judge";
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);

    // A word of 43 keys is judged on its last two: "yt" reads as Russian "не".
    resetPipeline();
    for (int i = 0; i < 41; ++i) fake::tap('G');
    fake::typeWord("yt");
    EXPECT_TRUE(fake::tap(vkSpace));
    const job fix = lastQueued();
    EXPECT_EQ(fix.orig, "yt");
    EXPECT_EQ(fix.fixed, "не");
}

// Seven keys are typed and one is taken back, which leaves the six of "ghbdtn". Without the
// removal the record would no longer match the text in the application, and the fix would be
// worked out from a wrong word.
TEST_F(KeyCapture, BackspaceRemovesTheLastKey) {
    fake::typeWord("ghbdtnn");
    EXPECT_FALSE(fake::tap(vkBack));
    EXPECT_TRUE(fake::tap(vkSpace));
    EXPECT_EQ(lastQueued().fixed, "привет");
}

// The key itself must pass, and the Space after it as well, although "ghbdtn" followed directly by
// a Space would be fixed. That shows the record was emptied by the key in between.
TEST_F(KeyCapture, OtherKeysEndTheWordSoTheBoundaryQueuesNothing) {
    // Digit 1, equals, left arrow, Delete, Escape, F5, numpad 5.
    for (std::uint16_t vk : {std::uint16_t{'1'}, vkOemPlus, vkLeft, vkDelete, vkEscape, vkF5, vkNumpad5}) {
        resetPipeline();
        fake::typeWord("ghbdtn");
        EXPECT_FALSE(fake::tap(static_cast<std::uint16_t>(vk))) << vk;
        EXPECT_FALSE(fake::tap(vkSpace)) << vk;
        EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u) << vk;
    }
}

// Minus is recorded as part of the word, unlike the equals key or a digit, which end it. The
// halves "bp" and "pf" stand for "из" and "за", and the hyphen is kept between them in both texts
// of the job.
TEST_F(KeyCapture, TheMinusKeyJoinsTheHalvesOfAHyphenatedWord) {
    fake::typeWord("bp");
    EXPECT_FALSE(fake::tap(vkOemMinus));
    fake::typeWord("pf");
    EXPECT_TRUE(fake::tap(vkSpace));
    const job fix = lastQueued();
    EXPECT_EQ(fix.orig, "bp-pf");
    EXPECT_EQ(fix.fixed, "из-за");
}

// ---- word boundaries ----

TEST_F(KeyCapture, AWrongLayoutWordQueuesAFixAndWithholdsTheBoundary) {
    for (std::uint16_t boundary : {vkSpace, vkTab, vkReturn}) {
        resetPipeline();
        fake::typeWord("ghbdtn");
        EXPECT_TRUE(fake::userKey(boundary, true)) << boundary;
        EXPECT_TRUE(fake::userKey(boundary, false)) << boundary << ": held back while the fix is in flight";
        // The record is emptied when the job is queued, not when it has run. The job carries its
        // own copy of the word in orig and fixed, so the next word can start from nothing.
        EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
        EXPECT_EQ(postedProgramMessages(), std::vector<std::uint32_t>{msgRunJobs});
        EXPECT_EQ(fake::appTextUtf8(), "ghbdtn") << "the boundary waits for the job";
        const job fix = lastQueued();
        EXPECT_EQ(fix.kind, jobAuto);
        EXPECT_EQ(fix.orig, "ghbdtn");
        EXPECT_EQ(fix.fixed, "привет");
        EXPECT_EQ(fix.switchTo, toSecond);
        EXPECT_EQ(fix.undoTo, toEnglish);
        // The boundary key travels with the job because the application has not received it: its
        // key-down was withheld, so the job has to type it after the corrected word.
        EXPECT_EQ(fix.boundary, boundary);
        // Compared by address: the job points at the layouts held by the pipeline.
        EXPECT_EQ(fix.from, &pipeline.enLayout) << "the layout typed in, where an undo goes back to";
        EXPECT_EQ(fix.to, &pipeline.altLayout);
    }
}

TEST_F(KeyCapture, BoundariesThatQueueNothingPassAndEmptyTheWord) {
    struct Case {
        const char* name;
        std::function<void()> scene;
        const char* word;
    };
    // Each scene runs after the reset and before the word is typed. The key z types "я" in
    // Russian, a word in its own right, yet a single key is left alone. The German row has a
    // foreground layout that is neither of the two the program converts between.
    const Case cases[] = {
        {"a right English word", [] {}, "hello"},
        {"a one-key word", [] {}, "z"},
        {"a German layout in the foreground", [] { fake::setForegroundLayout(fake::hklGerman); }, "ghbdtn"},
        {"both switches off",
         [] {
             pipeline.settings.autoEnabled = false;
             pipeline.settings.spellEnabled = false;
         },
         "ghbdtn"},
        {"an exception word", [] { pipeline.settings.exceptions.insert("ghbdtn"); }, "ghbdtn"},
    };
    for (const Case& c : cases) {
        resetPipeline();
        c.scene();
        fake::typeWord(c.word);
        EXPECT_FALSE(fake::tap(vkSpace)) << c.name;
        // Emptied even when there is nothing to fix; otherwise the next word would be added to
        // this one and both would be judged as a single word.
        EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << c.name;
        EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u) << c.name;
        EXPECT_TRUE(postedProgramMessages().empty()) << c.name;
    }
}

// With automatic switching off, the word is judged for typos only. The text changes but the layout
// was right, so neither the fix nor its undo asks for a switch.
TEST_F(KeyCapture, TypoCorrectionAloneFixesWithoutASwitch) {
    pipeline.settings.autoEnabled = false;
    fake::typeWord("wrold");
    EXPECT_TRUE(fake::tap(vkSpace));
    const job fix = lastQueued();
    EXPECT_EQ(fix.fixed, "world");
    EXPECT_EQ(fix.switchTo, noSwitch);
    EXPECT_EQ(fix.undoTo, noSwitch);
}

TEST_F(KeyCapture, AFullQueueLetsTheBoundaryPassAndTheWordStay) {
    // Through the hook the queue never fills (the keys after a queued job are
    // held back), so the decision is driven directly.
    fake::typeWord("ghbdtn");
    fillQueue();
    // The Space has to pass here: withheld without a job to type it, it would be lost. The size
    // must still equal the capacity afterwards, so no job was added and none was pushed out. The
    // record of the word is emptied all the same.
    EXPECT_FALSE(handleKey(pipeline, vkSpace, true));
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    EXPECT_EQ(pipeline.typing.jobQueue.size(), jobQueueCapacity);
    EXPECT_TRUE(postedProgramMessages().empty());
}

// ---- the undo chance after an automatic fix ----

TEST_F(KeyCapture, OnlySpacesKeepTheUndoOfTheLastFix) {
    struct Case {
        const char* name;
        std::function<void()> event;
        bool kept;
    };
    // The kept rows are events that leave the caret right after the fixed word or add only spaces.
    // The others may move the caret, change the text or leave the window, after which typing the
    // old word back could hit the wrong place.
    const Case cases[] = {
        {"Space", [] { fake::tap(vkSpace); }, true},
        {"three Spaces",
         [] {
             for (int i = 0; i < 3; ++i) fake::tap(vkSpace);
         },
         true},
        {"Tab", [] { fake::tap(vkTab); }, false},
        {"Enter", [] { fake::tap(vkReturn); }, false},
        {"Backspace", [] { fake::tap(vkBack); }, false},
        {"a word key", [] { fake::tap('A'); }, false},
        {"a left click", [] { fake::click(os::wmLButtonDown); }, false},
        {"a right click", [] { fake::click(os::wmRButtonDown); }, false},
        {"a middle click", [] { fake::click(os::wmMButtonDown); }, false},
        {"Space in another window",
         [] {
             fake::setForeground(0x200, 9, fake::hklEnglish);
             fake::tap(vkSpace);
         },
         false},
        {"an arrow key", [] { fake::tap(vkLeft); }, false},
        {"Shift alone", [] { fake::tap(vkLShift); }, true},
        {"a button release", [] { fake::click(os::wmLButtonUp); }, true},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::typeWord("ghbdtn");
        fake::tap(vkSpace);
        runUntilIdle();
        // Stops the test if no fix was made. Without this, the rows that expect no undo would pass
        // without having tested anything.
        ASSERT_TRUE(pipeline.typing.word.lastJob.has_value()) << c.name;
        c.event();
        // The undo is offered only while lastJob is kept and no word key came since.
        doubleShift();
        const job next = lastQueued();
        // Any kind other than jobUndo counts as not kept; which one it is depends on the event,
        // since a word key leaves a word to convert and a click does not.
        EXPECT_EQ(next.kind == jobUndo, c.kept) << c.name << ": got job kind " << static_cast<int>(next.kind);
    }
}

// The undo needs both a stored job and a count of zero. A word key leaves the job in place and
// raises the count from 0 to 1, so checking lastJob alone is not enough to tell whether an undo is
// on offer.
TEST_F(KeyCapture, AWordKeyAfterAFixKeepsLastJobButMakesItStale) {
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    runUntilIdle();
    fake::tap('A');
    EXPECT_TRUE(pipeline.typing.word.lastJob.has_value());
    EXPECT_EQ(pipeline.typing.word.keysSinceFix, 1);
}

TEST_F(KeyCapture, AClickForgetsTheWordButNotTheShiftTaps) {
    fake::typeWord("ghb");
    fake::tap(vkLShift);
    fake::click();
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    fake::advanceMillis(100);
    fake::tap(vkLShift);
    EXPECT_EQ(lastQueued().kind, jobSelection);
    // Three letters and two Shift taps make five keys with two events each, and the click adds
    // one: 11 calls. The job is a selection because the click emptied the word, while the Shift
    // releases 100 ms apart still paired.
    EXPECT_EQ(fake::sys().nextHookCalls, 5 * 2 + 1) << "every key and click reaches the next hook";
}

// ---- the lock ----

// A key is decided under stateMu and asks the system nothing meanwhile: the
// window in front and the key states are read before the lock, the messages
// posted after it. Every path of a key is walked: a fix with a key held back
// behind it, its undo, a manual fix by Pause, the hotkeys, a word typed with
// Caps Lock, a new window, a password field and a click.
TEST_F(KeyCapture, NoSystemCallIsMadeWhileAKeyHoldsTheLock) {
    fake::System& s = fake::sys();
    fake::watchCallsUnderLock = true;
    {
        // A call made under the lock on purpose. Without it, an empty list at the end could also
        // mean that the watch records nothing. The entry is cleared below so that it does not
        // count against the real paths.
        std::lock_guard<std::mutex> lock(pipeline.stateMu);
        os::monotonicNanos();
    }
    ASSERT_EQ(s.callsUnderLock, std::vector<std::string>{"monotonicNanos"}) << "the watch sees a call under the lock";
    s.callsUnderLock.clear();

    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    EXPECT_TRUE(fake::tap('A'));  // held back behind the fix in flight
    runUntilIdle();
    doubleShift();
    runUntilIdle();
    fake::typeWord("ghb");
    EXPECT_TRUE(fake::tap(vkPause));
    runUntilIdle();
    // The first two chords both toggle automatic switching, so it is on again for the words that
    // follow. The third, with the right Alt, posts nothing, and the fourth quits. That accounts
    // for the two msgAutoChanged and the one msgQuit in the expected list.
    for (const std::vector<std::uint16_t>& chord : {std::vector<std::uint16_t>{vkLControl, vkLMenu, 'A'},
                                                    {vkLControl, vkCancel},
                                                    {vkLControl, vkRMenu, 'A'},
                                                    {vkLControl, vkLShift, vkPause}}) {
        for (std::uint16_t vk : chord) fake::userKey(vk, true);
        for (std::uint16_t vk : chord) fake::userKey(vk, false);
    }
    fake::tap(vkCapital);
    fake::typeWord("Hello");
    fake::tap(vkReturn);
    runUntilIdle();
    fake::setForeground(0x200, 8, fake::hklRussian);
    s.windowProcesses[0x200] = 42;
    fake::typeWord("ntcn");
    fake::focusControl(0x201, u"Edit", os::esPassword);
    fake::typeWord("secret");
    fake::tap(vkTab);
    fake::click();
    runUntilIdle();
    // A fix asks for its run, then for the replay of the key held behind it;
    // the undo, made by a Shift release, has no key behind it.
    const std::vector<std::uint32_t> walked{msgRunJobs,     msgRunJobs,     msgRunJobs, msgRunJobs, msgRunJobs,
                                            msgAutoChanged, msgAutoChanged, msgQuit,    msgRunJobs, msgRunJobs};
    EXPECT_EQ(postedProgramMessages(), walked) << "every path was walked";
    EXPECT_EQ(s.callsUnderLock, std::vector<std::string>{});
}

// ---- events made by programs ----

// Another program's synthesized input passes as it came: unrecorded, never
// withheld, and never taken for the program's own, whatever extra
// information it carries (the values of an earlier start, or guesses).
TEST_F(KeyCapture, InjectedEventsPassUnrecordedAndAreNeverWithheld) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uintptr_t extra;
    };
    const Case cases[] = {
        {"flagged injected by another program", os::llkhfInjected, 0},
        {"carrying a marker of an earlier start", os::llkhfInjected, 0x4B4C5632},
        {"carrying a replay marker of an earlier start", os::llkhfInjected, 0x4B4C5633},
        {"carrying a guessed value", os::llkhfInjected, 1},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::typeWord("ghbdtn");
        const std::vector<Key> before = pipeline.typing.word.keyBuf;
        // As if a fix of the program's were on its way: none of these ends it.
        pipeline.typing.ownEventsPending = 5;
        const auto inject = [&](std::uint16_t vk, bool pressed, std::uint32_t message) {
            os::kbdHookEvent event{vk, 0, c.flags | (pressed ? 0u : fake::llkhfUp), 0, c.extra};
            const int calls = fake::sys().nextHookCalls;
            EXPECT_EQ(keyboardProc(0, message, reinterpret_cast<std::intptr_t>(&event)), 0) << c.name << " " << vk;
            EXPECT_EQ(fake::sys().nextHookCalls, calls + 1) << c.name;
        };
        // Typed by the user, these keys would each leave a trace: a letter lengthens the word,
        // Backspace shortens it, Space queues a fix, Pause asks for one and Break toggles. The two
        // Shift taps are released 50 ms apart, well within the limit for a pair.
        for (std::uint16_t vk : {vkA, vkBack, vkSpace, vkPause, vkCancel, vkLShift, vkLShift}) {
            inject(vk, true, os::wmKeyDown);
            inject(vk, false, os::wmKeyUp);
            fake::advanceMillis(50);
        }
        // The same for a hotkey: typed by the user, Ctrl+Alt+Q would be withheld and would post
        // msgQuit.
        inject(vkLControl, true, os::wmKeyDown);
        inject(vkLMenu, true, os::wmSysKeyDown);
        inject('Q', true, os::wmSysKeyDown);
        EXPECT_EQ(pipeline.typing.word.keyBuf, before) << c.name;
        EXPECT_EQ(pipeline.typing.ownEventsPending, 5) << c.name;
        pipeline.typing.ownEventsPending = 0;
        EXPECT_TRUE(pipeline.typing.word.shiftTimes.empty()) << c.name;
        EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u) << c.name;
        EXPECT_TRUE(postedProgramMessages().empty()) << c.name;
    }
}

// Only synthesized events can be the program's own: an event the user typed
// is typing, whatever its extra information says. Were it taken for the
// program's own typing coming back, it would pass unrecorded and end a fix's
// flight early; for a held key typed again, it would be typed twice.
TEST_F(KeyCapture, AnEventNotFlaggedInjectedIsTheUsersWhateverMarkerItCarries) {
    struct Case {
        const char* name;
        std::uintptr_t extra;
    };
    const Case cases[] = {
        {"no marker", 0},
        {"the marker of the program's own typing", pipeline.markers.injectMarker},
        {"the marker of held keys typed again", pipeline.markers.replayMarker},
    };
    for (const Case& c : cases) {
        resetPipeline();
        const auto tapWith = [&](std::uint16_t vk) {
            fake::userKey(vk, true, c.extra);
            fake::userKey(vk, false, c.extra);
        };
        // Capitals are used because the virtual-key code of a letter equals its capital in ASCII.
        // No Shift is held, so the keys recorded are those of the small letters.
        for (char letter : std::string_view("GHBDTN")) tapWith(static_cast<std::uint16_t>(letter));
        EXPECT_EQ(pipeline.typing.word.keyBuf, keysOfWord("ghbdtn")) << c.name;
        tapWith(vkSpace);
        EXPECT_EQ(pipeline.typing.jobQueue.size(), 1u) << c.name;
        // Held behind the fix in flight, with the Space's release, and typed
        // once after it.
        tapWith('A');
        // The three are the release of the Space, then the press and the release of A. The fix
        // switches to Russian before they are typed again, so A comes out as "ф"; typed twice it
        // would show as "фф".
        EXPECT_EQ(pipeline.typing.heldKeys.size(), 3u) << c.name;
        runUntilIdle();
        EXPECT_EQ(fake::appTextUtf8(), "привет ф") << c.name;
    }
}

// Fifty starts with two markers each must give 100 different values. Zero is ruled out because
// ordinary events carry it as their extra information, so a marker of zero would not tell the two
// apart.
TEST(OwnEventMarkers, AreDrawnAfreshAtEveryStartNonZeroAndApart) {
    std::set<std::uintptr_t> seen;
    for (int start = 0; start < 50; ++start) {
        const Markers m = chooseMarkers();
        EXPECT_NE(m.injectMarker, 0u);
        EXPECT_NE(m.replayMarker, 0u);
        EXPECT_NE(m.injectMarker, m.replayMarker);
        seen.insert(m.injectMarker);
        seen.insert(m.replayMarker);
    }
    EXPECT_EQ(seen.size(), 100u) << "no value came twice";
}

// Pause is used because it would queue a manual fix if it were examined. Windows passes the code 0
// for a real key event, and the hook looks at nothing else.
TEST_F(KeyCapture, HookCodesOtherThanActionAreNotLookedAt) {
    os::kbdHookEvent event{vkPause, 0, 0, 0, 0};
    EXPECT_EQ(keyboardProc(3, os::wmKeyDown, reinterpret_cast<std::intptr_t>(&event)), 0);
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
}

TEST_F(KeyCapture, TheFixingTypingOfAJobPassesThroughTheHookUnrecorded) {
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    runUntilIdle();
    fake::loopWaits();  // the job's typing meets the hook once the loop waits again
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    // The fix's own typing must not count as word keys, or the undo would be stale as soon as the
    // fix was made.
    EXPECT_EQ(pipeline.typing.word.keysSinceFix, 0);
    EXPECT_TRUE(pipeline.typing.word.shiftTimes.empty());
}

}  // namespace
}  // namespace klv
