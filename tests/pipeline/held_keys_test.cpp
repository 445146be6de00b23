#include "pipeline/held_keys.h"

#include <gtest/gtest.h>

#include "pipeline/fix_jobs.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class HeldKeys : public PipelineTest {};

TEST_F(HeldKeys, KeysAndModifiersTypedDuringAFixReachTheApplicationAfterItAsTyped) {
    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    // Capitals and Backspace, all while the fix waits to run.
    fake::typeWord("Ab");
    fake::tap(vkBack);
    fake::typeWord("C");
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn");
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << "held, not recorded";
    runUntilIdle();
    // The fix left Russian: A, C read as Ф, С.
    EXPECT_EQ(fake::appTextUtf8(), "привет ФС");
    EXPECT_TRUE(fake::sys().keysDown.empty()) << "every key-up came after its key-down";
}

TEST_F(HeldKeys, MouseEventsAreNeverHeld) {
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    fake::typeWord("ab");
    EXPECT_EQ(fake::sys().nextHookCalls, 6 * 2) << "the withheld Space and the held keys did not reach the next hook";
    fake::click();
    EXPECT_EQ(fake::sys().nextHookCalls, 6 * 2 + 1) << "the click went on at once";
}

TEST_F(HeldKeys, AHeldDoubleShiftKeepsTheTimingTheUserGaveIt) {
    struct Case {
        const char* name;
        std::int64_t gap;
        const char* text;
    };
    const Case cases[] = {{"a double Shift 100 ms apart undoes the fix", 100, "ghbdtn "},
                          {"two taps 600 ms apart are no double Shift", 600, "привет "}};
    for (const Case& c : cases) {
        resetPipeline();
        fake::typeWord("ghbdtn");
        fake::tap(vkSpace);
        fake::tap(vkLShift);
        fake::advanceMillis(c.gap);
        fake::tap(vkLShift);
        runUntilIdle();
        EXPECT_EQ(fake::appTextUtf8(), c.text) << c.name;
    }
}

TEST_F(HeldKeys, OwnEventsThatNeverComeBackHoldTheTypingNoLongerThanTheTimeout) {
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    // The system drops the hook while the fix is typed, and it is installed again.
    const fake::HookProc hook = fake::sys().keyboardHook;
    fake::sys().keyboardHook = nullptr;
    runJobs(pipeline);
    fake::loopWaits();
    fake::sys().keyboardHook = hook;
    EXPECT_EQ(fake::appTextUtf8(), "привет ");

    EXPECT_TRUE(fake::tap('F'));
    fake::advanceMillis(flightTimeout / 1'000'000 + 1);
    EXPECT_TRUE(fake::tap('J')) << "behind the key held before it";
    EXPECT_EQ(postedProgramMessages().back(), msgRunJobs);
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет ао");
    EXPECT_FALSE(fake::tap('R')) << "typing flows again";
}

// Held keys must not wait for the user to type again: the timer set when the
// first of them was held comes when the lost events are given up on, and they
// are typed then.
TEST_F(HeldKeys, TheGiveUpTimerTypesHeldKeysWithNoFurtherKeystroke) {
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    const fake::HookProc hook = fake::sys().keyboardHook;
    fake::sys().keyboardHook = nullptr;
    runJobs(pipeline);
    fake::loopWaits();
    fake::sys().keyboardHook = hook;
    const std::int64_t lastSent = fake::sys().nowNanos;

    fake::advanceMillis(200);
    EXPECT_TRUE(fake::tap('F'));
    ASSERT_TRUE(fake::sys().timerDue.count(flightTimerId));
    EXPECT_EQ(fake::sys().timerDue[flightTimerId], lastSent + flightTimeout + 1'000'000)
        << "due when the flight is given up";
    fake::advanceMillis(flightTimeout / 1'000'000 - 200);
    EXPECT_FALSE(fake::timerFires(flightTimerId)) << "not before its time";
    fake::advanceMillis(1);
    ASSERT_TRUE(fake::timerFires(flightTimerId));
    flightTimerFired(pipeline);
    EXPECT_EQ(postedProgramMessages().back(), msgRunJobs);
    runJobs(pipeline);
    fake::loopWaits();
    EXPECT_EQ(fake::appTextUtf8(), "привет а");
    EXPECT_EQ(fake::sys().timerDue.count(flightTimerId), 0u) << "nothing held: the timer stopped";
    EXPECT_FALSE(fake::tap('J')) << "typing flows again";
}

TEST_F(HeldKeys, AKeyHeldAgainGoesBeforeKeysTypedLater) {
    // Typed again after the first fix, the Space of "vbh " queues a second fix;
    // the keys after it wait again, ahead of anything typed later.
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    fake::setForegroundLayout(fake::hklEnglish);
    fake::typeWord("vbh");
    fake::tap(vkSpace);
    fake::typeWord("x");
    fake::sys().installedLayouts = {fake::hklEnglish};  // the fixes cannot switch: both words stay English keys
    runJobs(pipeline);                                  // the first fix
    fake::loopWaits();
    runJobs(pipeline);  // its last event back, the held keys typed again
    fake::loopWaits();
    ASSERT_EQ(pipeline.typing.jobQueue.size(), 1u) << "the replayed Space queued the second fix";
    ASSERT_EQ(pipeline.typing.heldKeys.size(), 3u) << "Space up, X down and up held again";
    fake::typeWord("y");
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет мир xy");
}

// Keys the system refused to insert never come back through the hook: the
// typing must not stay held waiting for them, and what was held is typed once.
class HeldKeysRefused : public PipelineTest {
protected:
    // "ghbdtn", Space (withheld, the fix queued), then A and B held behind the fix.
    void SetUp() override {
        PipelineTest::SetUp();
        fake::typeWord("ghbdtn");
        ASSERT_TRUE(fake::tap(vkSpace));
        ASSERT_TRUE(fake::tap('A'));
        ASSERT_TRUE(fake::tap('B'));
    }

    static std::size_t replayCalls() {
        std::size_t n = 0;
        for (const fake::SendCall& call : fake::sys().sendCalls)
            if (!call.records.empty() && call.records.front().Ki.ExtraInfo == pipeline.markers.replayMarker) ++n;
        return n;
    }

    void expectNothingInFlight() const {
        const TypingState& t = pipeline.typing;
        EXPECT_EQ(t.ownEventsPending, 0);
        EXPECT_TRUE(t.heldKeys.empty());
        EXPECT_TRUE(t.replayingKeys.empty());
        EXPECT_EQ(t.jobQueue.size(), 0u);
    }
};

TEST_F(HeldKeysRefused, AFixInsertedOnlyInPartLetsTheHeldKeysFollowAtOnce) {
    // Another thread's input blocks the fix after two Backspaces; the four
    // events typing A and B again all go in.
    fake::sys().sendInputAccepts = 4;
    runJobs(pipeline);
    EXPECT_EQ(fake::sys().sendCalls.at(0).taken, 4u);
    fake::loopWaits();
    runUntilIdle();
    // No time has passed: nothing waited for the refused events.
    EXPECT_EQ(fake::appTextUtf8(), "ghbdфи") << "the fix as far as it went, then A and B once, in the new layout";
    EXPECT_EQ(replayCalls(), 1u);
    expectNothingInFlight();
    EXPECT_EQ(pipeline.typing.word.keyBuf, keysOfWord("ab")) << "the held keys handled as typing";
    EXPECT_FALSE(fake::tap('C')) << "typing flows";
}

TEST_F(HeldKeysRefused, EverythingRefusedLeavesTheTextAsItWasAndHoldsNothing) {
    // The secure desktop comes up before the fix is typed: the system takes none
    // of the program's events. What it refused is not typed again later, where
    // it would land out of order among what the user types next.
    fake::sys().sendInputAccepts = 0;
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn");
    EXPECT_EQ(replayCalls(), 1u) << "the held keys were given to the system once";
    expectNothingInFlight();
    fake::sys().sendInputAccepts.reset();
    EXPECT_FALSE(fake::tap(vkSpace)) << "typing flows without waiting for events that never come";
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn ");
}

TEST_F(HeldKeysRefused, AFixTheSystemRefusedIsNotUndoneByADoubleShift) {
    // Nothing of the fix went in, so there is nothing to undo: an undo's
    // Backspaces would eat the text in front of the word.
    fake::sys().sendInputAccepts = 0;
    runUntilIdle();
    fake::sys().sendInputAccepts.reset();
    EXPECT_FALSE(pipeline.typing.word.lastJob);
    doubleShift();
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn");
    EXPECT_TRUE(pipeline.settings.exceptions.empty()) << "nothing learned";
}

TEST_F(HeldKeysRefused, HeldKeysRefusedAfterTheFixAreNotWaitedFor) {
    runJobs(pipeline);  // the fix, inserted whole
    // A window of a higher integrity level comes to the front before the held
    // keys are typed again.
    fake::sys().sendInputAccepts = 0;
    fake::loopWaits();
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
    EXPECT_EQ(replayCalls(), 1u);
    expectNothingInFlight();
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << "keys the system dropped are no part of a word";
    fake::sys().sendInputAccepts.reset();
    EXPECT_FALSE(fake::tap('C'));
    EXPECT_EQ(fake::appTextUtf8(), "привет с");
}

}  // namespace
}  // namespace klv

namespace klv {
namespace {

using namespace klv::testing;

class HeldKeysUnderWine : public PipelineTest {};

// Each character of ASCII text as a key-down and a key-up pace ms apart, from
// startMillis on.
void scheduleText(std::int64_t startMillis, std::int64_t pace, std::string_view text) {
    std::int64_t at = startMillis;
    for (char c : text) {
        const auto vk = static_cast<std::uint16_t>(c == ' ' ? vkSpace : c - 'a' + 'A');
        fake::scheduleKey(at, vk, true);
        fake::scheduleKey(at + pace, vk, false);
        at += 2 * pace;
    }
}

TEST_F(HeldKeysUnderWine, KeysThatLandBetweenTheEventsOfOneCallStillFollowItInOrder) {
    // One SendInput call is not atomic under Wine: the user's keys land between
    // the events of a fix and of a replay. No second layout is installed, so
    // every fix leaves English and each word is fixed where it stands.
    fake::sys().sendInputSpreadMillis = 2;
    fake::sys().installedLayouts = {fake::hklEnglish};
    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    scheduleText(1, 3, "vbh ghbdtn vbh ghbdtn ");
    for (int round = 0; round < 200; ++round) {
        runJobs(pipeline);
        fake::advanceMillis(5);
    }
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет мир привет мир привет ");
}

}  // namespace
}  // namespace klv
