#include "pipeline/left_alone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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
        EXPECT_TRUE(pipeline.typing.word.keyBuf.empty()) << name << ": a key was kept";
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
    EXPECT_FALSE(pipeline.typing.word.lastJob.has_value()) << name;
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
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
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

// ---- rules per program ----

constexpr os::Handle notepad = 0x200;
constexpr os::ProcessId notepadProcess = 42;

void notepadInFront(const char* rules) {
    fake::System& s = fake::sys();
    fake::setForeground(notepad, 8, fake::hklEnglish);
    s.windowProcesses[notepad] = notepadProcess;
    s.windowClasses[notepad] = u"Notepad";
    s.processImages[notepadProcess] = "C:\\windows\\system32\\NOTEPAD.EXE";
    pipeline.front.rules = parseProgramRules(rules);
}

TEST_F(LeftAlone, EachModeDoesWhatItSaysInItsProgramOnly) {
    struct Case {
        const char* rules;
        const char* typed;        // after "ghbdtn helllo "
        const char* afterShifts;  // then "ghbdtn" and a double Shift
        bool keysRecorded;
    };
    const Case cases[] = {
        {"", "привет hello ", "привет hello привет", true},
        {"off other.exe\nmanual <console>", "привет hello ", "привет hello привет", true},
        {"nospell notepad.exe", "привет helllo ", "привет helllo привет", true},
        {"manual notepad.exe", "ghbdtn helllo ", "ghbdtn helllo привет", true},
        {"off notepad.exe", "ghbdtn helllo ", "ghbdtn helllo ghbdtn", false},
        {"off notepad.exe\nall NotePad.exe", "привет hello ", "привет hello привет", true},
    };
    for (const Case& c : cases) {
        resetPipeline();
        notepadInFront(c.rules);
        for (const char* word : {"ghbdtn", "helllo"}) {
            fake::typeWord(word);
            fake::tap(vkSpace);
            runUntilIdle();
        }
        EXPECT_EQ(fake::appTextUtf8(), c.typed) << c.rules;
        fake::typeWord("ghbdtn");
        EXPECT_EQ(pipeline.typing.word.keyBuf.size(), c.keysRecorded ? 6u : 0u) << c.rules;
        doubleShift();
        fake::tap(vkPause);  // a hotkey: nothing either where the rule is off
        runUntilIdle();
        EXPECT_EQ(fake::appTextUtf8(), c.afterShifts) << c.rules;
    }
}

TEST_F(LeftAlone, WhatIsInFrontIsLookedUpOncePerWindowAndProcess) {
    fake::System& s = fake::sys();
    struct Case {
        const char* what;
        std::function<void()> scene;
        std::optional<ProgramMode> rule;
        bool console;
    };
    const char* rules = "off notepad.exe\nmanual calc.exe\nnospell <console>\nall cmd.exe\n";
    const Case cases[] = {
        {"a program by its file name", [] {}, ProgramMode::off, false},
        {"an application in ApplicationFrameHost, by its child of another process",
         [&s] {
             s.processImages[notepadProcess] = "C:\\Windows\\System32\\ApplicationFrameHost.exe";
             s.windowChildren[notepad] = {0x210, 0x211};
             s.windowProcesses[0x210] = notepadProcess;
             s.windowProcesses[0x211] = 77;
             s.processImages[77] = "C:\\Program Files\\WindowsApps\\Calc\\Calc.exe";
         },
         ProgramMode::manual, false},
        {"a process whose name cannot be read gets no rule", [&s] { s.processImages.erase(notepadProcess); },
         std::nullopt, false},
        {"a console window by its class, even unnamed",
         [&s] {
             s.windowClasses[notepad] = u"WineConsoleClass";
             s.processImages.erase(notepadProcess);
         },
         ProgramMode::nospell, true},
        {"a console of a program with its own rule, the later line",
         [&s] {
             s.windowClasses[notepad] = u"ConsoleWindowClass";
             s.processImages[notepadProcess] = "C:\\Windows\\cmd.exe";
         },
         ProgramMode::all, true},
    };
    for (const Case& c : cases) {
        resetPipeline();
        notepadInFront(rules);
        c.scene();
        fake::tap(vkA);
        EXPECT_EQ(pipeline.front.rule, c.rule) << c.what;
        EXPECT_EQ(pipeline.front.facts.program.console, c.console) << c.what;
        const int asked = s.imageQueries;
        fake::typeWord("abc");
        EXPECT_EQ(s.imageQueries, asked) << c.what << ": looked up again for the same window";
    }

    // A handle that came back for a window of another process is another window.
    resetPipeline();
    notepadInFront(rules);
    fake::tap(vkA);
    EXPECT_EQ(pipeline.front.rule, ProgramMode::off);
    s.windowProcesses[notepad] = 43;
    s.processImages[43] = "D:\\tools\\other.exe";
    fake::tap(vkA);
    EXPECT_EQ(pipeline.front.rule, std::nullopt);
    EXPECT_EQ(pipeline.front.facts.program.exeName, "other.exe");

    // The taskbar and the program's own window are never the program in front.
    fake::setForeground(0x300, 9, fake::hklEnglish);
    s.windowClasses[0x300] = u"Shell_TrayWnd";
    s.windowProcesses[0x300] = 60;
    fake::tap(vkA);
    fake::setForeground(0x900, 9, fake::hklEnglish);
    s.windowProcesses[0x900] = s.ownProcess;
    fake::tap(vkA);
    ASSERT_TRUE(pipeline.front.lastProgram);
    EXPECT_EQ(pipeline.front.lastProgram->program.exeName, "other.exe");
}

TEST_F(LeftAlone, AConsoleGetsItsFixesAsKeyPressesAndNoCopy) {
    notepadInFront("");
    fake::sys().windowClasses[notepad] = u"WineConsoleClass";
    fake::typeWord("ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
    // The fix switched the console to Russian: the same keys again, in English.
    fake::typeWord("Ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "привет Привет");
    doubleShift();
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет Ghbdtn");
    doubleShift();  // no word: a selection, which a console never gets
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет Ghbdtn");
    // With Caps Lock on, Shift makes the small letters: typed again so too.
    fake::tap(vkSpace);
    fake::sys().capsLock = true;
    fake::typeWord("gHBDTN");
    EXPECT_EQ(fake::appTextUtf8(), "привет Ghbdtn Ghbdtn");
    EXPECT_TRUE(fake::tap(vkSpace));
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет Ghbdtn Привет ");
    const std::string sent = describe(ownSentRecords());
    EXPECT_EQ(sent.find("U+"), std::string::npos) << "a character injected: " << sent;
    EXPECT_EQ(sent.find(std::to_string(os::vkControl) + "v"), std::string::npos) << "a Ctrl+C: " << sent;
    EXPECT_NE(sent.find(join({tapsText(os::vkBack, 6), "16v 71v 71^ 16^ 72v 72^"})), std::string::npos) << sent;
}

TEST_F(LeftAlone, TheMenuWritesTheRuleAndAHandEditIsPickedUpWithinASecond) {
    const std::string path = (testDirectory() / "programmy.txt").string();
    { std::ofstream(path, std::ios::binary) << "# mine\r\nsometimes notepad.exe\r\nnospell Code.exe"; }
    startProgramRules(pipeline);
    notepadInFront("");
    const std::int64_t t0 = fake::sys().nowNanos;
    noteForeground(pipeline, t0);
    EXPECT_EQ(pipeline.front.rule, std::nullopt);

    ASSERT_EQ(setRuleInFront(pipeline, ProgramMode::manual), RuleChoice::saved);
    EXPECT_EQ(pipeline.front.rule, ProgramMode::manual);
    const auto content = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(content(), "# mine\r\nsometimes notepad.exe\r\nnospell Code.exe\r\nmanual NOTEPAD.EXE\r\n");

    { std::ofstream(path, std::ios::binary) << "off notepad.exe\n"; }
    noteForeground(pipeline, t0 + 500'000'000);
    EXPECT_EQ(pipeline.front.rule, ProgramMode::manual) << "looked at the file again within a second";
    noteForeground(pipeline, t0 + 1'100'000'000);
    EXPECT_EQ(pipeline.front.rule, ProgramMode::off);

    // Absent, the defaults are written; present, the file is never rewritten at start-up.
    std::filesystem::remove(path);
    startProgramRules(pipeline);
    EXPECT_EQ(content(), defaultRulesText());
    { std::ofstream(path, std::ios::binary) << "off notepad.exe\n"; }
    startProgramRules(pipeline);
    EXPECT_EQ(content(), "off notepad.exe\n");
}

// A file that is there but cannot be read (here: past the size limit) is
// never written from the rules in memory, which know none of its rules: the
// rule chosen holds for this run, the menu says why, and once the file reads
// again a choice is written into it with every rule it holds.
TEST_F(LeftAlone, ARuleChosenWhileTheRulesFileCannotBeReadLeavesTheFileAsItWas) {
    const std::string path = (testDirectory() / "programmy.txt").string();
    const auto content = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::string big = "off calc.exe\r\n";
    while (big.size() <= rulesFileLimit) big += "# a long note kept by the user\r\n";
    { std::ofstream(path, std::ios::binary) << big; }
    startProgramRules(pipeline);
    EXPECT_TRUE(pipeline.front.rulesUnreadable);
    notepadInFront("");
    noteForeground(pipeline, fake::sys().nowNanos);

    EXPECT_EQ(setRuleInFront(pipeline, ProgramMode::off), RuleChoice::forThisRun);
    EXPECT_EQ(content(), big) << "not a byte of the file changed";
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_EQ(pipeline.front.rule, ProgramMode::off) << "the rule holds for this run";
    EXPECT_TRUE(pipeline.front.rulesUnreadable) << "the menu says why";
    fake::typeWord("ghbdtn");
    fake::tap(vkSpace);
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "ghbdtn ");
    // Looked at again a second later, the file has not changed: the rule stays.
    noteForeground(pipeline, fake::sys().nowNanos + 1'100'000'000);
    EXPECT_EQ(pipeline.front.rule, ProgramMode::off);

    // The user trims the file; the next choice goes into it.
    { std::ofstream(path, std::ios::binary) << "off calc.exe\r\n"; }
    EXPECT_EQ(setRuleInFront(pipeline, ProgramMode::manual), RuleChoice::saved);
    EXPECT_FALSE(pipeline.front.rulesUnreadable);
    EXPECT_EQ(content(), "off calc.exe\r\nmanual NOTEPAD.EXE\r\n");
}

}  // namespace
}  // namespace klv
