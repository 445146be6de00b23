// Runs the built klavorant-cli as a process: what a user sees on the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// The exit code starts at -1, which is also what a run that did not end by exiting reports, so it
// matches no expected code in the cases.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads in binary mode so that line ends and invalid bytes come back unchanged. A file that cannot
// be opened gives an empty string, not an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Quotes for a POSIX shell, where nothing is special between single quotes except the quote
// itself. That one is written by closing, adding an escaped quote and opening again: it's becomes
// 'it'\''s'. Without quoting, an argument such as --program=<console> would be read as
// redirections.
std::string shellQuoted(std::string_view arg) {
    std::string q;
    q.push_back('\'');
    for (char c : arg) {
        if (c == '\'') {
            q.append("'\\''");
        } else {
            q.push_back(c);
        }
    }
    q.push_back('\'');
    return q;
}

// Passes input and output through files named after the running test. Several runs within one test
// reuse the same three files, which works because each run overwrites them and its output is read
// back before the function returns.
CliRun runCli(const std::vector<std::string>& args, const std::string& input) {
    // Parameterised test names hold a slash; the files need a plain name.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string base = ::testing::TempDir() + "klv_cli_" + name;
    {
        // The stream lives in its own block so that it is flushed and closed before the program
        // starts to read the file.
        std::ofstream in(base + ".in", std::ios::binary);
        in << input;
    }
    std::string command = shellQuoted(KLV_CLI_PATH);
    for (const std::string& a : args) {
        command.push_back(' ');
        command.append(shellQuoted(a));
    }
    // The redirections come after the quoted arguments and stay unquoted themselves; only the
    // paths are quoted.
    command.append(" < ").append(shellQuoted(base + ".in"));
    command.append(" > ").append(shellQuoted(base + ".out"));
    command.append(" 2> ").append(shellQuoted(base + ".err"));
    const int status = std::system(command.c_str());
    CliRun run;
#ifdef _WIN32
    run.exitCode = status;
#else
    // Outside Windows the result of system is a wait status, not the exit code: code 2 typically
    // arrives as 512 and has to be unpacked.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    run.out = readAll(base + ".out");
    run.err = readAll(base + ".err");
    return run;
}

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string out;          // compared when the exit code is 0
    const char* errMentions;  // for a failure: what the one-line message names
};

// Exit code 0 is success, 1 a named file that cannot be read, and 2 a mistake in the arguments.
// The text "ghbdtn helllo" tells the program rules apart: one word needs a layout switch and the
// other a spelling fix, so "привет helllo" means layouts only and an unchanged text means neither.
// Program names match in any case, as "code.EXE" shows.
const CliCase cliCases[] = {
    {"FixRepairsTheWrongLayout", {"fix"}, "ghbdtn vbh\n", 0, "привет мир\n", nullptr},
    {"FixWithoutSwitchingKeepsTheWord", {"fix", "--no-auto"}, "ghbdtn", 0, "ghbdtn", nullptr},
    {"FixCorrectsATypo", {"fix"}, "helllo world", 0, "hello world", nullptr},
    {"FixWithRussianActive", {"fix", "--active", "ru"}, "руддщ\n", 0, "hello\n", nullptr},
    {"FixWithUkrainianSecond", {"fix", "--second=uk"}, "ghbdsn", 0, "привіт", nullptr},
    {"ConvertConvertsTheWholeInput", {"convert"}, "руддщ\tghbdtn2\n", 0, "hello\tghbdtn2\n", nullptr},
    {"InvalidUtf8BecomesReplacementCharacters",
     {"fix"},
     "ghbdtn \xFF vbh\xFE\n",
     0,
     "привет \xEF\xBF\xBD vbh\xEF\xBF\xBD\n",
     nullptr},
    {"EmptyInputGivesEmptyOutput", {"convert"}, "", 0, "", nullptr},
    {"AnEditorByDefaultGetsLayoutsOnly",
     {"fix", "--program", "code.EXE"},
     "ghbdtn helllo",
     0,
     "привет helllo",
     nullptr},
    {"AConsoleByDefaultGetsLayoutsOnly", {"fix", "--program=<console>"}, "ghbdtn helllo", 0, "привет helllo", nullptr},
    {"AProgramWithoutARuleGetsEverything",
     {"fix", "--program", "notepad.exe"},
     "ghbdtn helllo",
     0,
     "привет hello",
     nullptr},
    {"APasswordManagerGetsNothing", {"fix", "--program", "KeePass.exe"}, "ghbdtn helllo", 0, "ghbdtn helllo", nullptr},
    {"RulesNeedAProgram", {"fix", "--rules", "x.txt"}, "", 2, "", "--program"},
    {"MissingRulesFileExitsWithOne",
     {"fix", "--program", "a.exe", "--rules", "/nonexistent/klv/programmy.txt"},
     "x",
     1,
     "",
     "/nonexistent/klv/programmy.txt"},
    {"UnknownOptionExitsWithTwo", {"fix", "--bogus"}, "", 2, "", "--bogus"},
    {"BadValueExitsWithTwo", {"fix", "--active", "de"}, "", 2, "", "--active"},
    {"MissingValueExitsWithTwo", {"convert", "--second"}, "", 2, "", "--second"},
    {"UnknownCommandExitsWithTwo", {"repair"}, "", 2, "", "repair"},
    {"NoCommandExitsWithTwo", {}, "", 2, "", "command"},
    {"MissingExceptionsFileExitsWithOne",
     {"fix", "--exceptions", "/nonexistent/klv/words.txt"},
     "x",
     1,
     "",
     "/nonexistent/klv/words.txt"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

class KlavorantCli : public ::testing::TestWithParam<CliCase> {};

// A success must leave the error stream empty and a failure must leave the output empty, so that a
// message never mixes with repaired text.
TEST_P(KlavorantCli, AnswersWithTheRightOutputAndExitStatus) {
    const CliCase& c = GetParam();
    CliRun run = runCli(c.args, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        return;
    }
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.errMentions), std::string::npos) << run.err;
    // Needed before the next check: for an empty string find gives npos, and size() - 1 wraps
    // round to that same value, so the comparison would hold.
    ASSERT_FALSE(run.err.empty());
    // The first line break must also be the last character, which makes the message one complete,
    // terminated line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(Cases, KlavorantCli, ::testing::ValuesIn(cliCases),
                         [](const ::testing::TestParamInfo<CliCase>& param) { return std::string(param.param.name); });

// Help goes to the standard output with exit code 0, whether or not a command comes before it, and
// covers both commands either way.
TEST(KlavorantCliHelp, PrintsUsageOfBothCommandsAndSucceeds) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"fix", "--help"}}) {
        CliRun run = runCli(args, "");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("klavorant-cli fix"), std::string::npos);
        EXPECT_NE(run.out.find("klavorant-cli convert"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
}

TEST(KlavorantCliExceptions, ReadsTheFileAndFailsOnADirectory) {
    const std::string file = ::testing::TempDir() + "klv_cli_exceptions.txt";
    {
        std::ofstream out(file, std::ios::binary);
        // The entry has spaces around it, capitals, a Windows line end and a blank line after it,
        // yet must still protect the lower-case ghbdtn. The word vbh is not listed and becomes
        // мир, which shows that repair itself still works.
        out << "  GHBDTN \r\n\r\n";
    }
    CliRun run = runCli({"fix", "--exceptions", file}, "ghbdtn vbh\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "ghbdtn мир\n");
    run = runCli({"convert", "--exceptions=" + file}, "ghbdtn vbh\n");
    EXPECT_EQ(run.out, "ghbdtn мир\n");

    // A path that exists but is a directory fails like a missing file, with code 1 and no output.
    run = runCli({"fix", "--exceptions", ::testing::TempDir()}, "x");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The empty name is a valid argument to the parser, so the failure comes from the file, with
    // code 1 rather than 2.
    run = runCli({"fix", "--exceptions="}, "x");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(KlavorantCliRules, TakesTheRuleFromTheFileGiven) {
    const std::string file = ::testing::TempDir() + "klv_cli_programmy.txt";
    {
        std::ofstream out(file, std::ios::binary);
        // Mixes both kinds of line end and adds a comment and a line with an unknown rule; neither
        // may stop the rules after them from working. The last name contains a space, so the
        // program name is the rest of the line and not just its next word.
        out << "# mine\r\nmanual Code.exe\r\nbogus x.exe\nnospell My Editor.exe\n";
    }
    const struct {
        const char* program;
        const char* out;
    } cases[] = {
        {"Code.exe", "ghbdtn helllo"},
        {"my editor.exe", "привет helllo"},
        {"KeePass.exe", "привет hello"},  // the defaults are not the file's
    };
    for (const auto& c : cases) {
        // With this file Code.exe has nothing changed, though the built-in rules would still
        // switch its layouts, so the file's rule is the one in force.
        CliRun run = runCli({"fix", "--program", c.program, "--rules", file}, "ghbdtn helllo");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.program;
    }
}

}  // namespace
