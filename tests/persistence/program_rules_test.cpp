/*
 * Checks the per-program rules: text that is parsed into lines, asked for the mode of a program,
 * changed one rule at a time and turned back into text. Most tests work on strings alone and
 * compare the whole resulting text, because lines that mean nothing to the parser must survive as
 * they were written. The fixture further down adds a real directory for writing the defaults,
 * loading and saving. A program is described by its file name and by whether its window is a
 * console.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "persistence/program_rules.h"
#include "persistence/program_rules_file.h"
#include "persistence/settings.h"

namespace klv {
namespace {

namespace fs = std::filesystem;

// ---- reading and matching ----

TEST(ProgramRules, TheLastMatchingLineDecides) {
    // The text mixes CR LF, bare LF and a last line without an end, and holds lines that give no
    // rule: a comment, an unknown mode, a mode without a name and bytes that are not UTF-8.
    const std::string file =
        "# comment nospell notepad.exe\r\n"
        "nospell <console>\r\n"
        "off KeePass.exe   # passwords\n"
        "manual Code - Insiders.exe\r\n"
        "sometimes notepad.exe\r\n"
        "nospell\r\n"
        "\xFF\xFE manual bad.exe\r\n"
        "   MANUAL   Notepad.EXE  \r\n"
        "nospell cmd.exe\r\n"
        "all cmd.exe\n"
        "off café.exe";
    const ProgramRules rules = parseProgramRules(file);
    // Lines without a rule are counted too, since they are kept for writing back.
    ASSERT_EQ(rules.lines.size(), 11u);
    struct Case {
        const char* what;
        ProgramIdentity program;
        std::optional<ProgramMode> rule;
    };
    // A console window can match both by name and by <console>, and the later line wins whichever
    // kind it is. For cmd.exe the lines "nospell <console>", "nospell cmd.exe" and "all cmd.exe"
    // match in that order, so the answer is all. conhost.exe has no line of its own and gets
    // nospell from <console>.
    const Case cases[] = {
        {"a trailing comment is no part of the name", {"keepass.exe", false}, ProgramMode::off},
        {"a name with spaces", {"code - insiders.EXE", false}, ProgramMode::manual},
        {"case, and an unknown mode ignored", {"notepad.exe", false}, ProgramMode::manual},
        {"a line not UTF-8 names nothing", {"bad.exe", false}, std::nullopt},
        {"the last of two lines wins", {"cmd.exe", true}, ProgramMode::all},
        {"a console window by its class", {"conhost.exe", true}, ProgramMode::nospell},
        {"a console window whose program cannot be read", {"", true}, ProgramMode::nospell},
        {"an unreadable program outside a console", {"", false}, std::nullopt},
        {"a program without a rule", {"target_app.exe", false}, std::nullopt},
        {"a name outside ASCII, any case", {"CAFÉ.exe", false}, ProgramMode::off},
    };
    for (const Case& c : cases) EXPECT_EQ(ruleFor(rules, c.program), c.rule) << c.what;
    // Read with any line end, written with CR LF, every line as it was.
    std::string expected;
    // Builds the expected text from the input: a CR goes in only before an LF that has none, as
    // after "# passwords", so existing CR LF pairs are not doubled.
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r')) expected.push_back('\r');
        expected.push_back(file[i]);
    }
    // The last input line has no line end; writing gives it one.
    expected += "\r\n";
    EXPECT_EQ(programRulesText(rules), expected);
}

TEST(ProgramRules, SettingARuleChangesOnlyTheLineThatDecides) {
    struct Case {
        const char* what;
        const char* before;
        ProgramIdentity program;
        ProgramMode mode;
        const char* after;
    };
    // Rewriting in place is right only when the deciding line names the program itself. In the
    // console case "nospell cmd.exe" is overruled by the later <console> line, so changing it
    // would have no effect, and changing <console> would hit every console window. A new line at
    // the end wins over both and touches nothing else.
    const Case cases[] = {
        {"no line yet: one added at the end",
         "# c\r\nbogus x.exe",
         {"Notepad.exe", false},
         ProgramMode::off,
         "# c\r\nbogus x.exe\r\noff Notepad.exe\r\n"},
        {"its own line rewritten in place, spelling and comment kept",
         "manual NOTEPAD.exe # mine\nall b.exe\n",
         {"notepad.exe", false},
         ProgramMode::nospell,
         "nospell NOTEPAD.exe # mine\r\nall b.exe\r\n"},
        {"an earlier line of its own is overridden, not removed",
         "off a.exe\nmanual a.exe\n",
         {"a.exe", false},
         ProgramMode::all,
         "off a.exe\r\nall a.exe\r\n"},
        {"a console rule that decides gets a line after it",
         "nospell cmd.exe\nnospell <console>\n",
         {"cmd.exe", true},
         ProgramMode::all,
         "nospell cmd.exe\r\nnospell <console>\r\nall cmd.exe\r\n"},
        {"a byte order mark stays",
         "\xEF\xBB\xBFoff a.exe",
         {"a.exe", false},
         ProgramMode::manual,
         "\xEF\xBB\xBFmanual a.exe\r\n"},
        {"a program whose name cannot be read gets no rule",
         "off a.exe\n",
         {"", true},
         ProgramMode::off,
         "off a.exe\r\n"},
    };
    for (const Case& c : cases) {
        ProgramRules rules = parseProgramRules(c.before);
        setProgramRule(rules, c.program, c.mode);
        EXPECT_EQ(programRulesText(rules), c.after) << c.what;
        // An unreadable name cannot be written as a rule, so there is no new mode to look for. For
        // the others the text is parsed again, which shows that the choice survives being saved
        // and not just that it holds in memory.
        if (!c.program.exeName.empty()) {
            EXPECT_EQ(ruleFor(parseProgramRules(programRulesText(rules)), c.program), c.mode) << c.what;
        }
    }
}

TEST(ProgramRules, KeephooksIsAFlagBesideTheModeThatTheMenuKeeps) {
    // The last three lines must not set the flag for game.exe: one names nothing, one is a
    // comment, and one lacks the space between keyword and name.
    const std::string file =
        "manual Editor.exe\r\n"
        "keephooks editor.EXE   # full screen, but wants fixes\r\n"
        "keephooks <console>\r\n"
        "keephooks\r\n"
        "# keephooks game.exe\r\n"
        "keephooksgame.exe\r\n";
    ProgramRules rules = parseProgramRules(file);
    struct Case {
        const char* what;
        ProgramIdentity program;
        bool keepsHooks;
        std::optional<ProgramMode> rule;
    };
    const Case cases[] = {
        {"named, any case, a comment after it", {"EDITOR.exe", false}, true, ProgramMode::manual},
        {"every console window", {"conhost.exe", true}, true, std::nullopt},
        {"not named, or only in a comment", {"game.exe", false}, false, std::nullopt},
        {"a name that cannot be read", {"", false}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keepsHooks(rules, c.program), c.keepsHooks) << c.what;
        EXPECT_EQ(ruleFor(rules, c.program), c.rule) << c.what << ": keephooks takes no part in the mode";
    }

    // A later keephooks line does not undo an earlier mode, and the menu's
    // choice of a mode leaves the keephooks line where it is.
    setProgramRule(rules, {"editor.exe", false}, ProgramMode::off);
    // game.exe has no mode line yet, so it gets one at the end, while editor.exe had its first
    // line rewritten although a keephooks line for it follows.
    setProgramRule(rules, {"game.exe", false}, ProgramMode::nospell);
    EXPECT_EQ(programRulesText(rules),
              "off Editor.exe\r\n"
              "keephooks editor.EXE   # full screen, but wants fixes\r\n"
              "keephooks <console>\r\n"
              "keephooks\r\n"
              "# keephooks game.exe\r\n"
              "keephooksgame.exe\r\n"
              "nospell game.exe\r\n");
    const ProgramRules again = parseProgramRules(programRulesText(rules));
    EXPECT_TRUE(keepsHooks(again, {"editor.exe", false}));
    EXPECT_EQ(ruleFor(again, {"editor.exe", false}), ProgramMode::off);
    EXPECT_FALSE(keepsHooks(again, {"game.exe", false}));

    // A program with only a keephooks line gets a mode line of its own.
    ProgramRules only = parseProgramRules("keephooks player.exe\n");
    // Rewriting the keephooks line here would lose the flag, so the mode has to go on a separate
    // line.
    setProgramRule(only, {"player.exe", false}, ProgramMode::manual);
    EXPECT_EQ(programRulesText(only), "keephooks player.exe\r\nmanual player.exe\r\n");
    EXPECT_TRUE(keepsHooks(only, {"player.exe", false}));
}

TEST(ProgramRules, TheDefaultsSpareTerminalsEditorsRemoteDesktopsAndPasswordManagers) {
    const ProgramRules rules = parseProgramRules(defaultRulesText());
    // The names are compared whole: "Code.exe" and "Code - Insiders.exe" each need a rule that
    // matches.
    EXPECT_EQ(ruleFor(rules, {"Code.exe", false}), ProgramMode::nospell);
    EXPECT_EQ(ruleFor(rules, {"Code - Insiders.exe", false}), ProgramMode::nospell);
    EXPECT_EQ(ruleFor(rules, {"conhost.exe", true}), ProgramMode::nospell);
    EXPECT_EQ(ruleFor(rules, {"mstsc.exe", false}), ProgramMode::off);
    EXPECT_EQ(ruleFor(rules, {"keepassxc.exe", false}), ProgramMode::off);
    EXPECT_EQ(ruleFor(rules, {"notepad.exe", false}), std::nullopt);
    EXPECT_FALSE(keepsHooks(rules, {"notepad.exe", false})) << "keephooks is only in a comment";
    const std::string text = defaultRulesText();
    // Visits each LF in turn. The test lf > 0 comes first, so a text starting with LF fails the
    // check instead of reading before its first character.
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1))
        ASSERT_TRUE(lf > 0 && text[lf - 1] == '\r') << "a bare LF at " << lf;
    EXPECT_TRUE(isConsoleClass(u"WineConsoleClass"));
    EXPECT_TRUE(isConsoleClass(u"ConsoleWindowClass"));
    EXPECT_FALSE(isConsoleClass(u"Notepad"));
    EXPECT_EQ(fileNameOf("C:\\Program Files\\Microsoft VS Code\\Code.exe"), "Code.exe");
}

// ---- the file ----

class RulesFile : public ::testing::Test {
protected:
    // The directory carries the name of the running test, so tests in this fixture do not share
    // files. It is removed before it is created because an interrupted run may have left one
    // behind.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("klv-rules-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "programmy.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string content() const {
        // Binary mode keeps CR LF visible to the comparison on platforms where text mode would
        // translate it.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir;
    std::string path;
};

TEST_F(RulesFile, DefaultsAreWrittenOnlyWhenTheFileIsAbsent) {
    writeDefaultRules(path);
    EXPECT_EQ(content(), defaultRulesText());
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line looks at it.
    std::ofstream(path, std::ios::binary) << "# all deleted by hand\r\n";
    // A file holding nothing but a comment still counts as present. Writing the defaults again
    // would bring back rules the user had deleted.
    writeDefaultRules(path);
    EXPECT_EQ(content(), "# all deleted by hand\r\n");
    const auto rules = loadProgramRules(path);
    ASSERT_TRUE(rules);
    EXPECT_EQ(ruleFor(*rules, {"Code.exe", false}), std::nullopt);
}

TEST_F(RulesFile, SavingReplacesTheWholeFileAndLeavesNothingBeside) {
    // Neither line has CR LF and the first is no rule, so the result shows that saving writes out
    // every line in one form, not just the added one.
    std::ofstream(path, std::ios::binary) << "odd line\nmanual a.exe";
    auto rules = loadProgramRules(path);
    ASSERT_TRUE(rules);
    setProgramRule(*rules, {"notepad.exe", false}, ProgramMode::off);
    ASSERT_TRUE(saveProgramRules(path, *rules));
    EXPECT_EQ(content(), "odd line\r\nmanual a.exe\r\noff notepad.exe\r\n");
    // A single directory entry means that no helper file from the save is left next to the rules.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // An absent file gives no rules object at all, unlike a file without rules, which loads as an
    // empty set of rules.
    EXPECT_FALSE(loadProgramRules((dir / "absent.txt").string()));
    // A folder that cannot take the new file: the old one is as it was.
    EXPECT_FALSE(saveProgramRules((dir / "no" / "programmy.txt").string(), *rules));
}

}  // namespace
}  // namespace klv
