/*
 * These tests check how a mistyped word is replaced, undone and learned, against a fake system
 * that records sent input, posted messages and the text in the application. The first ones build a
 * job by hand and pass it straight to doJob. The later ones type keys, let a boundary key, a
 * double Shift or Pause queue the job, and then either inspect it with takeOnly or carry it out
 * with runUntilIdle. The pipeline and the fake system are shared state, so table tests call
 * resetPipeline at the start of each case, before any layout, key or undo memory is set up.
 */
#include "pipeline/fix_jobs.h"

#include <gtest/gtest.h>

#include "persistence/settings.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class FixJobs : public PipelineTest {};

// Derives the fields that follow from the kind. An automatic fix gets the switch that reverses its
// own, so toSecond gives an undoTo of toEnglish; other kinds get noSwitch. The spaces, from and to
// fields keep their defaults, and tests that need them set them afterwards.
job makeJob(JobKind kind, std::string orig, std::string fixed, SwitchTarget switchTo, std::uint16_t boundary) {
    job j;
    j.kind = kind;
    // The strings are moved out of the parameters here, so the learned word below has to be read
    // from j.orig and j.fixed.
    j.orig = std::move(orig);
    j.fixed = std::move(fixed);
    j.switchTo = switchTo;
    j.undoTo = kind == jobAuto ? reverseSwitch(switchTo) : noSwitch;
    j.boundary = boundary;
    // The word an undo learns is the one typed.
    j.learned = kind == jobAuto ? j.orig : kind == jobUndo ? j.fixed : std::string();
    return j;
}

// Returns the requested layout handles in posting order, taken from lParam. It also checks every
// message in the list, so a posted message of another sort fails the calling test instead of being
// skipped.
std::vector<os::Handle> layoutRequests() {
    std::vector<os::Handle> requests;
    for (const fake::PostedMessage& m : fake::sys().postedMessages) {
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion can't be used in a function
        // that returns a value.
        EXPECT_EQ(m.message, os::wmInputLangChangeRequest);
        EXPECT_EQ(m.wParam, 0u);
        requests.push_back(static_cast<os::Handle>(m.lParam));
    }
    return requests;
}

// Gives an empty optional when nothing was queued, which is how a test sees that a request was
// ignored. A second job left in the queue fails the test.
std::optional<job> takeOnly() {
    std::optional<job> j = pipeline.typing.jobQueue.tryTake();
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
    return j;
}

// Zero is the boundary of a manual job, which has no key to type after the word, so it must give
// empty text just as Enter and a letter do.
TEST(BoundaryText, RetypesTabAndSpaceAsTextAndNothingElse) {
    EXPECT_EQ(boundaryText(vkTab), "\t");
    EXPECT_EQ(boundaryText(vkSpace), " ");
    EXPECT_EQ(boundaryText(vkReturn), "");
    EXPECT_EQ(boundaryText(0), "");
    EXPECT_EQ(boundaryText(vkA), "");
}

// Works on its own copy of the job and sets the number of Spaces typed after the boundary key,
// which an undo has to erase and type again.
job withSpaces(job j, std::int64_t spaces) {
    j.spaces = spaces;
    return j;
}

// The exact event strings pin down three things: how many Backspaces are sent, whether the
// boundary is typed as text or pressed as a key, and that a layout request comes before the
// typing.
TEST_F(FixJobs, EachKindSendsItsExactEventsInOneCallAfterTheLayoutRequest) {
    struct Case {
        const char* name;
        job j;
        std::string events;  // all in one SendInput call; empty: no call
        std::vector<os::Handle> requests;
    };
    // A fix erases the word alone, because its boundary key has not reached the application: 6
    // Backspaces for "ghbdtn". An undo also erases a Space or Tab and the Spaces after it: 6 + 1 +
    // 2 = 9. Letters are counted, not bytes, so "привет" needs 6 although it takes 12 bytes in
    // UTF-8. The emoji case erases 2 code points and types 3 UTF-16 units; its literal is split
    // because the "b" would otherwise be read as one more hex digit of the escape.
    const Case cases[] = {
        {"fix at Space",
         makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkSpace),
         join({tapsText(vkBack, 6), unicodeText(u"привет"), unicodeText(u" ")}),
         {fake::hklRussian}},
        {"fix at Enter presses Enter again",
         makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkReturn),
         join({tapsText(vkBack, 6), unicodeText(u"привет"), tapsText(vkReturn, 1)}),
         {fake::hklRussian}},
        {"fix at Tab presses Tab again",
         makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkTab),
         join({tapsText(vkBack, 6), unicodeText(u"привет"), tapsText(vkTab, 1)}),
         {fake::hklRussian}},
        {"typo fix asks for no layout",
         makeJob(jobAuto, "wrold", "world", noSwitch, vkSpace),
         join({tapsText(vkBack, 5), unicodeText(u"world"), unicodeText(u" ")}),
         {}},
        {"fix to English from Russian",
         makeJob(jobAuto, "руддщ", "hello", toEnglish, vkSpace),
         join({tapsText(vkBack, 5), unicodeText(u"hello"), unicodeText(u" ")}),
         {fake::hklEnglish}},
        {"manual fix types no boundary",
         makeJob(jobManual, "Ghbdtn", "Привет", toSecond, 0),
         join({tapsText(vkBack, 6), unicodeText(u"Привет")}),
         {fake::hklRussian}},
        {"undo at Space erases the space too",
         makeJob(jobUndo, "привет", "ghbdtn", toEnglish, vkSpace),
         join({tapsText(vkBack, 7), unicodeText(u"ghbdtn"), unicodeText(u" ")}),
         {fake::hklEnglish}},
        {"undo after two more Spaces erases and retypes them all",
         withSpaces(makeJob(jobUndo, "привет", "ghbdtn", toEnglish, vkSpace), 2),
         join({tapsText(vkBack, 9), unicodeText(u"ghbdtn"), unicodeText(u" "), unicodeText(u"  ")}),
         {fake::hklEnglish}},
        {"undo at Tab presses Tab again, then the Spaces",
         withSpaces(makeJob(jobUndo, "привет", "ghbdtn", toEnglish, vkTab), 1),
         join({tapsText(vkBack, 8), unicodeText(u"ghbdtn"), tapsText(vkTab, 1), unicodeText(u" ")}),
         {fake::hklEnglish}},
        {"undo at Enter neither erases nor retypes it",
         makeJob(jobUndo, "привет", "ghbdtn", toEnglish, vkReturn),
         join({tapsText(vkBack, 6), unicodeText(u"ghbdtn")}),
         {fake::hklEnglish}},
        {"undo of a typo fix asks for no layout",
         makeJob(jobUndo, "world", "wrold", noSwitch, vkSpace),
         join({tapsText(vkBack, 6), unicodeText(u"wrold"), unicodeText(u" ")}),
         {}},
        {"code points are erased, UTF-16 units typed",
         makeJob(jobManual, "a\U0001F600", "\U0001F600b", toSecond, 0),
         join({tapsText(vkBack, 2), unicodeText(u"\xD83D\xDE00"
                                                u"b")}),
         {fake::hklRussian}},
        {"an unknown kind does nothing",
         makeJob(static_cast<JobKind>(7), "ghbdtn", "привет", toSecond, vkSpace),
         "",
         {}},
    };
    for (const Case& c : cases) {
        resetPipeline();
        doJob(pipeline, c.j);
        EXPECT_EQ(describe(fake::allSentRecords()), c.events) << c.name;
        // One call matters because SendInput inserts the events of a single call without other
        // input between them. Split over two calls, a user's key could land between the erasing
        // and the typing.
        EXPECT_EQ(fake::sys().sendCalls.size(), c.events.empty() ? 0u : 1u) << c.name;
        EXPECT_EQ(layoutRequests(), c.requests) << c.name;
        if (!c.requests.empty()) {
            // Stops the test before sendCalls[0] is read from an empty list.
            ASSERT_EQ(fake::sys().sendCalls.size(), 1u) << c.name;
            // The order numbers are compared across the two lists, which shows that the layout was
            // asked for before the word was typed.
            EXPECT_LT(fake::sys().postedMessages[0].order, fake::sys().sendCalls[0].order) << c.name;
        }
    }
}

TEST_F(FixJobs, AnAutomaticFixBecomesTheUndoMemory) {
    // A value other than zero, so that the reset checked at the end is seen to come from doJob.
    pipeline.typing.word.keysSinceFix = 5;
    const job fix = makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkTab);
    doJob(pipeline, fix);
    ASSERT_TRUE(pipeline.typing.word.lastJob.has_value());
    EXPECT_EQ(pipeline.typing.word.lastJob->kind, jobAuto);
    EXPECT_EQ(pipeline.typing.word.lastJob->orig, "ghbdtn");
    EXPECT_EQ(pipeline.typing.word.lastJob->fixed, "привет");
    EXPECT_EQ(pipeline.typing.word.lastJob->switchTo, toSecond);
    EXPECT_EQ(pipeline.typing.word.lastJob->undoTo, toEnglish);
    EXPECT_EQ(pipeline.typing.word.lastJob->boundary, vkTab);
    EXPECT_EQ(pipeline.typing.word.keysSinceFix, 0);
}

// An older fix is put in the undo memory first. Enter must clear it and not merely skip storing
// the new one, or a later double Shift would undo "привет" where "мир" now stands.
TEST_F(FixJobs, AFixThatEndedWithEnterIsFinal) {
    pipeline.typing.word.lastJob = makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkSpace);
    doJob(pipeline, makeJob(jobAuto, "vbh", "мир", toSecond, vkReturn));
    EXPECT_FALSE(pipeline.typing.word.lastJob.has_value());
    EXPECT_EQ(pipeline.typing.word.keysSinceFix, 0);
}

// Starting from 3 shows that neither kind restarts the count of keys since the last fix, and the
// empty lastJob shows that neither offers itself for undo.
TEST_F(FixJobs, OtherKindsLeaveTheUndoMemory) {
    for (JobKind kind : {jobManual, jobUndo}) {
        resetPipeline();
        pipeline.typing.word.keysSinceFix = 3;
        doJob(pipeline, makeJob(kind, "ghbdtn", "привет", toSecond, 0));
        EXPECT_FALSE(pipeline.typing.word.lastJob.has_value()) << static_cast<int>(kind);
        EXPECT_EQ(pipeline.typing.word.keysSinceFix, 3) << static_cast<int>(kind);
    }
}

// An undo learns j.fixed, the word as the user first typed it. The set in memory holds "ghbdtn" in
// lower case, while the file keeps "Ghbdtn" with its capital and a CRLF line end.
TEST_F(FixJobs, AnUndoLearnsTheWordLowerCasedAndSavesItAsTyped) {
    doJob(pipeline, makeJob(jobUndo, "Привет", "Ghbdtn", toEnglish, vkSpace));
    EXPECT_EQ(pipeline.settings.exceptions, (WordSet{"ghbdtn"}));
    EXPECT_EQ(exceptionsFileText(), "Ghbdtn\r\n");
}

// ---- manualFix, through a double Shift ----

TEST_F(FixJobs, DoubleShiftUndoesFixesOrConvertsByWhatIsThere) {
    struct Case {
        const char* name;
        os::Handle foreground;
        const char* word;  // typed before the double Shift
        std::optional<job> last;
        // Zero means the fix is fresh and can be undone. The stale case uses 2, and the request
        // then falls through to the selection.
        std::int64_t keysSince;
        // Empty when the double Shift must queue no job.
        std::optional<job> expected;
    };
    const job fix = makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkSpace);
    const Layout* en = &pipeline.enLayout;
    const Layout* alt = &pipeline.altLayout;
    // A fix by hand names the layouts it reads the word in and types it in.
    const auto byHand = [](const char* orig, const char* fixed, SwitchTarget to, const Layout* fromLayout,
                           const Layout* toLayout) {
        job j = makeJob(jobManual, orig, fixed, to, 0);
        j.from = fromLayout;
        j.to = toLayout;
        return j;
    };
    // A selection job is queued with empty texts and carries just the layouts to read from and
    // type in, which are the last two values. The Ukrainian foreground expects the same job as a
    // Russian one would name: second layout to English.
    job selectionEnglish{jobSelection, "", "", noSwitch, noSwitch, 0, &pipeline.enLayout, &pipeline.altLayout};
    job selectionRussian{jobSelection, "", "", noSwitch, noSwitch, 0, &pipeline.altLayout, &pipeline.enLayout};
    // The word column names keys by their English letters, so "ghbdtn" under the Russian layout is
    // expected as orig "привет". An undo is the stored fix turned round: orig and fixed change
    // places, and its switchTo is the undoTo of the fix.
    const Case cases[] = {
        {"undo right after a fix", fake::hklEnglish, "", fix, 0,
         makeJob(jobUndo, "привет", "ghbdtn", toEnglish, vkSpace)},
        {"manual fix of the word being typed", fake::hklEnglish, "Ghbdtn", std::nullopt, 6,
         byHand("Ghbdtn", "Привет", toSecond, en, alt)},
        {"the word wins over the undo", fake::hklEnglish, "Ghbdtn", fix, 0,
         byHand("Ghbdtn", "Привет", toSecond, en, alt)},
        {"manual fix from Russian to English", fake::hklRussian, "ghbdtn", std::nullopt, 6,
         byHand("привет", "ghbdtn", toEnglish, alt, en)},
        {"manual fix ignores the decision: a right word is converted too", fake::hklEnglish, "hello", std::nullopt, 5,
         byHand("hello", "руддщ", toSecond, en, alt)},
        {"nothing typed, no fix: selection", fake::hklEnglish, "", std::nullopt, 0, selectionEnglish},
        {"a stale fix: selection", fake::hklEnglish, "", fix, 2, selectionEnglish},
        {"selection from a Ukrainian foreground", fake::hklUkrainian, "", std::nullopt, 0, selectionRussian},
        {"a Polish foreground: nothing", fake::hklPolish, "ghbdtn", std::nullopt, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::setForegroundLayout(c.foreground);
        fake::typeWord(c.word);
        // Set after the typing, so that these values replace whatever the typed keys did to the
        // undo memory and the count.
        pipeline.typing.word.lastJob = c.last;
        pipeline.typing.word.keysSinceFix = c.keysSince;
        doubleShift();
        const std::optional<job> queued = takeOnly();
        ASSERT_EQ(queued.has_value(), c.expected.has_value()) << c.name;
        if (!queued) {
            // The words in the table are ASCII, one byte for one key, so the length of the string
            // is the number of keys expected in the buffer.
            EXPECT_EQ(pipeline.typing.word.keyBuf.size(), std::string_view(c.word).size())
                << c.name << ": the word stays";
            continue;
        }
        EXPECT_EQ(queued->kind, c.expected->kind) << c.name;
        EXPECT_EQ(queued->orig, c.expected->orig) << c.name;
        EXPECT_EQ(queued->fixed, c.expected->fixed) << c.name;
        EXPECT_EQ(queued->switchTo, c.expected->switchTo) << c.name;
        // An undo, a manual fix and a selection carry no way back; makeJob fills undoTo for
        // automatic fixes alone.
        EXPECT_EQ(queued->undoTo, noSwitch) << c.name;
        EXPECT_EQ(queued->boundary, c.expected->boundary) << c.name;
        EXPECT_EQ(queued->from, c.expected->from) << c.name;
        EXPECT_EQ(queued->to, c.expected->to) << c.name;
        // The double Shift does no typing itself. It queues the job and posts exactly one
        // msgRunJobs, and the job runs when that message is handled.
        EXPECT_EQ(postedProgramMessages(), std::vector<std::uint32_t>{msgRunJobs}) << c.name;
        EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << c.name << ": a manual fix takes the word";
        // The undo memory is emptied when the undo is queued, before it runs, so a second double
        // Shift can't queue the same undo again.
        if (queued->kind == jobUndo) {
            EXPECT_FALSE(pipeline.typing.word.lastJob.has_value()) << c.name;
        }
        // A manual fix leaves the memory as it found it, whether or not a fix was stored there.
        if (queued->kind == jobManual) {
            EXPECT_EQ(pipeline.typing.word.lastJob.has_value(), c.last.has_value()) << c.name;
        }
    }
}

// A dropped request must change nothing: the typed keys and the stored fix stay, so the user can
// ask again once there is room.
TEST_F(FixJobs, AFullQueueDropsManualRequestsWithoutWaitingAndKeepsTheirState) {
    const job fix = makeJob(jobAuto, "ghbdtn", "привет", toSecond, vkSpace);
    struct Case {
        const char* name;
        const char* word;
        bool withUndo;
    };
    const Case cases[] = {{"manual fix", "ghb", false}, {"undo", "", true}, {"selection", "", false}};
    for (const Case& c : cases) {
        resetPipeline();
        fake::typeWord(c.word);
        if (c.withUndo) pipeline.typing.word.lastJob = fix;
        // Through the hook the queue never fills (the keys after a queued job
        // are held back), so the keys are handed to the state machine directly.
        fillQueue();
        // Two Shift taps 100 ms apart make the double Shift, the first request. Pause below is a
        // second one, so both ways of asking meet the full queue.
        for (int tap = 0; tap < 2; ++tap) {
            handleKey(pipeline, vkLShift, true);
            handleKey(pipeline, vkLShift, false);
            fake::advanceMillis(100);
        }
        EXPECT_TRUE(handleKey(pipeline, vkPause, true)) << c.name;  // withheld, and it returns at once
        EXPECT_EQ(pipeline.typing.jobQueue.size(), jobQueueCapacity) << c.name;
        // With no job added there is nothing to announce, so no msgRunJobs may be posted.
        EXPECT_TRUE(postedProgramMessages().empty()) << c.name;
        EXPECT_EQ(pipeline.typing.word.keyBuf.size(), std::string_view(c.word).size()) << c.name;
        EXPECT_EQ(pipeline.typing.word.lastJob.has_value(), c.withUndo) << c.name;
    }
}

// ---- running the queue ----

TEST_F(FixJobs, KeysTypedWhileAFixIsInFlightWaitAndAreFixedAfterItInOrder) {
    runJobs(pipeline);
    EXPECT_TRUE(fake::sys().sendCalls.empty()) << "an empty queue does nothing";

    fake::typeWord("ghbdtn");
    // True means the key was withheld from the application. The Space is typed by the fix itself,
    // after the corrected word, so letting it through as well would double it and upset the count
    // of Backspaces.
    EXPECT_TRUE(fake::tap(vkSpace));
    fake::typeWord("vbh");
    fake::tap(vkReturn);
    fake::typeWord("wrold");
    fake::tap(vkTab);
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 1u) << "the keys after the queued fix are held back, not yet typing";
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn") << "none of them reached the application";
    runUntilIdle();
    // As if typed right after the fix, under the layout it left (Russian):
    // V B H give "мир" and need nothing; W R O L D give "цкщдв", which is
    // switched back to English and corrected.
    EXPECT_EQ(fake::appTextUtf8(), "привет мир\nworld\t");
    // The keys typed again on the user's behalf are not among these records. "vbh" and its Enter
    // therefore leave no trace here, and the second fix erases the 5 letters of "цкщдв".
    EXPECT_EQ(describe(ownSentRecords()), join({tapsText(vkBack, 6), unicodeText(u"привет"), unicodeText(u" "),
                                                tapsText(vkBack, 5), unicodeText(u"world"), tapsText(vkTab, 1)}));
    ASSERT_TRUE(pipeline.typing.word.lastJob.has_value());
    EXPECT_EQ(pipeline.typing.word.lastJob->orig, "цкщдв") << "the last job run is the one to undo";
}

// The leading "abc " shows that the erasing stops at the start of the fixed word. With two more
// Spaces the undo erases 6 + 1 + 2 characters and types "ghbdtn" with three Spaces, the same text
// as before the fix.
TEST_F(FixJobs, UndoRestoresTheTextExactlyAndEnterLeavesNothingToUndo) {
    struct Case {
        const char* name;
        std::uint16_t boundary;
        int spaces;  // typed after the fix, before the double Shift
        const char* text;
    };
    const Case cases[] = {
        {"undo right after the fix", vkSpace, 0, "abc ghbdtn "},
        {"undo after two more Spaces", vkSpace, 2, "abc ghbdtn   "},
        {"undo after a Tab and a Space", vkTab, 1, "abc ghbdtn\t "},
        {"a fix at Enter is final: the double Shift finds nothing selected", vkReturn, 0, "abc привет\n"},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::typeWord("abc");
        fake::tap(vkSpace);
        fake::typeWord("ghbdtn");
        fake::tap(c.boundary);
        // The fix has to finish before the next keys. While it is queued, further keys are held
        // back, and the Spaces would not yet be in the text.
        runUntilIdle();
        // Spaces after a fix don't make it stale; the undo must still be offered and must take
        // them into account.
        for (int i = 0; i < c.spaces; ++i) fake::tap(vkSpace);
        doubleShift();
        runUntilIdle();
        EXPECT_EQ(fake::appTextUtf8(), c.text) << c.name;
    }
}

// Follows one word through fix, undo and learning, checking the sent events, the layout requests
// and the text at each stage.
TEST_F(FixJobs, TheRoadOfOneWord) {
    fake::typeWord("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    EXPECT_EQ(postedProgramMessages(), std::vector<std::uint32_t>{msgRunJobs});
    runUntilIdle();
    EXPECT_EQ(describe(ownSentRecords()), join({tapsText(vkBack, 6), unicodeText(u"привет"), unicodeText(u" ")}));
    EXPECT_EQ(layoutRequests(), std::vector<os::Handle>{fake::hklRussian});
    EXPECT_EQ(fake::appTextUtf8(), "привет ");

    // The records are cleared so that the checks below see the undo alone. The application text is
    // kept, since the undo works on it.
    fake::sys().sendCalls.clear();
    fake::sys().postedMessages.clear();
    doubleShift();
    runUntilIdle();
    EXPECT_EQ(describe(ownSentRecords()), join({tapsText(vkBack, 7), unicodeText(u"ghbdtn"), unicodeText(u" ")}));
    EXPECT_EQ(layoutRequests(), std::vector<os::Handle>{fake::hklEnglish});
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn ");
    EXPECT_EQ(pipeline.settings.exceptions, (WordSet{"ghbdtn"}));
    EXPECT_EQ(exceptionsFileText(), "ghbdtn\r\n");

    // Learned: the same keys are left alone from now on.
    fake::typeWord("ghbdtn");
    // False means that no fix was queued and the Space went through to the application, as the
    // text below shows.
    EXPECT_FALSE(fake::tap(vkSpace));
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn ghbdtn ");
}

// The SendInput calls that carry the program's own typing (not the user's
// held keys typed again).
std::size_t ownSendCalls() {
    std::size_t n = 0;
    for (const auto& call : fake::sys().sendCalls)
        for (const os::input& r : call.records)
            if (r.Ki.ExtraInfo != pipeline.markers.replayMarker) {
                // One record without the replay marker is enough, and the inner loop then stops,
                // so a call counts once however many records it holds. A call made up of replayed
                // keys alone counts as zero.
                ++n;
                break;
            }
    return n;
}

TEST_F(FixJobs, TheRoadOfARun) {
    // A short word left as typed goes with the word switched after it: one
    // erase and one typing of the whole run, one undo of all of it.
    fake::typeWord("d");
    // "d" is left alone at this point, and its Space reaches the application. That is why the run
    // fixed later includes this Space.
    EXPECT_FALSE(fake::tap(vkSpace));
    fake::typeWord("vjcrdt");
    EXPECT_TRUE(fake::tap(vkSpace));
    runUntilIdle();
    EXPECT_EQ(ownSendCalls(), 1u);
    // The run is "d", a Space and "vjcrdt": 1 + 1 + 6 = 8 Backspaces. The second Space was
    // withheld and isn't counted. The undo below erases 9, because by then the closing Space is in
    // the text.
    EXPECT_EQ(describe(ownSentRecords()), join({tapsText(vkBack, 8), unicodeText(u"в москве"), unicodeText(u" ")}));
    EXPECT_EQ(layoutRequests(), std::vector<os::Handle>{fake::hklRussian});
    EXPECT_EQ(fake::appTextUtf8(), "в москве ");

    fake::sys().sendCalls.clear();
    fake::sys().postedMessages.clear();
    doubleShift();
    runUntilIdle();
    EXPECT_EQ(ownSendCalls(), 1u);
    EXPECT_EQ(describe(ownSentRecords()), join({tapsText(vkBack, 9), unicodeText(u"d vjcrdt"), unicodeText(u" ")}));
    EXPECT_EQ(layoutRequests(), std::vector<os::Handle>{fake::hklEnglish});
    EXPECT_EQ(fake::appTextUtf8(), "d vjcrdt ");
    EXPECT_EQ(pipeline.settings.exceptions, (WordSet{"vjcrdt"})) << "the switched word is learned, not the run";
    EXPECT_EQ(exceptionsFileText(), "vjcrdt\r\n");
}

// With Caps Lock on, Shift gives a small letter, so the keys of "Hello" come out as "hELLO". The
// fix must turn Caps Lock off as well as retype the word, and the undo must bring back both the
// text and the lock.
TEST_F(FixJobs, ACapsLockAccidentIsMendedWithCapsLockOffAndTheUndoTurnsItBackOn) {
    struct Case {
        const char* name;
        const char* keys;  // Shift on the first letter only, with Caps Lock on
        std::u16string_view typed, fixed;
        // Empty when just the letter case was wrong: "hELLO" becomes "Hello" in the same layout,
        // so neither the fix nor its undo asks for another.
        std::vector<os::Handle> fixRequests, undoRequests;
        const char* learned;
        bool capsLockOnAgain = false;  // pressed by the user between the fix and the undo
        bool undoByPause = false;      // else by a double Shift
    };
    const Case cases[] = {
        {"English word", "Hello", u"hELLO", u"Hello", {}, {}, "hello"},
        {"with the layout fix", "Ghbdtn", u"gHBDTN", u"Привет", {fake::hklRussian}, {fake::hklEnglish}, "ghbdtn"},
        {"Caps Lock on again before the undo", "Hello", u"hELLO", u"Hello", {}, {}, "hello", true},
        {"undone by Pause", "Hello", u"hELLO", u"Hello", {}, {}, "hello", false, true},
        {"Caps Lock on again before Pause", "Hello", u"hELLO", u"Hello", {}, {}, "hello", true, true},
    };
    for (const Case& c : cases) {
        resetPipeline();
        // Set after the reset and before the typing, so that the word is typed under the lock.
        fake::sys().capsLock = true;
        fake::typeWord(c.keys);
        EXPECT_EQ(fake::sys().appText, c.typed) << c.name;
        EXPECT_TRUE(fake::tap(vkSpace)) << c.name;
        runUntilIdle();
        const int typedLength = static_cast<int>(c.typed.size()), fixedLength = static_cast<int>(c.fixed.size());
        // Caps Lock is pressed between the erasing and the typing. Each letter in these words is
        // one UTF-16 unit, so the string sizes serve as Backspace counts: 5 for "hELLO", 6 for
        // "gHBDTN".
        EXPECT_EQ(describe(ownSentRecords()), join({tapsText(vkBack, typedLength), tapsText(vkCapital, 1),
                                                    unicodeText(c.fixed), unicodeText(u" ")}))
            << c.name;
        EXPECT_EQ(layoutRequests(), c.fixRequests) << c.name;
        EXPECT_EQ(fake::sys().appText, std::u16string(c.fixed) + u" ") << c.name;
        EXPECT_FALSE(fake::sys().capsLock) << c.name;

        fake::sys().sendCalls.clear();
        fake::sys().postedMessages.clear();
        // The user's own press of Caps Lock must not make the fix stale, so the undo is still
        // expected.
        if (c.capsLockOnAgain) fake::tap(vkCapital);
        if (c.undoByPause)
            EXPECT_TRUE(fake::tap(vkPause)) << c.name;
        else
            doubleShift();
        runUntilIdle();
        // The extra Backspace is for the Space after the fixed word: 5 + 1 = 6 for "Hello". If the
        // user has already turned Caps Lock on, the undo must not press it, since a second press
        // would turn it off again.
        EXPECT_EQ(describe(ownSentRecords()),
                  join({tapsText(vkBack, fixedLength + 1), c.capsLockOnAgain ? "" : tapsText(vkCapital, 1),
                        unicodeText(c.typed), unicodeText(u" ")}))
            << c.name;
        EXPECT_EQ(layoutRequests(), c.undoRequests) << c.name;
        EXPECT_EQ(fake::sys().appText, std::u16string(c.typed) + u" ") << c.name;
        EXPECT_TRUE(fake::sys().capsLock) << c.name;
        EXPECT_EQ(pipeline.settings.exceptions, (WordSet{c.learned})) << c.name;
        // Copying the 16-bit characters one by one into a std::string works because the typed
        // words are plain ASCII. The file keeps "hELLO" as typed, while the set in memory holds
        // "hello".
        EXPECT_EQ(exceptionsFileText(), std::string(c.typed.begin(), c.typed.end()) + "\r\n") << c.name;

        // Learned: the same accident is left alone from now on.
        fake::typeWord(c.keys);
        // Caps Lock is on again after the undo, so the same keys repeat the same accident. The
        // learned word now keeps it from being fixed, and the Space isn't withheld.
        EXPECT_FALSE(fake::tap(vkSpace)) << c.name;
    }
}

}  // namespace
}  // namespace klv
