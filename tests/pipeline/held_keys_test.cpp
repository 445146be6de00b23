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
    EXPECT_TRUE(pipeline.typing.keyBuf.empty()) << "held, not recorded";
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
