/*
 * Checks how the settings and the list of exception words are found beside the executable, read,
 * saved and edited. The first tests apply Windows path rules to plain strings; the rest use the
 * fixture, which makes a real temporary directory and a Settings object whose exePath points into
 * it. Tests write bytes to a file, load or save through that object, then compare its values or
 * the exact bytes on disk. Much of the care goes to failure: over-long lines, unreadable files,
 * and a replacement that stops halfway must not cost the user data. Loading adds to and overwrites
 * the same object, so loops reset it between cases.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fake_bridge/fake_system.h"
#include "lang/unicode.h"
#include "persistence/file_replacing.h"
#include "persistence/second_language_choice.h"
#include "persistence/settings.h"

namespace klv {
namespace {

namespace fs = std::filesystem;

// ---- Windows path rules on plain strings ----

struct PathCase {
    const char* exe;
    // The expected result of directoryOf, already normalised. It differs from the prefix of ini
    // where a join would change it: "C:." as directory but "C:klavorant.ini" as file.
    const char* directory;
    const char* ini;
};

class PathOfTheFiles : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathOfTheFiles, FollowsTheWindowsRulesForDirectoryAndJoin) {
    const PathCase& c = GetParam();
    EXPECT_EQ(directoryOf(c.exe), c.directory);
    Settings settings;
    settings.exePath = c.exe;
    EXPECT_EQ(iniPath(settings), c.ini);
    std::string exc = c.ini;
    // Both files lie in the same directory, so the expected exceptions path is the ini path with
    // its last 13 characters swapped: "C:\a\klavorant.ini" becomes "C:\a\isklyucheniya.txt".
    exc.replace(exc.size() - std::string("klavorant.ini").size(), std::string::npos, "isklyucheniya.txt");
    EXPECT_EQ(excPath(settings), exc);
}

// Slashes of both kinds separate, and runs of them count as one. "C:\a\\b//.\..\c\x.exe" loses its
// file name, "." vanishes, ".." takes "b" away, and "C:\a\c" is left. A root keeps its closing
// backslash, both for a drive and for a network share, and a bare file name has the directory ".".
INSTANTIATE_TEST_SUITE_P(
    WindowsStylePaths, PathOfTheFiles,
    ::testing::Values(PathCase{"C:\\a\\b.exe", "C:\\a", "C:\\a\\klavorant.ini"},
                      PathCase{"C:b.exe", "C:.", "C:klavorant.ini"},  // drive-relative stays drive-relative
                      PathCase{"C:x.exe", "C:.", "C:klavorant.ini"}, PathCase{"C:\\x.exe", "C:\\", "C:\\klavorant.ini"},
                      PathCase{"/x", "\\", "\\klavorant.ini"}, PathCase{"a/b\\c.exe", "a\\b", "a\\b\\klavorant.ini"},
                      PathCase{"", ".", "klavorant.ini"}, PathCase{"x.exe", ".", "klavorant.ini"},
                      PathCase{"C:\\a\\\\b//.\\..\\c\\x.exe", "C:\\a\\c", "C:\\a\\c\\klavorant.ini"},
                      PathCase{"\\\\server\\share\\x.exe", "\\\\server\\share\\", "\\\\server\\share\\klavorant.ini"},
                      PathCase{"D:\\Инструменты\\x.exe", "D:\\Инструменты", "D:\\Инструменты\\klavorant.ini"}));

TEST(JoiningAPath, PutsOneBackslashBetweenAndNormalises) {
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    };
    // "C:" gets no backslash, because "C:\x.ini" would be the root of the drive and not its
    // current directory. In "a/./b/.." the ".." cancels "b", while a leading ".." has nothing to
    // cancel and stays.
    const Case cases[] = {
        {"C:\\a\\", "x.ini", "C:\\a\\x.ini"},
        {".", "x.ini", "x.ini"},
        {"C:", "x.ini", "C:x.ini"},
        {"a/./b/..", "x.ini", "a\\x.ini"},
        {"\\", "x.ini", "\\x.ini"},
        {"..\\a", "x.ini", "..\\a\\x.ini"},
        {"", "x.ini", "x.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.directory, c.name), c.joined) << c.directory;
}

// ---- The files themselves, in a real directory ----

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string base = (fs::temp_directory_path() / "klv_settings_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, so base holds the real name only
        // after this call.
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        root = base;
        // A directory name with Cyrillic letters and a space, as users have them.
        dir = root / "Мои программы";
        fs::create_directories(dir);
        // Only the path matters. No executable is created; its directory is what tells the program
        // where its files are.
        settings.exePath = (dir / "Klavorant.exe").string();
    }
    void TearDown() override {
        std::error_code ignored;
        // Rights are given back first so that a directory without them cannot stop the removal.
        // The error_code overloads report instead of throwing, so cleaning up works even after
        // SetUp stopped early.
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    // Replaces whatever the file held before. Binary mode matters because the tests tell CR LF
    // from LF.
    void writeFile(const char* name, const std::string& bytes) const {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
    }
    std::string readFile(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> linesOf(const std::string& bytes) const {
        writeFile("lines.txt", bytes);
        std::vector<std::string> lines;
        // A string_view does not own its text, so every line is copied into the vector.
        EXPECT_TRUE(readLines((dir / "lines.txt").string(), [&](std::string_view l) { lines.emplace_back(l); }));
        return lines;
    }
    // The defaults again, beside the same executable.
    void resetVariables() {
        // Assigning a default Settings clears exePath as well, and without it loads and saves
        // would look in the wrong directory.
        const std::string exe = settings.exePath;
        settings = {};
        settings.exePath = exe;
    }
    // Gathers four settings into one string, so a case states them all at once and a change to the
    // wrong one shows up. fullScreenPause and the exceptions are not part of it and are compared
    // by themselves.
    std::string state() const {
        return "lang=" + settings.layoutLang + " auto=" + (settings.autoEnabled ? "1" : "0") +
               " spell=" + (settings.spellEnabled ? "1" : "0") + " ui=" + settings.uiLang;
    }

    fs::path root;
    fs::path dir;
    Settings settings;  // fresh for every test, as at start-up
};

using Lines = std::vector<std::string>;

TEST_F(SettingsFiles, SplitsLinesAtLineFeedsOnly) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // An LF ends a line and does not begin another: "a\n\n" is "a" and one empty line, "\n" is a
    // single empty line, and an empty file has none. Text after the last LF is still a line, and a
    // NUL is an ordinary byte.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"a\rb\r", {"a\rb\r"}},                // CR alone does not end a line
        {"a\r\r\n", {"a\r"}},                  // only the CR right before the LF goes
        {"\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}},  // the byte-order mark is part of the line
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST_F(SettingsFiles, StopsAtTheFirstLineLongerThan65535BytesKeepingTheLinesBefore) {
    struct Case {
        std::size_t length;  // bytes of the long line before its LF, CR included
        bool withCr;
        bool nextLineRead;
    };
    // The limit applies before the CR is taken off. 65535 bytes with a CR pass and yield 65534
    // characters; 65536 with a CR are refused although the text without it would fit.
    const Case cases[] = {
        {65535, false, true}, {65536, false, false}, {65535, true, true}, {65536, true, false}, {70000, false, false},
    };
    for (const Case& c : cases) {
        std::string longLine(c.length - (c.withCr ? 1 : 0), 'x');
        if (c.withCr) longLine += '\r';
        Lines lines = linesOf("first\n" + longLine + "\nnext\n");
        // A line past the limit is neither cut short nor skipped: it ends the reading, so "next"
        // is lost too. Otherwise the line comes back whole, less its CR.
        Lines expected =
            c.nextLineRead ? Lines{"first", longLine.substr(0, c.length - (c.withCr ? 1 : 0)), "next"} : Lines{"first"};
        EXPECT_EQ(lines, expected) << c.length;
    }
}

TEST_F(SettingsFiles, JoinsLinesAcrossReadsIncludingACrLfSplitBetweenThem) {
    std::string bytes;
    Lines expected;
    // 655 lines of 100 bytes make 65500. The 35 letters that follow fill offsets 65500 to 65534,
    // which puts the CR at 65535 and the LF at 65536.
    for (int i = 0; i < 655; ++i) {
        bytes += std::string(99, 'y') + "\n";
        expected.push_back(std::string(99, 'y'));
    }
    // The CR falls on the last byte of a 64 KiB block, its LF on the next.
    bytes += std::string(35, 'z') + "\r\n" + "tail";
    // Guards the arithmetic above: if the CR moved, the test would still pass but no longer check
    // the split.
    ASSERT_EQ(bytes[65535], '\r');
    expected.push_back(std::string(35, 'z'));
    expected.push_back("tail");
    EXPECT_EQ(linesOf(bytes), expected);
}

TEST_F(SettingsFiles, ReportsAFileThatCannotBeOpened) {
    // The callback fails the test if it is called at all, so a missing file must give false and no
    // lines.
    EXPECT_FALSE(readLines((dir / "missing.txt").string(), [](std::string_view) { FAIL(); }));
}

TEST_F(SettingsFiles, LoadsSettingsFromAnyOrderCaseAndSpacing) {
    struct Case {
        const char* content;
        const char* state;  // from lang=ru auto=1 spell=0 ui=(empty)
    };
    // For the switches only a value that is exactly "0" after trimming means off; "no", "00",
    // "false" and an empty value all mean on. The line is split at its first "=", so "lang=ru=uk"
    // stores "ru=uk". A byte-order mark sticks to the first key, which is then unknown: that
    // "auto=0" is ignored while the "lang=uk" below it counts. Unknown keys, section headings and
    // lines without "=" are passed over, and of repeated keys the last one wins.
    const Case cases[] = {
        {"lang=ru\r\nauto=1\r\nspell=1\r\nui=en\r\n", "lang=ru auto=1 spell=1 ui=en"},
        {"AUTO = 0\r\n", "lang=ru auto=0 spell=0 ui="},
        {"ui=pl\r\nspell=1\r\nauto=0\r\nlang=uk", "lang=uk auto=0 spell=1 ui=pl"},
        {"\t Spell\t=\tfalse  \r\n", "lang=ru auto=1 spell=1 ui="},
        {"spell=no", "lang=ru auto=1 spell=1 ui="},
        {"spell=00", "lang=ru auto=1 spell=1 ui="},
        {"spell=", "lang=ru auto=1 spell=1 ui="},
        {"spell=O", "lang=ru auto=1 spell=1 ui="},
        {"auto=\t0\xC2\xA0\r\n", "lang=ru auto=0 spell=0 ui="},  // no-break space is white space
        {"auto=0\xE2\x80\x8B", "lang=ru auto=1 spell=0 ui="},    // zero-width space is not
        {"lang=UK", "lang=uk auto=1 spell=0 ui="},
        {"lang=de", "lang=de auto=1 spell=0 ui="},  // checked later, at start-up
        {"lang=ru=uk", "lang=ru=uk auto=1 spell=0 ui="},
        {"ui=DE", "lang=ru auto=1 spell=0 ui=de"},
        {"ui = ЛТ ", "lang=ru auto=1 spell=0 ui=лт"},
        {"=ru\r\nlang\r\n[main]\r\n; comment\r\n\r\nfoo=1\r\nlanguage=uk\r\n", "lang=ru auto=1 spell=0 ui="},
        {"spell=1\r\nspell=0", "lang=ru auto=1 spell=0 ui="},
        {"spell=0\r\nspell=1", "lang=ru auto=1 spell=1 ui="},
        {"\xEF\xBB\xBF"
         "auto=0\r\nlang=uk\r\n",
         "lang=uk auto=1 spell=0 ui="},
        {"auto=0\nlang=uk\nui=pl\n", "lang=uk auto=0 spell=0 ui=pl"},
        {"auto=0\rlang=uk\r", "lang=ru auto=1 spell=0 ui="},  // one line: auto = "0\rlang=uk"
        {"ui=\xFF\xFE\r\nlang=uk", "lang=uk auto=1 spell=0 ui=\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        resetVariables();
        // Spelling is on by default. Starting from off makes the cases with odd values visible,
        // since they have to turn it on.
        settings.spellEnabled = false;
        writeFile("klavorant.ini", c.content);
        loadSettings(settings);
        EXPECT_EQ(state(), c.state) << testing::PrintToString(std::string(c.content));
    }
}

TEST_F(SettingsFiles, KeepsTheCurrentValuesWithoutASettingsFileAndStillReadsTheExceptions) {
    settings.autoEnabled = false;
    settings.layoutLang = "uk";
    settings.uiLang = "de";
    writeFile("isklyucheniya.txt", "ghbdtn\r\n");
    // With no ini file the three values set above must stay; the exceptions are read all the same,
    // because the two files do not depend on each other.
    loadSettings(settings);
    EXPECT_EQ(state(), "lang=uk auto=0 spell=1 ui=de");
    EXPECT_EQ(settings.exceptions, (WordSet{"ghbdtn"}));
}

TEST_F(SettingsFiles, KeepsEveryValidLineBeforeAnOverLongOne) {
    // The values after the long line are the opposite of the defaults, so auto=1 and spell=1 in
    // the result show that reading stopped there.
    writeFile("klavorant.ini", "lang=uk\r\nui=pl\r\n" + std::string(70000, 'a') + "\r\nauto=0\r\nspell=0\r\n");
    writeFile("isklyucheniya.txt", "one\r\ntwo\r\n" + std::string(70000, 'b') + "\r\nthree\r\n");
    loadSettings(settings);
    EXPECT_EQ(state(), "lang=uk auto=1 spell=1 ui=pl");
    EXPECT_EQ(settings.exceptions, (WordSet{"one", "two"}));
}

TEST_F(SettingsFiles, SurvivesBinaryGarbageAndReadsTheLinesAroundIt) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20261215);
    std::string garbage(200000, '\0');
    for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
    // The garbage sits between two valid lines. Random bytes contain an LF about once in 256, so
    // its lines stay far below the length limit and "lang=uk" after it is still reached.
    writeFile("klavorant.ini", "auto=0\n" + garbage + "\nlang=uk\n");
    writeFile("isklyucheniya.txt", garbage);
    loadSettings(settings);
    EXPECT_EQ(state(), "lang=uk auto=0 spell=1 ui=");
    // 200000 random bytes make several hundred lines, most of them different. The bound is low on
    // purpose: it only shows that the words were read at all, and the loop below checks their
    // form.
    EXPECT_GT(settings.exceptions.size(), 100u);
    for (const std::string& word : settings.exceptions) {
        EXPECT_EQ(sanitizeUtf8(word), word);  // invalid bytes became U+FFFD
        EXPECT_EQ(trimWhiteSpace(word), word);
        EXPECT_FALSE(word.empty());
    }
}

TEST_F(SettingsFiles, ReadsAHundredThousandLines) {
    std::string content;
    // The last index, 99999, is odd, so the file ends with auto=0. Stopping early or taking the
    // first value would leave the setting on.
    for (int i = 0; i < 100000; ++i) content += (i % 2 == 0 ? "auto=1\r\n" : "auto=0\r\n");
    writeFile("klavorant.ini", content);
    loadSettings(settings);
    EXPECT_FALSE(settings.autoEnabled);  // the last line wins
}

TEST_F(SettingsFiles, LoadsExceptionsTrimmedAndLowerCasedWithoutEmptyLines) {
    // Loading adds to the set and does not replace it: this word has to be there afterwards.
    settings.exceptions.insert("known");
    // The line \xC2\x85 is U+0085, which counts as white space, so it is empty after trimming and
    // gives no word. The last line spells capital Cyrillic letters byte by byte and comes back in
    // lower case.
    writeFile("isklyucheniya.txt", "  Привет \r\n\r\nGHBDTN\n\t\n\xC2\x85\n\xD0\xA0\xD0\x95\xD0\x9A\r\n");
    loadSettings(settings);
    EXPECT_EQ(settings.exceptions, (WordSet{"known", "привет", "ghbdtn", "рек"}));
}

struct ExceptionsCase {
    // Printed when a case fails; it plays no part in the check.
    const char* name;
    std::string content;
    // The complete set expected, so a surplus word fails the case just as a missing one does.
    WordSet words;
};

// Trimming works at both ends only, so "a b" keeps its space, while a line of U+00A0 and U+3000 is
// nothing but white space and disappears. Since the byte-order mark is not white space, the first
// word of such a file differs from the same word without it.
const ExceptionsCase exceptionsCases[] = {
    {"trimmed and lower-cased", "  Привет \t\n\nGHBDTN\r\n", {"привет", "ghbdtn"}},
    {"no line feed after the last line", "one\ntwo", {"one", "two"}},
    {"white space inside a line stays", "a b\n\u00A0\u3000\n", {"a b"}},
    {"empty file", "", {}},
    {"byte-order mark is kept", "\xEF\xBB\xBFword\nnext", {"\uFEFFword", "next"}},
    {"invalid bytes become U+FFFD", "ab\xFF\n", {"ab\uFFFD"}},
    {"an over-long line stops reading", "first\n" + std::string(65536, 'x') + "\nlast", {"first"}},
    {"a line of the limit is read",
     "first\n" + std::string(65535, 'x') + "\nlast",
     {"first", std::string(65535, 'x'), "last"}},
};

TEST_F(SettingsFiles, TakesOneTrimmedLowerCaseExceptionALine) {
    for (const ExceptionsCase& c : exceptionsCases) {
        writeFile("isklyucheniya.txt", c.content);
        // A new object for each case, because the words would otherwise add up from one case to
        // the next.
        Settings read;
        EXPECT_TRUE(readExceptionsFile(read, (dir / "isklyucheniya.txt").string())) << c.name;
        EXPECT_EQ(read.exceptions, c.words) << c.name;
    }
}

TEST_F(SettingsFiles, ADirectoryInPlaceOfTheExceptionsFileCannotBeRead) {
    fs::create_directory(dir / "isklyucheniya.txt");
    Settings read;
    // Some systems let a directory be opened and refuse only the reading, so a successful open is
    // not enough to report success.
    EXPECT_FALSE(readExceptionsFile(read, (dir / "isklyucheniya.txt").string()));
    EXPECT_TRUE(read.exceptions.empty());
}

TEST_F(SettingsFiles, LoadsAnExceptionsFileOfAHundredThousandWords) {
    std::string content;
    // The words differ only in their number, so the size check proves that none was lost or
    // merged; the lower-case lookups that follow cover the first and the last.
    for (int i = 0; i < 100000; ++i) content += "Word" + std::to_string(i) + "\r\n";
    writeFile("isklyucheniya.txt", content);
    loadSettings(settings);
    EXPECT_EQ(settings.exceptions.size(), 100000u);
    EXPECT_TRUE(settings.exceptions.contains("word0"));
    EXPECT_TRUE(settings.exceptions.contains("word99999"));
}

TEST_F(SettingsFiles, SavesItsKeysAsCrLfLinesInAFixedOrderWithoutAByteOrderMark) {
    struct Case {
        bool autoOn, spellOn, fullScreenPause;
        const char* lang;
        const char* ui;
        const char* bytes;
    };
    // Empty strings are written as well, as "lang=" and "ui=", so every save has the same five
    // lines.
    const Case cases[] = {
        {true, true, true, "ru", "en", "lang=ru\r\nauto=1\r\nspell=1\r\nui=en\r\nfullscreen=1\r\n"},
        {false, false, false, "uk", "de", "lang=uk\r\nauto=0\r\nspell=0\r\nui=de\r\nfullscreen=0\r\n"},
        {true, false, true, "", "", "lang=\r\nauto=1\r\nspell=0\r\nui=\r\nfullscreen=1\r\n"},
    };
    // A longer file from before is replaced, not overwritten in part.
    writeFile("klavorant.ini", std::string(500, '#'));
    for (const Case& c : cases) {
        settings.autoEnabled = c.autoOn;
        settings.spellEnabled = c.spellOn;
        settings.layoutLang = c.lang;
        settings.uiLang = c.ui;
        settings.fullScreenPause = c.fullScreenPause;
        saveSettings(settings);
        EXPECT_EQ(readFile("klavorant.ini"), c.bytes);
    }
    struct stat info {};
    ASSERT_EQ(stat((dir / "klavorant.ini").c_str(), &info), 0);
    // The mask 0700 leaves only the owner's bits. The next one, 0133, is execute for everyone
    // (0111) plus write for group and others (0022). Whether group and others may read is left
    // open, as that can depend on the umask.
    EXPECT_EQ(info.st_mode & 0700, 0600u);  // owner reads and writes
    EXPECT_EQ(info.st_mode & 0133, 0u);     // nobody executes, only the owner writes
}

TEST_F(SettingsFiles, SavedSettingsComeBackAtTheNextLoad) {
    settings.autoEnabled = false;
    settings.layoutLang = "uk";
    settings.uiLang = "lt";
    saveSettings(settings);
    // Without this the load could do nothing and the test would still pass. The defaults differ
    // from the saved values in all but spell.
    resetVariables();
    loadSettings(settings);
    EXPECT_EQ(state(), "lang=uk auto=0 spell=1 ui=lt");
}

TEST_F(SettingsFiles, TheSecondLanguageIsTheFilesElseTheInstalledLayoutsElseTheInterfaces) {
    // The low word of a layout handle is a language identifier whose low ten bits are the primary
    // language: 0x0422 & 0x3FF is 0x22, Ukrainian, for uk and ukExtended alike. Comparing whole
    // handles would miss the second.
    constexpr os::Handle en = 0x04090409, ru = 0x04190419, uk = 0x04220422, de = 0x04070407;
    constexpr os::Handle ukExtended = 0xF0A80422;  // only the low ten bits name the language
    struct Case {
        const char* file;  // nullptr: no settings file
        std::vector<os::Handle> installed;
        const char* uiLang;  // as settled at start: from the file or detected
        const char* chosen;
    };
    // The installed layouts and the interface language are asked only when the file has no lang
    // line. A line that names neither language, such as "lang=de" or "lang=", gives ru even with
    // uk installed and a Ukrainian interface. When both or neither of the two layouts are
    // installed, an interface in uk gives uk and the other interfaces tried give ru.
    const Case cases[] = {
        // Nothing in the file: the one layout of the two that is installed.
        {nullptr, {en, uk}, "en", "uk"},
        {nullptr, {en, uk}, "ru", "uk"},
        {nullptr, {en, ru}, "uk", "ru"},
        {nullptr, {de, ukExtended}, "de", "uk"},
        {"auto=0\r\nui=en\r\n", {en, uk}, "en", "uk"},
        // Both or neither: the interface language decides.
        {nullptr, {en, ru, uk}, "uk", "uk"},
        {nullptr, {uk, ru}, "ru", "ru"},
        {nullptr, {en, ru, uk}, "en", "ru"},
        {nullptr, {en}, "uk", "uk"},
        {nullptr, {en, de}, "de", "ru"},
        {nullptr, {}, "en", "ru"},
        {"spell=0\r\n", {}, "uk", "uk"},
        // The file's word is kept, whatever is installed.
        {"lang=ru\r\n", {en, uk}, "uk", "ru"},
        {" LANG = UK \r\n", {en, ru}, "ru", "uk"},
        {"lang=uk\r\n", {}, "en", "uk"},
        {"lang=de\r\n", {en, uk}, "uk", "ru"},
        {"lang=\r\n", {en, uk}, "uk", "ru"},
        {"lang=uk\r\nlang=ru\r\n", {en, uk}, "uk", "ru"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.file ? c.file : "(no file)") + " ui=" + c.uiLang;
        resetVariables();
        // The save at the end of the previous round left a file, which would turn a "no file" case
        // into one with a lang line.
        fs::remove(dir / "klavorant.ini");
        if (c.file != nullptr) writeFile("klavorant.ini", c.file);
        loadSettings(settings);
        // Set after the load, because a ui line in the file would overwrite it.
        settings.uiLang = c.uiLang;
        settings.layoutLang = startLayoutLang(settings, c.installed);
        EXPECT_EQ(settings.layoutLang, c.chosen) << name;
        // Nothing is written at start; the next save carries the choice.
        EXPECT_EQ(fs::exists(dir / "klavorant.ini"), c.file != nullptr) << name;
        saveSettings(settings);
        // "lang=", two letters and CR LF make 9 bytes, so this compares exactly the first line.
        EXPECT_EQ(readFile("klavorant.ini").substr(0, 9), "lang=" + std::string(c.chosen) + "\r\n") << name;
    }
}

TEST_F(SettingsFiles, AFailedSaveLeavesTheVariablesAndTheNextSaveTriesAgain) {
    // A directory where the file should be: the open fails even for root.
    fs::create_directory(dir / "klavorant.ini");
    settings.autoEnabled = false;
    settings.uiLang = "pl";
    // A save reports nothing to its caller, so the proof lies in what stays: the changed values in
    // memory and the directory on disk.
    saveSettings(settings);
    EXPECT_EQ(state(), "lang=ru auto=0 spell=1 ui=pl");
    EXPECT_TRUE(fs::is_directory(dir / "klavorant.ini"));

    fs::remove(dir / "klavorant.ini");
    saveSettings(settings);
    EXPECT_EQ(readFile("klavorant.ini"), "lang=ru\r\nauto=0\r\nspell=1\r\nui=pl\r\nfullscreen=1\r\n");
}

TEST_F(SettingsFiles, PausesInFullScreenProgramsUnlessTheFileSaysZero) {
    struct Case {
        const char* content;
        bool fullScreenPause;
    };
    // The setting follows the same rule as the other switches: only "0" turns it off, and the key
    // may have any case and spaces around it. Without the key the default, on, applies.
    const Case cases[] = {
        {"lang=ru\r\nauto=1\r\nspell=1\r\nui=en\r\n", true},  // a file from before the key
        {"fullscreen=0\r\n", false},
        {"FullScreen = 0\r\n", false},
        {"fullscreen=1\r\n", true},
        {"fullscreen=no\r\n", true},
        {"fullscreen=0\r\nfullscreen=1", true},
    };
    for (const Case& c : cases) {
        resetVariables();
        writeFile("klavorant.ini", c.content);
        loadSettings(settings);
        EXPECT_EQ(settings.fullScreenPause, c.fullScreenPause) << c.content;
    }
    // The other keys read as before, and keep their order when saved.
    writeFile("klavorant.ini", "ui=pl\r\nfullscreen=0\r\nauto=0\r\nlang=uk\r\n");
    resetVariables();
    loadSettings(settings);
    EXPECT_EQ(state(), "lang=uk auto=0 spell=1 ui=pl");
    saveSettings(settings);
    EXPECT_EQ(readFile("klavorant.ini"), "lang=uk\r\nauto=0\r\nspell=1\r\nui=pl\r\nfullscreen=0\r\n");
}

// The power going between the write and the rename: what is on disk then is
// the old file untouched and a whole new one beside it, never an empty or
// half-written settings file; the next save goes through.
TEST_F(SettingsFiles, ASaveInterruptedBeforeTheRenameLeavesTheOldFileWhole) {
    const std::string old = "lang=uk\r\nauto=0\r\nspell=0\r\nui=de\r\n; kept by hand\r\n";
    writeFile("klavorant.ini", old);
    // The fake system is shared state, so it is reset before its failure switch is set.
    fake::reset();
    fake::sys().replaceFileFails = true;
    settings.uiLang = "pl";
    saveSettings(settings);
    // The ini file was not loaded before this save, so the text carries the defaults with only ui
    // changed, not the values of the old file.
    const std::string saved = "lang=ru\r\nauto=1\r\nspell=1\r\nui=pl\r\nfullscreen=1\r\n";
    // The fake recorded the new text at the moment of the replacement. One entry also means that a
    // failed replacement is not tried again within the same save.
    EXPECT_EQ(fake::sys().replacingTexts, std::vector<std::string>{saved})
        << "the new file was whole before the rename";
    EXPECT_EQ(readFile("klavorant.ini"), old);
    // Clears the "pl" set above, so the values checked next can only come from the old file.
    resetVariables();
    loadSettings(settings);
    EXPECT_EQ(state(), "lang=uk auto=0 spell=0 ui=de");

    // A new file left over from the interrupted save is written over.
    writeFile("klavorant.ini.new", std::string(300, '#'));
    fake::sys().replaceFileFails = false;
    settings.uiLang = "pl";
    saveSettings(settings);
    // These are the values just loaded from the old file with ui changed. The comment line kept by
    // hand is gone, because a save writes its own keys and nothing else.
    EXPECT_EQ(readFile("klavorant.ini"), "lang=uk\r\nauto=0\r\nspell=0\r\nui=pl\r\nfullscreen=1\r\n");
    EXPECT_FALSE(fs::exists(dir / "klavorant.ini.new"));
}

// Saved, the variables would replace what the file holds with defaults.
TEST_F(SettingsFiles, AFileThatIsThereButCannotBeReadIsNeverWrittenOver) {
    // A link to itself: the name is taken, and opening it fails even for root.
    fs::create_symlink("klavorant.ini", dir / "klavorant.ini");
    // Loading notes that the file exists but could not be read, and saveSettings holds back
    // because of that note. The order matters: a save without this load would not know.
    loadSettings(settings);
    EXPECT_TRUE(settings.iniUnreadable);
    settings.autoEnabled = false;
    saveSettings(settings);
    EXPECT_TRUE(fs::is_symlink(dir / "klavorant.ini"));
    // The save has to stop before its first step, so not even the new file beside the old one may
    // appear.
    EXPECT_FALSE(fs::exists(dir / "klavorant.ini.new"));
    EXPECT_EQ(state(), "lang=ru auto=0 spell=1 ui=") << "the change holds for this run";

    // No file at all is no reason to hold back.
    fs::remove(dir / "klavorant.ini");
    // Also clears iniUnreadable, so the next check shows that loading without a file leaves it
    // off.
    resetVariables();
    loadSettings(settings);
    EXPECT_FALSE(settings.iniUnreadable);
    saveSettings(settings);
    EXPECT_EQ(readFile("klavorant.ini"), "lang=ru\r\nauto=1\r\nspell=1\r\nui=\r\nfullscreen=1\r\n");
}

TEST_F(SettingsFiles, SavingIntoAMissingDirectoryChangesNothing) {
    // Neither save creates the missing directory, and neither lets an error out to the caller.
    settings.exePath = (dir / "gone" / "Klavorant.exe").string();
    settings.autoEnabled = false;
    saveSettings(settings);
    saveException(settings, "word");
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_EQ(state(), "lang=ru auto=0 spell=1 ui=");
}

TEST_F(SettingsFiles, AppendsEachExceptionAsHandedInWithCrLf) {
    writeFile("isklyucheniya.txt", "old\r\n");
    saveException(settings, "Ghbdtn");
    // Spaces and capitals go to disk unchanged. Trimming and lowering happen when the file is
    // loaded, so the stored line may differ from the word it stands for.
    saveException(settings, " Two Words ");
    EXPECT_EQ(readFile("isklyucheniya.txt"), "old\r\nGhbdtn\r\n Two Words \r\n");
}

// A last line edited by hand without a line end must not swallow the next
// learned word: both would be lost as exceptions.
TEST_F(SettingsFiles, AppendsAfterAnUnterminatedLastLineOnANewLine) {
    struct Case {
        std::string before;
        std::string after;
    };
    // Only an LF counts as a line end. "cr only\r" therefore gets CR LF added and ends in "\r\r\n"
    // before the new word, while an empty file gets no blank line at its start.
    const Case cases[] = {
        {"old\r\nno line end", "old\r\nno line end\r\nGhbdtn\r\n"},
        {"cr only\r", "cr only\r\r\nGhbdtn\r\n"},
        {"", "Ghbdtn\r\n"},
        {"lf only\n", "lf only\nGhbdtn\r\n"},
    };
    for (const Case& c : cases) {
        writeFile("isklyucheniya.txt", c.before);
        saveException(settings, "Ghbdtn");
        EXPECT_EQ(readFile("isklyucheniya.txt"), c.after) << c.before;
        // Loading only adds words, so those of the previous case have to go before the set is
        // counted.
        settings.exceptions.clear();
        loadSettings(settings);
        EXPECT_EQ(settings.exceptions.count("ghbdtn"), 1u) << c.before;
        // The first case has "old", "no line end" and the new word, which makes 3; the empty file
        // has just the new word; the others have their one line and the new word. A word glued to
        // the line before it would lower the count.
        EXPECT_EQ(settings.exceptions.size(), c.before.empty()              ? 1u
                                              : c.before.starts_with("old") ? 3u
                                                                            : 2u)
            << c.before;
    }
}

TEST_F(SettingsFiles, ALearnedWordSurvivesARestart) {
    saveException(settings, "ghbdtn");
    EXPECT_EQ(readFile("isklyucheniya.txt"), "ghbdtn\r\n");
    loadSettings(settings);
    EXPECT_EQ(settings.exceptions, (WordSet{"ghbdtn"}));
}

TEST_F(SettingsFiles, AppendingToAnUnopenableExceptionsFileIsSilent) {
    fs::create_directory(dir / "isklyucheniya.txt");
    saveException(settings, "word");
    EXPECT_TRUE(fs::is_directory(dir / "isklyucheniya.txt"));
    // Loading meets the same obstacle and has to pass over it as quietly as the append did.
    loadSettings(settings);
    EXPECT_TRUE(settings.exceptions.empty());
}

// ---- forgetting a learned word ----

TEST_F(SettingsFiles, ForgettingAWordTakesOutItsLinesAndKeepsEveryOtherByteForByte) {
    struct Case {
        const char* why;
        std::string before;
        const char* word;
        std::string after;
    };
    // Each line is trimmed and lowered for the comparison only, and the word handed in is lowered
    // as well. What stays is copied with its own line end, be it CR LF, LF or none. The whole line
    // has to match, so "ghbdtnn" remains when "ghbdtn" goes, and all matching lines go, not just
    // the first.
    const Case cases[] = {
        {"a line in the middle", "one\r\nghbdtn\r\nthree\r\n", "ghbdtn", "one\r\nthree\r\n"},
        {"the last line without a line end", "one\r\nghbdtn", "ghbdtn", "one\r\n"},
        {"another last line without a line end stays so", "ghbdtn\r\nthree", "ghbdtn", "three"},
        {"CR LF and LF mixed", "one\nghbdtn\r\n two \r\nfour\n", "ghbdtn", "one\n two \r\nfour\n"},
        {"the same word twice in other cases and spaces", "Ghbdtn\r\nmid\n  GHBDTN \t\r\nghbdtnn\r\n", "ghbdtn",
         "mid\nghbdtnn\r\n"},
        {"Cyrillic capitals lowered as when loading", "ПРИВЕТ\r\nпока\r\n", "привет", "пока\r\n"},
        {"a word handed in with capitals", "привет\r\n", "Привет", ""},
        {"blank and odd lines stay", "\r\n\xff\xfe\r\nghbdtn\r\n\r\n", "ghbdtn", "\r\n\xff\xfe\r\n\r\n"},
    };
    for (const Case& c : cases) {
        writeFile("isklyucheniya.txt", c.before);
        EXPECT_TRUE(forgetException(settings, c.word)) << c.why;
        EXPECT_EQ(readFile("isklyucheniya.txt"), c.after) << c.why;
        // The shortened text goes through a new file beside the old one, which must be gone once
        // it has taken the old one's place.
        EXPECT_FALSE(fs::exists(dir / "isklyucheniya.txt.new")) << c.why;
    }
}

TEST_F(SettingsFiles, AFileWithoutTheWordIsNotRewritten) {
    writeFile("isklyucheniya.txt", "one\r\ntwo");
    const auto written = fs::last_write_time(dir / "isklyucheniya.txt");
    // The file's inode stays when nothing replaces it.
    struct stat before {};
    ASSERT_EQ(stat((dir / "isklyucheniya.txt").c_str(), &before), 0);
    // The word being absent already is success. Leaving the file alone avoids a needless
    // replacement.
    EXPECT_TRUE(forgetException(settings, "three"));
    struct stat after {};
    ASSERT_EQ(stat((dir / "isklyucheniya.txt").c_str(), &after), 0);
    // Replacing the file through a rename would give the name another inode, even if the content
    // were equal and the clock too coarse to show a new time.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(fs::last_write_time(dir / "isklyucheniya.txt"), written);
    EXPECT_EQ(readFile("isklyucheniya.txt"), "one\r\ntwo");

    EXPECT_TRUE(forgetException(settings, "one")) << "a missing file is no failure";
    fs::remove(dir / "isklyucheniya.txt");
    EXPECT_TRUE(forgetException(settings, "one"));
    EXPECT_FALSE(fs::exists(dir / "isklyucheniya.txt"));
}

TEST_F(SettingsFiles, AFileThatCannotBeReplacedStaysAsItWas) {
    writeFile("isklyucheniya.txt", "one\r\nghbdtn\r\n");
    // A directory where the new file goes: the write fails even for root.
    fs::create_directory(dir / "isklyucheniya.txt.new");
    // The new file is written before the old one is touched, so a failure at this step leaves
    // every word in place and is reported as false.
    EXPECT_FALSE(forgetException(settings, "ghbdtn"));
    EXPECT_EQ(readFile("isklyucheniya.txt"), "one\r\nghbdtn\r\n");
    EXPECT_TRUE(fs::is_directory(dir / "isklyucheniya.txt.new"));

    fs::remove(dir / "isklyucheniya.txt.new");
    fs::remove(dir / "isklyucheniya.txt");
    fs::create_directory(dir / "isklyucheniya.txt");
    // A file that is there but unreadable is a failure, since the word may still be in it; a
    // missing file holds no words and counts as success.
    EXPECT_FALSE(forgetException(settings, "ghbdtn")) << "a file that cannot be read";
}

}  // namespace
}  // namespace klv
