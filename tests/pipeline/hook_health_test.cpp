/*
 * Checks that the keyboard and mouse hooks are installed again when the system has dropped them,
 * and left alone while they work. A loss is recognised by comparing two ticks: input newer than
 * the last hook call, once it is old enough, was missed. The tests type through the fake system,
 * move its clock by hand and call checkHooks themselves, then read the install counts. They also
 * check that typing state is forgotten when keys may have gone by unseen, since a word with gaps
 * must not be fixed.
 */
#include "pipeline/hook_health.h"

#include <gtest/gtest.h>

#include "bridge/keystrokes.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class HookHealth : public PipelineTest {
protected:
    // Leaves both install counts at 1, the value the tests below start from.
    void SetUp() override {
        PipelineTest::SetUp();
        ASSERT_TRUE(installHooks(pipeline.hooks));
    }
    static int keyboardInstalls() { return fake::sys().keyboardHookInstalls; }
    static int mouseInstalls() { return fake::sys().mouseHookInstalls; }
};

TEST_F(HookHealth, ADroppedHookIsInstalledAgainOnceInputGoesOnUnseen) {
    fake::typeWord("gh");
    fake::dropKeyboardHook();
    // The next keys need a later tick than the last hook call, because input at the same tick
    // counts as seen.
    fake::advanceMillis(30);
    fake::typeWord("bd");
    EXPECT_EQ(fake::appTextUtf8(), "ghbd") << "the keys go on without the hook";
    EXPECT_EQ(pipeline.typing.word.keyBuf.size(), 2u);

    // One millisecond short of the grace, then exactly at it: the second check is the first that
    // may act.
    fake::advanceMillis(missedInputGraceMillis - 1);
    checkHooks(pipeline);
    EXPECT_EQ(keyboardInstalls(), 1) << "a hook call may still be on its way";
    fake::advanceMillis(1);
    checkHooks(pipeline);
    EXPECT_EQ(keyboardInstalls(), 2);
    // Only the keyboard hook was dropped, yet both are installed again.
    EXPECT_EQ(mouseInstalls(), 2);
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << "a word with keys missing is no word";

    fake::advanceMillis(3 * hookCheckMillis);
    checkHooks(pipeline);
    EXPECT_EQ(keyboardInstalls(), 2) << "the same missed input counts once";

    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace)) << "the hook is back and fixes words";
}

TEST_F(HookHealth, HooksThatSeeTheInputAreLeftAlone) {
    for (int round = 0; round < 4; ++round) {
        fake::typeWord("ghbdtn");
        fake::tap(vkSpace);
        runJobs(pipeline);  // the program's own typing passes its hook too
        fake::click();
        fake::advanceMillis(hookCheckMillis);
        checkHooks(pipeline);
    }
    fake::loopWaits();
    EXPECT_EQ(keyboardInstalls(), 1);
    EXPECT_EQ(mouseInstalls(), 1);
    // The first fix leaves the Russian layout on, so in later rounds the same keys read привет.
    EXPECT_EQ(fake::appTextUtf8(), "привет привет привет привет ");
}

TEST_F(HookHealth, AHookThatCannotBeInstalledIsReportedAndTriedAgainAtTheNextCheck) {
    fake::System& s = fake::sys();
    os::removeHook(pipeline.hooks.keyboard);
    os::removeHook(pipeline.hooks.mouse);
    s.hookInstallFails = true;
    EXPECT_FALSE(installHooks(pipeline.hooks));
    fake::typeWord("gh");
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << "no hook, no word";

    s.hookInstallFails = false;
    // No time has passed since the failure: a hook known to be absent is tried again without
    // waiting for the grace.
    checkHooks(pipeline);
    // The failed attempt did not count, so this is SetUp's install and the one just made.
    EXPECT_EQ(keyboardInstalls(), 2);
    EXPECT_EQ(mouseInstalls(), 2);
    fake::typeWord("gh");
    EXPECT_EQ(pipeline.typing.word.keyBuf.size(), 2u);
}

// Ticks are 32 bits wide and wrap, so order comes from their difference, not their size. Input at
// 0x10 is 0x110 ticks after a hook call at 0xFFFFFF00, and at 0x300 it is 752 ms old, so it was
// missed. Input at 0xFFFFFFF0 lies 48 ticks before a hook call at 0x20 and was seen. The rows at
// 1500 and 1501 give ages of 499 and 500 ms, either side of the grace.
TEST_F(HookHealth, MissedInputCountsOncePastTheGraceAndAcrossTheTickWrap) {
    struct Case {
        const char* name;
        std::uint32_t hookTick, inputTick, now;
        bool missed;
    };
    const Case cases[] = {
        {"input the hook saw", 1000, 1000, 5000, false},
        {"a hook call after the input", 1200, 1000, 5000, false},
        {"unseen input, still young", 1000, 1001, 1500, false},
        {"unseen input, past the grace", 1000, 1001, 1501, true},
        {"unseen input after the tick count wrapped", 0xFFFFFF00u, 0x10, 0x300, true},
        {"seen input before the tick count wrapped", 0x20, 0xFFFFFFF0u, 0x300, false},
    };
    constexpr std::int64_t nanosPerMilli = 1'000'000;
    for (const Case& c : cases) {
        pipeline.hooks.lastHookTick = c.hookTick;
        // Multiplied in 64 bits; a tick near the wrap would not fit in 32 once turned into
        // nanoseconds.
        fake::sys().lastInputNanos = c.inputTick * nanosPerMilli;
        fake::sys().nowNanos = c.now * nanosPerMilli;
        EXPECT_EQ(hooksMissedInput(pipeline.hooks), c.missed) << c.name;
    }
}

// The system's rule, which every wait on the hook thread is built for: a plain
// sleep leaves the program's own input waiting on its hook until the timeout,
// after which the hook is gone; the check then brings it back.
TEST_F(HookHealth, APlainSleepOnTheHookThreadCostsTheHookAndTheCheckRestoresIt) {
    struct Case {
        const char* name;
        void (*wait)(std::uint32_t);
        // Also the number of new installs expected from the check, as each timeout here costs one
        // hook.
        int timeouts;
    };
    const Case cases[] = {{"a wait that answers the hooks", os::waitAnsweringHooks, 0},
                          {"a plain sleep", os::sleepMillis, 1}};
    for (const Case& c : cases) {
        resetPipeline();
        ASSERT_TRUE(installHooks(pipeline.hooks)) << c.name;
        // The count is compared with its value here, so the install just made for this row is left
        // out.
        const int installedBefore = keyboardInstalls();
        typeText("x", pipeline.markers.injectMarker);
        c.wait(static_cast<std::uint32_t>(fake::sys().hookTimeoutMillis) + 100);
        EXPECT_EQ(fake::sys().hookTimeouts, c.timeouts) << c.name;
        EXPECT_EQ(fake::appTextUtf8(), "x") << c.name;

        fake::typeWord("gh");
        EXPECT_EQ(pipeline.typing.word.keyBuf.size(), c.timeouts == 0 ? 2u : 0u) << c.name;
        fake::advanceMillis(missedInputGraceMillis);
        checkHooks(pipeline);
        EXPECT_EQ(keyboardInstalls() - installedBefore, c.timeouts) << c.name;
        fake::typeWord("ghb");
        // With the hook kept, GH and GHB make five keys; with it lost, only the three typed after
        // the new install are recorded.
        EXPECT_EQ(pipeline.typing.word.keyBuf.size(), c.timeouts == 0 ? 5u : 3u) << c.name;
        fake::sys().hookTimeouts = 0;  // made on purpose here
    }
}

TEST_F(HookHealth, ADesktopSwitchForgetsTheWordTheShiftTapAndTheUndo) {
    fake::typeWord("ghb");
    // Put in place directly, so that there is an undo to forget without running a fix first.
    pipeline.typing.word.lastJob = job{jobAuto, "ghbdtn", "привет", toSecond, toEnglish, vkSpace, nullptr, nullptr};
    fake::tap(vkLShift);
    fake::userKey(vkRShift, true);  // held as the desktop switches
    forgetTyping(pipeline);
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    EXPECT_FALSE(pipeline.typing.word.lastJob.has_value());
    EXPECT_FALSE(pipeline.typing.word.shiftHeld);
    EXPECT_TRUE(pipeline.typing.word.shiftTimes.empty());

    // Back on this desktop, the Shift released on the other one: a single tap
    // pairs with nothing from before.
    fake::sys().keysDown.erase(vkRShift);
    // Two Shift taps 100 ms apart would make a double Shift, so only the forgotten first tap keeps
    // the queue empty.
    fake::advanceMillis(100);
    fake::tap(vkLShift);
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);
}

}  // namespace
}  // namespace klv
