/*
 * Checks how a program that fixes words typed in the wrong keyboard layout gives up its keyboard
 * and mouse hooks while a full screen window is in front, and takes them back afterwards. One
 * table drives the decision isFullScreen from plain facts about a window. The fixture's tests go
 * through checkFullScreen instead: they change the foreground window, its style or its rectangle
 * in the fake system and then look at the hook handles, the install counts and the text the
 * application received. The global pipeline and fake::sys() carry state from step to step, so the
 * order of steps within a test matters.
 */
#include "pipeline/full_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "persistence/program_rules.h"
#include "pipeline/held_keys.h"
#include "pipeline/hook_health.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

constexpr std::uint32_t popup = 0x90000000;                   // WS_POPUP | WS_VISIBLE
constexpr std::uint32_t overlapped = 0x10CF0000;              // WS_OVERLAPPEDWINDOW | WS_VISIBLE
constexpr std::uint32_t maximised = overlapped | 0x01000000;  // and WS_MAXIMIZE
constexpr std::uint32_t unknownState = 0, acceptsNotifications = 5, quietTime = 6;
// The second monitor is 2560 by 1440, to the right of the primary one, and begins 200 pixels above
// it, so its rectangle has a negative top.
constexpr os::rect primary{0, 0, 1920, 1080}, second{1920, -200, 4480, 1240};

// A window counts in one of two ways: it has no frame and covers its monitor, or the shell's state
// reports full screen. Covering is exact to the pixel: a bottom edge of 1079 on a 1080 line
// monitor fails, while -8 to 1088 passes. The desktop classes and the program's own windows are
// refused even when the shell's state speaks for them, as the WorkerW and Klavorant2Wnd rows show.
TEST(FullScreenRecognition, OnlyAFramelessWindowCoveringItsMonitorOrOneTheShellReportsCounts) {
    struct Case {
        const char* what;
        // Filled in this order: window rectangle, monitor rectangle, style, window class, the flag
        // for the program's own window or the shell, and the shell's notification state.
        ScreenFacts facts;
        bool fullScreen;
    };
    const Case cases[] = {
        {"borderless full screen", {primary, primary, popup, u"UnityWndClass", false, acceptsNotifications}, true},
        {"exclusive full screen, as the shell reports it",
         {primary, primary, popup, u"D3DWindow", false, os::qunsRunningD3dFullScreen},
         true},
        {"larger than its monitor, without a frame", {{-8, -8, 1928, 1088}, primary, popup, u"Game", false, 5}, true},
        {"full screen on a second monitor", {second, second, popup, u"mpv", false, acceptsNotifications}, true},
        {"a presentation",
         {{0, 0, 800, 600}, primary, overlapped, u"PPTFrameClass", false, os::qunsPresentationMode},
         true},
        {"a busy user", {{0, 0, 800, 600}, primary, overlapped, u"Player", false, os::qunsBusy}, true},
        {"maximised with a caption",
         {{-8, -8, 1928, 1048}, primary, maximised, u"Notepad", false, acceptsNotifications},
         false},
        {"covering the monitor with a caption", {primary, primary, overlapped, u"Notepad", false, 5}, false},
        {"covering the monitor with a sizing frame only",
         {primary, primary, popup | os::wsThickFrame, u"X", false, 5},
         false},
        {"covering the monitor with a thin border", {primary, primary, popup | os::wsBorder, u"X", false, 5}, false},
        {"frameless, but smaller than its monitor", {{0, 0, 1920, 1079}, primary, popup, u"Splash", false, 5}, false},
        {"frameless on the second monitor, covering only the first", {primary, second, popup, u"X", false, 5}, false},
        {"quiet time is not full screen", {{0, 0, 800, 600}, primary, overlapped, u"Notepad", false, quietTime}, false},
        {"no answer from the shell", {{0, 0, 800, 600}, primary, overlapped, u"Notepad", false, unknownState}, false},
        {"a window that could not be read", {{}, {}, popup, u"X", false, acceptsNotifications}, false},
        {"the desktop", {primary, primary, popup, u"Progman", false, acceptsNotifications}, false},
        {"the desktop behind the wallpaper", {primary, primary, popup, u"WorkerW", false, os::qunsBusy}, false},
        {"the system's desktop window", {primary, primary, popup, u"#32769", false, acceptsNotifications}, false},
        {"the program's own window or the shell",
         {primary, primary, popup, u"Klavorant2Wnd", true, os::qunsRunningD3dFullScreen},
         false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's text says which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(isFullScreen(c.facts), c.fullScreen) << c.what;
}

constexpr os::Handle game = 0x300, editor = 0x100;
constexpr os::ProcessId gameProcess = 51, editorProcess = 52;

// Starts with a framed editor in front and both hooks installed. A game window that already meets
// the full screen rule waits behind it, so bringing it to the front is enough to ask for the
// removal.
class FullScreen : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running. The tests rely on this one
        // install: their counts of keyboardHookInstalls include it.
        ASSERT_TRUE(installHooks(pipeline.hooks));
        fake::System& s = fake::sys();
        s.windowProcesses[editor] = editorProcess;
        s.processImages[editorProcess] = "C:\\windows\\system32\\notepad.exe";
        s.windowClasses[editor] = u"Notepad";
        s.windowStyles[editor] = overlapped;
        s.windowRects[editor] = {100, 100, 900, 700};
        s.windowProcesses[game] = gameProcess;
        s.processImages[gameProcess] = "D:\\Games\\Game.exe";
        s.windowClasses[game] = u"GameWindow";
        s.windowStyles[game] = popup;
        // Exactly the size of the primary monitor, which is also the monitor the fake gives for a
        // window without an entry in windowMonitors.
        s.windowRects[game] = s.primaryMonitor;
        fake::setForeground(editor, 7, fake::hklEnglish);
    }
    static void gameInFront() { fake::setForeground(game, 9, fake::hklEnglish); }
    static void editorInFront() { fake::setForeground(editor, 7, fake::hklEnglish); }
    // In these tests true means that the check removed the hooks or set about putting them back,
    // and false that it left things as they were. The time is passed in, so moving the fake clock
    // is what lets a flight time out.
    static bool check() { return checkFullScreen(pipeline, os::monotonicNanos()); }
    // Asks both the system's side and the handles kept in pipeline.hooks, since the two must
    // agree.
    static bool hooksInstalled() {
        const fake::System& s = fake::sys();
        return s.keyboardHook != nullptr && s.mouseHook != nullptr && pipeline.hooks.keyboard != 0 &&
               pipeline.hooks.mouse != 0;
    }
    // Not the negation of hooksInstalled: with one hook left, or a stale handle kept in the
    // pipeline, both are false. Tests that expect a removal therefore ask for this one.
    static bool hooksGone() {
        const fake::System& s = fake::sys();
        return s.keyboardHook == nullptr && s.mouseHook == nullptr && pipeline.hooks.keyboard == 0 &&
               pipeline.hooks.mouse == 0;
    }
    // The Space ends the word, which queues a fix if the hook sees it; runUntilIdle then carries
    // the fix out, so the text can be compared at once.
    static void typeAndSpace(const char* word) {
        fake::typeWord(word);
        fake::tap(vkSpace);
        runUntilIdle();
    }
};

TEST_F(FullScreen, TheHooksAreRemovedWhileAFullScreenProgramIsInFrontAndBackWhenItLeaves) {
    EXPECT_FALSE(check()) << "nothing full screen in front";
    EXPECT_TRUE(hooksInstalled());

    gameInFront();
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksGone());
    EXPECT_TRUE(pipeline.hooks.removedForFullScreen);
    EXPECT_FALSE(check()) << "removed once";
    typeAndSpace("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn ") << "no hook sees the keys: they stay as typed";
    EXPECT_TRUE(fake::sys().sendCalls.empty());

    // The game leaves full screen: a window with a frame now.
    fake::sys().windowStyles[game] = overlapped;
    fake::sys().windowRects[game] = {200, 200, 1000, 800};
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksInstalled());
    EXPECT_FALSE(pipeline.hooks.removedForFullScreen);
    typeAndSpace("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn привет ");

    // Full screen again, then another program in front.
    fake::sys().windowStyles[game] = popup;
    fake::sys().windowRects[game] = fake::sys().primaryMonitor;
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksGone());
    // This also sets the English layout again, which the last fix had switched to Russian, so the
    // same keys once more need fixing.
    editorInFront();
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksInstalled());
    typeAndSpace("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn привет привет ");
    // One install in SetUp and one for each of the two returns from full screen.
    EXPECT_EQ(fake::sys().keyboardHookInstalls, 3);
    EXPECT_EQ(fake::sys().mouseHookInstalls, 3);
}

// The removal has to wait for three things in turn: the queued fix, the fix's own events coming
// back through the hook, and the held keys being typed again. Removing the hooks at an earlier
// stage would leave events counted as pending that no hook could see. Each false check below
// stands at one of these stages.
TEST_F(FullScreen, NoKeyIsLostOrLeftInFlightAcrossTheRemoval) {
    // A word ends, and its fix is queued, before the timer notices the game.
    fake::typeWord("ghbdtn");
    // A true result means that the hook withheld the key from the application.
    EXPECT_TRUE(fake::tap(vkSpace));
    fake::typeWord("a");  // typed while the fix is in flight: held back
    ASSERT_EQ(pipeline.typing.jobQueue.size(), 1u);
    gameInFront();
    EXPECT_FALSE(check()) << "the fix in flight completes first";
    EXPECT_TRUE(hooksInstalled());

    runJobs(pipeline);  // the fix
    EXPECT_FALSE(check()) << "its events are still on their way back through the hook";
    fake::loopWaits();
    EXPECT_FALSE(check()) << "the key held behind it is still to be typed again";
    runUntilIdle();
    fake::tap(vkLShift);  // the first Shift of what might become a double Shift
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksGone());
    const TypingState& t = pipeline.typing;
    EXPECT_EQ(t.jobQueue.size(), 0u);
    EXPECT_TRUE(t.heldKeys.empty());
    EXPECT_TRUE(t.replayingKeys.empty());
    EXPECT_EQ(t.ownEventsPending, 0);
    EXPECT_TRUE(t.word.keyBuf.empty()) << "the word begun before is forgotten";
    EXPECT_FALSE(t.word.lastJob.has_value()) << "no undo of a fix made before";
    EXPECT_EQ(fake::appTextUtf8(), "привет ф") << "the held key typed again, in the layout the fix switched to";

    // B and C go straight to the application. They read as и and с because the fix left the game's
    // window in the Russian layout.
    fake::typeWord("bc");
    // The editor comes with the English layout, so the D typed below stays a Latin d.
    editorInFront();
    EXPECT_TRUE(check());
    fake::tap(vkLShift);
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u) << "no Shift from before the pause makes a double Shift";
    fake::typeWord("d");
    EXPECT_EQ(fake::appTextUtf8(), "привет фисd") << "every key reached the application, once, in order";
    EXPECT_EQ(pipeline.typing.word.keyBuf.size(), 1u) << "only what the hook saw is a word";
}

// Waiting for events in flight must have an end, or one lost event would keep the hooks in place
// for the whole game. Two waits run out here: first for the fix's events, then for the Space
// key-up that is typed again after them.
TEST_F(FullScreen, OwnEventsThatNeverCameBackDoNotKeepTheHooksForGood) {
    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    // The system drops the keyboard hook: the fix's events never come back.
    fake::dropKeyboardHook();
    // The fix reaches the application although no hook is there, but nothing counts its events
    // back in, so ownEventsPending stays above zero.
    runJobs(pipeline);
    fake::loopWaits();
    ASSERT_GT(pipeline.typing.ownEventsPending, 0);
    gameInFront();
    EXPECT_FALSE(check());
    // flightTimeout is in nanoseconds; the extra millisecond puts the clock past it.
    fake::advanceMillis(flightTimeout / 1'000'000 + 1);
    EXPECT_FALSE(check()) << "the Space released during the fix is typed again first";
    runJobs(pipeline);  // asked for by the check
    fake::loopWaits();
    EXPECT_FALSE(check()) << "and it does not come back either";
    // The key typed again is an event of the program's own too, so it gets a full timeout of its
    // own before the hooks can go.
    fake::advanceMillis(flightTimeout / 1'000'000 + 1);
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksGone());
    EXPECT_EQ(pipeline.typing.ownEventsPending, 0);
    EXPECT_TRUE(pipeline.typing.replayingKeys.empty());
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
}

// The pause needs the setting turned on and no keephooks line for the program in front. The name
// is compared without regard to case, and a mode line such as off neither prevents the pause nor
// cancels a keephooks line beside it.
TEST_F(FullScreen, TheSettingAndAKeephooksLineKeepTheHooks) {
    struct Case {
        const char* what;
        bool setting;
        const char* rules;
        bool removed;
    };
    const Case cases[] = {
        {"on, no rule", true, "", true},
        {"off", false, "", false},
        {"keephooks for the game", true, "keephooks game.EXE\n", false},
        {"keephooks beside the game's mode", true, "off game.exe\nkeephooks Game.exe\nall game.exe\n", false},
        {"keephooks for another program", true, "keephooks notepad.exe\n", true},
        {"a mode only", true, "off game.exe\n", true},
    };
    for (const Case& c : cases) {
        // Called by hand so that each row begins with the hooks installed and the editor in front,
        // whatever the row before did.
        SetUp();
        pipeline.settings.fullScreenPause = c.setting;
        pipeline.front.rules = parseProgramRules(c.rules);
        gameInFront();
        EXPECT_EQ(check(), c.removed) << c.what;
        EXPECT_EQ(hooksGone(), c.removed) << c.what;
        EXPECT_EQ(hooksInstalled(), !c.removed) << c.what;
    }

    // Turned off while the hooks are removed: they come back at the next check.
    SetUp();
    gameInFront();
    ASSERT_TRUE(check());
    pipeline.settings.fullScreenPause = false;
    // The game is still in front and full screen; the setting alone brings the hooks back.
    EXPECT_TRUE(check());
    EXPECT_TRUE(hooksInstalled());
    typeAndSpace("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
}

// The count of monitor queries shows that the answer is kept while the rectangle stays the same:
// nine checks on a still window ask once, and each of the two changes of rectangle asks once more.
TEST_F(FullScreen, AWindowOnASecondMonitorCountsAndItsMonitorIsAskedOnlyWhenItMoves) {
    fake::System& s = fake::sys();
    constexpr os::rect right{1920, 0, 4480, 1440};
    s.windowMonitors[game] = right;
    s.windowRects[game] = right;
    gameInFront();
    EXPECT_TRUE(check());
    for (int tick = 0; tick < 8; ++tick) EXPECT_FALSE(check());
    EXPECT_EQ(s.monitorQueries, 1) << "the window stayed put";
    EXPECT_TRUE(hooksGone());

    // Moved to the first monitor at the size it had: larger than it, so still covering it.
    s.windowMonitors.erase(game);
    s.windowRects[game] = {0, 0, 2560, 1440};
    // 2560 by 1440 still covers the 1920 by 1080 monitor, so the hooks stay removed and there is
    // nothing to change.
    EXPECT_FALSE(check());
    EXPECT_EQ(s.monitorQueries, 2);
    EXPECT_TRUE(hooksGone());
    // Made smaller: no longer full screen.
    s.windowRects[game] = {0, 0, 1600, 900};
    EXPECT_TRUE(check());
    EXPECT_EQ(s.monitorQueries, 3);
    EXPECT_TRUE(hooksInstalled());
    EXPECT_FALSE(check());
    EXPECT_EQ(s.monitorQueries, 3);

    // A framed window in front: no monitor asked at all.
    editorInFront();
    // The frame in the editor's style already settles the matter, so its monitor is not needed.
    for (int tick = 0; tick < 4; ++tick) EXPECT_FALSE(check());
    EXPECT_EQ(s.monitorQueries, 3);
}

TEST_F(FullScreen, TheProgramsOwnWindowAndTheTrayNeverPauseIt) {
    fake::System& s = fake::sys();
    // Stays set to the end of the test, so the shell reports full screen in all three situations
    // and the refusal has to come from what is in front.
    s.notificationState = os::qunsRunningD3dFullScreen;
    // The program's own window, as large as the screen.
    s.windowProcesses[fake::programWindow] = s.ownProcess;
    s.windowClasses[fake::programWindow] = u"Klavorant2Wnd";
    s.windowStyles[fake::programWindow] = popup;
    s.windowRects[fake::programWindow] = s.primaryMonitor;
    fake::setForeground(fake::programWindow, s.mainThread, fake::hklEnglish);
    EXPECT_FALSE(check());
    EXPECT_TRUE(hooksInstalled());
    // Wine's notification area, in front while the icon's menu is open.
    constexpr os::Handle tray = 0x500;
    s.windowProcesses[tray] = 60;
    s.windowClasses[tray] = u"__winex11_standalone_tray";
    s.windowRects[tray] = s.primaryMonitor;
    fake::setForeground(tray, 11, fake::hklEnglish);
    EXPECT_FALSE(check());
    EXPECT_TRUE(hooksInstalled());
    // Nothing in front at all.
    fake::setForeground(0, 0, fake::hklEnglish);
    EXPECT_FALSE(check());
    EXPECT_TRUE(hooksInstalled());
}

// Hooks removed for a game look much like hooks the system dropped: input goes on and no hook call
// follows. Without the removedForFullScreen mark the health check would install them again in the
// middle of the game.
TEST_F(FullScreen, TheHealthChecksLeaveHooksRemovedOnPurposeAlone) {
    gameInFront();
    ASSERT_TRUE(check());
    // Input goes on unseen by any hook, long past the grace.
    typeAndSpace("ghbdtn");
    fake::advanceMillis(3 * hookCheckMillis);
    checkHooks(pipeline);
    EXPECT_TRUE(hooksGone()) << "the health timer";
    reinstallHooks(pipeline);
    EXPECT_TRUE(hooksGone()) << "an unlock or a resume";
    EXPECT_EQ(fake::sys().keyboardHookInstalls, 1);

    // Back in front of an editor: the health check finds nothing missed.
    editorInFront();
    ASSERT_TRUE(check());
    fake::advanceMillis(hookCheckMillis);
    checkHooks(pipeline);
    // The second install was made by the check when the editor came to the front. A third would
    // mean that the keys typed during the game were taken for missed input.
    EXPECT_EQ(fake::sys().keyboardHookInstalls, 2);
    EXPECT_TRUE(hooksInstalled());
}

TEST_F(FullScreen, AHookThatCannotBeInstalledAgainIsLeftToTheHealthCheck) {
    gameInFront();
    ASSERT_TRUE(check());
    editorInFront();
    fake::sys().hookInstallFails = true;
    // True although the install failed: the check has ended the pause, and the hooks are now the
    // health check's concern.
    EXPECT_TRUE(check());
    // The mark must go even after a failed install, because checkHooks leaves the hooks alone
    // while it is set.
    EXPECT_FALSE(pipeline.hooks.removedForFullScreen);
    fake::sys().hookInstallFails = false;
    checkHooks(pipeline);
    EXPECT_TRUE(hooksInstalled());
}

}  // namespace
}  // namespace klv
