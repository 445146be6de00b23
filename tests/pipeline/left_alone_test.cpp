#include "pipeline/left_alone.h"

#include <gtest/gtest.h>

#include <functional>

#include "lang/unicode.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class LeftAlone : public PipelineTest {};

constexpr os::Handle control = 0x101;
constexpr std::uint32_t editStyle = 0x50010080;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL

TEST(PasswordEdit, OnlyEditControlsWithTheStyleCount) {
    struct Case {
        std::u16string className;
        std::uint32_t style;
        bool password;
    };
    const Case cases[] = {
        {u"Edit", editStyle | os::esPassword, true},
        {u"Edit", editStyle, false},
        {u"RichEdit20W", os::esPassword, true},
        {u"RICHEDIT50W", os::esPassword, true},
        {u"WindowsForms10.EDIT.app.0.141b42a_r6_ad1", editStyle | os::esPassword, true},
        {u"TEdit", os::esPassword, true},
        // The same bit is BS_LEFTTEXT on a button and LBS_OWNERDRAWVARIABLE on a list.
        {u"Button", 0x50010020, false},
        {u"ListBox", 0x50010020, false},
        {u"Edi", os::esPassword, false},
        {u"", os::esPassword, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPasswordEdit(c.className, c.style), c.password) << fromUtf16(c.className) << " " << c.style;
}

// One word typed, its boundary, then the double Shift and Pause: in a window
// left alone nothing is recorded, queued, sent or converted.
void expectLeftAlone(const char* name, bool leftAlone) {
    fake::sys().selection = u"ghbdtn";
    fake::typeWord("ghbdtn");
    if (leftAlone) {
        EXPECT_TRUE(pipeline.typing.keyBuf.empty()) << name << ": a key was kept";
    }
    EXPECT_EQ(fake::userKey(vkSpace, true), !leftAlone) << name;
    fake::userKey(vkSpace, false);
    if (!leftAlone) {
        runJobs(pipeline);
        fake::loopWaits();  // the fix reaches the application once the loop waits again
        EXPECT_EQ(fake::appTextUtf8(), "привет ") << name;
        return;
    }
    fake::typeWord("ghbdtn");
    doubleShift();
    fake::tap(vkPause);
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u) << name;
    EXPECT_FALSE(pipeline.typing.lastJob.has_value()) << name;
    runJobs(pipeline);
    fake::loopWaits();
    EXPECT_TRUE(fake::sys().sendCalls.empty()) << name;
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn ghbdtn") << name;
}

TEST_F(LeftAlone, PasswordFieldsAreNeitherRecordedNorFixedNorConverted) {
    struct Case {
        const char* name;
        std::function<void()> scene;
        bool leftAlone;
    };
    const Case cases[] = {
        {"an edit control with ES_PASSWORD", [] { fake::focusControl(control, u"Edit", editStyle | os::esPassword); },
         true},
        {"a browser's password field, by the focus watch",
         [] {
             fake::focusControl(control, u"Chrome_RenderWidgetHostHWND", 0x56000000);
             fake::sys().focusedElementPassword = true;
         },
         true},
        {"an ordinary edit control", [] { fake::focusControl(control, u"Edit", editStyle); }, false},
        {"a button with the same style bit", [] { fake::focusControl(control, u"Button", 0x50010020); }, false},
    };
    for (const Case& c : cases) {
        resetPipeline();
        c.scene();
        expectLeftAlone(c.name, c.leftAlone);
    }
}

TEST_F(LeftAlone, AWordBegunInAPasswordFieldIsLeftAloneToItsEnd) {
    // The focus watch answers a moment after the focus moved: the word's first
    // keys fell into the "password" answer, its last ones do not.
    fake::sys().focusedElementPassword = true;
    fake::typeWord("gh");
    fake::sys().focusedElementPassword = false;
    fake::typeWord("bdtn");
    EXPECT_TRUE(pipeline.typing.keyBuf.empty());
    EXPECT_FALSE(fake::tap(vkSpace)) << "judged on its tail only";
    EXPECT_EQ(pipeline.typing.jobQueue.size(), 0u);

    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace)) << "the next word is typing again";

    // A click ends the word too.
    resetPipeline();
    fake::sys().focusedElementPassword = true;
    fake::typeWord("gh");
    fake::sys().focusedElementPassword = false;
    fake::click();
    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
}

TEST_F(LeftAlone, WindowsOfAHigherIntegrityLevelAreLeftAlone) {
    struct Case {
        const char* name;
        std::uint32_t theirs;  // 0: their token cannot be read
        std::uint32_t ours;
        bool leftAlone;
    };
    const Case cases[] = {
        {"an administrator's window", os::integrityHigh, os::integrityMedium, true},
        {"a system process's window", os::integritySystem, os::integrityMedium, true},
        {"a process that cannot be queried", 0, os::integrityMedium, true},
        {"the same level", os::integrityMedium, os::integrityMedium, false},
        {"a lower level", os::integrityLow, os::integrityMedium, false},
        {"both elevated", os::integrityHigh, os::integrityHigh, false},
    };
    for (const Case& c : cases) {
        resetPipeline();
        fake::System& s = fake::sys();
        fake::setForeground(0x200, 8, fake::hklEnglish);
        s.windowProcesses[0x200] = 42;
        if (c.theirs == 0)
            s.unreadableProcesses.insert(42);
        else
            s.integrityLevels[42] = c.theirs;
        s.integrityLevels[s.ownProcess] = c.ours;
        expectLeftAlone(c.name, c.leftAlone);
    }
}

TEST_F(LeftAlone, TheIntegrityOfAWindowIsAskedOnce) {
    fake::System& s = fake::sys();
    const auto typeInto = [&](os::Handle window, os::ProcessId process) {
        fake::setForeground(window, 8, fake::hklEnglish);
        s.windowProcesses[window] = process;
        fake::typeWord("ghbdtn");
        return fake::tap(vkSpace);
    };
    s.integrityLevels[42] = os::integrityHigh;
    EXPECT_FALSE(typeInto(0x200, 42));
    const int asked = s.integrityQueries;
    EXPECT_FALSE(typeInto(0x200, 42));
    EXPECT_EQ(s.integrityQueries, asked) << "asked again for the same window";

    EXPECT_TRUE(typeInto(0x300, 43));
    runUntilIdle();  // the fix is typed before the keys after it count
    EXPECT_EQ(s.integrityQueries, asked + 1);
    EXPECT_FALSE(typeInto(0x200, 42));
    EXPECT_EQ(s.integrityQueries, asked + 1);

    // A handle that came back for a window of another process is asked anew.
    EXPECT_TRUE(typeInto(0x200, 44));
    EXPECT_EQ(s.integrityQueries, asked + 2);
}

}  // namespace
}  // namespace klv
