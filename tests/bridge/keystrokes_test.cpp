/*
 * Checks how key presses and text become synthesized input records, and how a keyboard layout is
 * found and requested, against a fake system instead of the real desktop. A test fills in the
 * fake's windows, threads and installed layouts, makes the call, then reads back what the fake
 * recorded: the input calls or the posted messages. That state is shared through sys(), so the
 * fixture resets it before every test, and the parameterized fixtures derive from it to get the
 * same reset. Tables of named cases drive most of the checks.
 */
#include "bridge/keystrokes.h"
#include "bridge/layout_switching.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_bridge/fake_system.h"

namespace klv {
namespace {

using fake::sys;

// The low ten bits of a handle tell the language: 0x0409 and 0x0809 both give 0x009, so the two
// English layouts count as one language. The two Ukrainian handles share the low word 0x0422 and
// differ only above it, which lets a test tell which of them was picked.
constexpr os::Handle hklEnglishUs = 0x04090409, hklEnglishUk = 0x08090809, hklGerman = 0x04070407;
constexpr os::Handle hklRussian = 0x04190419, hklUkrainian = 0x04220422, hklUkrainianExtended = 0xF0A80422;

// Base of the fixtures below. The fake system is one shared object, so calls recorded by one test
// would show up in the next without the reset.
class Keystrokes : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
};

// What the program's hook knows its own events by; any value serves here.
constexpr std::uintptr_t marker = 0x5EED0001;

// Compares every field of a record, so a stray scan code, time stamp or missing marker fails as
// surely as a wrong key. The marker is expected in each record, both down and up.
void expectSynthesized(const os::input& record, std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
    EXPECT_EQ(record.Type, 1u);
    EXPECT_EQ(record.Ki.Vk, vk);
    EXPECT_EQ(record.Ki.Scan, scan);
    EXPECT_EQ(record.Ki.Flags, flags);
    EXPECT_EQ(record.Ki.Time, 0u);
    EXPECT_EQ(record.Ki.ExtraInfo, marker);
}

// Thread 8 has a different layout on purpose: the result must come from thread 7, which owns the
// foreground window, and not from any other thread the system knows.
TEST_F(Keystrokes, FgLayoutGivesTheForegroundWindowWithTheLayoutOfItsThread) {
    fake::System& s = sys();
    s.foreground = 0x100;
    s.windowThreads[0x100] = 7;
    s.threadLayouts[7] = hklRussian;
    s.threadLayouts[8] = hklEnglishUs;
    const ForegroundLayout fg = fgLayout();
    EXPECT_EQ(fg.window, 0x100u);
    EXPECT_EQ(fg.hkl, hklRussian);
}

struct KeyTapCase {
    const char* name;
    std::uint16_t vk;
    // Signed, so that a negative count can be passed; like zero, it must send nothing.
    long n;
    std::size_t events;  // 0: SendInput is not called at all
};
// GoogleTest finds this by argument-dependent lookup and shows the name of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const KeyTapCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes its parameter through WithParamInterface because Keystrokes already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class KeyTap : public Keystrokes, public ::testing::WithParamInterface<KeyTapCase> {};

TEST_P(KeyTap, SendsDownUpPairsInOneCallOrNothing) {
    const KeyTapCase c = GetParam();
    keyTap(c.vk, c.n, marker);
    const auto& calls = sys().sendCalls;
    // No call at all is expected here, which is stricter than a call with zero records.
    if (c.events == 0) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    // One call must carry all the taps. The assertion also stops the test before calls[0] is read
    // from an empty list.
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<os::input>& records = calls[0].records;
    ASSERT_EQ(records.size(), c.events);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        // Even indexes are presses and odd ones releases, so six taps make twelve records: down at
        // 0, up at 1, and so on to the last release at 11.
        expectSynthesized(records[i], c.vk, 0, i % 2 == 0 ? 0 : os::keyeventfKeyUp);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, KeyTap,
                         ::testing::Values(KeyTapCase{"SixBackspaces", 8, 6, 12}, KeyTapCase{"OneEnter", 13, 1, 2},
                                           KeyTapCase{"NoTapsSendNothing", 8, 0, 0},
                                           KeyTapCase{"NegativeCountSendsNothing", 8, -3, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

struct TypeTextCase {
    const char* name;
    const char* text;
    std::u16string units;  // empty: SendInput is not called at all
};
void PrintTo(const TypeTextCase& c, std::ostream* out) {
    *out << c.name;
}

class TypeText : public Keystrokes, public ::testing::WithParamInterface<TypeTextCase> {};

// The virtual key stays 0 and the UTF-16 unit travels in the scan field, with the Unicode flag on
// the press and on the release alike.
TEST_P(TypeText, SendsAUnicodeDownAndUpForEveryUtf16UnitInOneCall) {
    const TypeTextCase& c = GetParam();
    typeText(c.text, marker);
    const auto& calls = sys().sendCalls;
    if (c.units.empty()) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<os::input>& records = calls[0].records;
    // Two records per unit, not per character: "привет " has seven units and gives fourteen
    // records, while one character above the BMP has two units and gives four.
    ASSERT_EQ(records.size(), c.units.size() * 2);
    for (std::size_t i = 0; i < c.units.size(); ++i) {
        SCOPED_TRACE(i);
        expectSynthesized(records[2 * i], 0, c.units[i], os::keyeventfUnicode);
        expectSynthesized(records[2 * i + 1], 0, c.units[i], os::keyeventfUnicode | os::keyeventfKeyUp);
    }
}

// The four bytes F0 9F 98 80 are one character that needs two UTF-16 units, D83D and DE00, each
// pressed and released in turn. The literals with a bad byte are split before the b because a hex
// escape takes in every hex digit that follows it, and b is one.
INSTANTIATE_TEST_SUITE_P(Texts, TypeText,
                         ::testing::Values(TypeTextCase{"CyrillicAndASpace", "привет ", u"привет "},
                                           TypeTextCase{"AboveTheBmpAsASurrogatePair", "\xF0\x9F\x98\x80",
                                                        u"\xD83D\xDE00"},
                                           TypeTextCase{"InvalidByteTypesTheReplacementCharacter",
                                                        "a\xFF"
                                                        "b",
                                                        u"a\xFFFD"
                                                        "b"},
                                           TypeTextCase{"EmptyTextSendsNothing", "", u""}),
                         [](const auto& p) { return std::string(p.param.name); });

// "a" for the Unicode unit a, "<" for an Enter key press.
std::string linesNotation(const std::vector<os::input>& records) {
    std::string out;
    // Walks the records in press and release pairs. An unpaired record at the end would be passed
    // over, so the result speaks for complete pairs only.
    for (std::size_t i = 0; i + 1 < records.size(); i += 2) {
        const os::keybdInput& down = records[i].Ki;
        const os::keybdInput& up = records[i + 1].Ki;
        EXPECT_EQ(up.Vk, down.Vk);
        EXPECT_EQ(up.Scan, down.Scan);
        EXPECT_EQ(up.Flags, down.Flags | os::keyeventfKeyUp);
        // Here the records are only gathered, not sent, so they still carry no marker, unlike
        // those of keyTap and typeText.
        EXPECT_EQ(down.ExtraInfo, 0u) << "left for the sender to mark";
        // Anything other than a Unicode unit or a plain Enter becomes a question mark, which no
        // expected string contains, so it fails the comparison. The cast to char suits the cases
        // because their text is ASCII.
        if (down.Flags == os::keyeventfUnicode)
            out += static_cast<char>(down.Scan);
        else if (down.Vk == 13 && down.Flags == 0)
            out += '<';
        else
            out += '?';
    }
    return out;
}

TEST_F(Keystrokes, LinesTypeEachLineBreakAsOneEnterAndTheRestAsText) {
    // A carriage return directly followed by a line feed is one break; any other order counts
    // singly. So "\r\r\n\n" splits into \r, \r\n and \n and gives three Enters, and "a\n\rb" gives
    // two. A tab is ordinary text.
    const struct {
        const char* text;
        const char* typed;
    } cases[] = {
        {"ab\r\ncd", "ab<cd"},
        {"ab\rcd", "ab<cd"},
        {"ab\ncd", "ab<cd"},
        {"a\n\rb", "a<<b"},
        {"\r\n\r\n", "<<"},
        {"\r\r\n\n", "<<<"},
        {"no break", "no break"},
        {"", ""},
        {"tab\tstays\r\n", "tab\tstays<"},
    };
    for (const auto& c : cases) {
        std::vector<os::input> records;
        appendLines(records, c.text);
        EXPECT_EQ(linesNotation(records), c.typed) << c.text;
    }
}

// With toSecond false an English layout is wanted and secondLang has no say; with true, the
// language it names comes first. An expected 0 means that no installed layout fits.
struct FindCase {
    const char* name;
    std::vector<os::Handle> installed;
    std::string_view secondLang;
    bool toSecond;
    os::Handle expected;
};
void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.name;
}

class FindHKL : public Keystrokes, public ::testing::WithParamInterface<FindCase> {};

// The order of the installed layouts matters only within one language. With "uk" configured,
// Ukrainian wins though Russian is listed first; if the configured language is absent, the other
// of the two stands in.
TEST_P(FindHKL, PrefersTheConfiguredLanguageThenAnyNativeOne) {
    const FindCase& c = GetParam();
    sys().installedLayouts = c.installed;
    EXPECT_EQ(findHKL(c.toSecond, c.secondLang), c.expected);
}

// The fallback works between Russian and Ukrainian only: it never reaches German, and a search for
// English does not fall back at all. A setting of "de" is treated as "ru", so Russian is found
// even behind Ukrainian.
INSTANTIATE_TEST_SUITE_P(
    Preferences, FindHKL,
    ::testing::Values(
        FindCase{
            "UkrainianStandsInForMissingRussian", {hklEnglishUs, hklGerman, hklUkrainian}, "ru", true, hklUkrainian},
        FindCase{"EnglishIsFoundAmongOthers", {hklGerman, hklEnglishUs, hklUkrainian}, "ru", false, hklEnglishUs},
        FindCase{"ConfiguredUkrainianBeatsAnEarlierRussian", {hklRussian, hklUkrainian}, "uk", true, hklUkrainian},
        FindCase{"ConfiguredRussianBeatsALaterUkrainian", {hklUkrainian, hklRussian}, "ru", true, hklRussian},
        FindCase{"AnyOtherSettingMeansRussian", {hklUkrainian, hklRussian}, "de", true, hklRussian},
        FindCase{
            "FirstLayoutOfTheLanguageWins", {hklUkrainianExtended, hklUkrainian}, "uk", true, hklUkrainianExtended},
        FindCase{"LanguageIsTheLowTenBits", {hklGerman, hklEnglishUk}, "ru", false, hklEnglishUk},
        FindCase{"NoEnglishLayoutGivesNone", {hklRussian, hklGerman}, "ru", false, 0},
        FindCase{"GermanIsNoSecondLanguage", {hklEnglishUs, hklGerman}, "ru", true, 0},
        FindCase{"NativeFallbackIsNotUsedForEnglish", {hklRussian}, "ru", false, 0},
        FindCase{"NoLayoutsGiveNone", {}, "uk", true, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Takes the list as an argument, so it needs neither the fake system nor the fixture. Two
// Ukrainian layouts do not make up for a missing Russian one.
TEST(RussianAndUkrainian, AreBothAmongTheInstalledLayoutsByTheirLanguage) {
    EXPECT_TRUE(russianAndUkrainian(std::vector<os::Handle>{hklEnglishUs, hklUkrainianExtended, hklRussian}));
    EXPECT_FALSE(russianAndUkrainian(std::vector<os::Handle>{hklEnglishUs, hklRussian, hklGerman}));
    EXPECT_FALSE(russianAndUkrainian(std::vector<os::Handle>{hklUkrainian, hklUkrainianExtended}));
    EXPECT_FALSE(russianAndUkrainian(std::vector<os::Handle>{}));
}

struct SwitchCase {
    const char* name;
    bool guiInfoSucceeds;
    os::Handle focus;
    // The focused control comes before its window, and a window that is itself the focus appears
    // once, not twice.
    std::vector<os::Handle> targets;  // windows that get the request, in order
};
void PrintTo(const SwitchCase& c, std::ostream* out) {
    *out << c.name;
}

class SwitchLayout : public Keystrokes, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchLayout, RequestsTheLayoutFromTheFocusThenTheWindow) {
    const SwitchCase& c = GetParam();
    fake::System& s = sys();
    s.installedLayouts = {hklEnglishUs, hklRussian};
    s.windowThreads[0x100] = 7;
    // The failing case keeps a focus of 0x200 in the fake, so a request to 0x200 would show that
    // the result of a failed query had been used.
    s.guiThreadInfoFails = !c.guiInfoSucceeds;
    s.threadFocus[7] = c.focus;

    switchLayout(0x100, true, "ru");

    // The focus is asked of thread 7, the owner of the window, exactly once, even when the query
    // fails.
    EXPECT_EQ(s.guiThreadInfoQueries, std::vector<os::ThreadId>{7});
    const std::vector<fake::PostedMessage>& posted = s.postedMessages;
    // Must stop the test on a mismatch, as the loop indexes posted by the number of expected
    // targets.
    ASSERT_EQ(posted.size(), c.targets.size());
    for (std::size_t i = 0; i < c.targets.size(); ++i) {
        EXPECT_EQ(posted[i].window, c.targets[i]);
        EXPECT_EQ(posted[i].message, 0x50u);
        EXPECT_EQ(posted[i].wParam, 0u);
        // The request carries the layout handle itself in lParam; toSecond with "ru" makes that
        // the Russian one of the two installed.
        EXPECT_EQ(posted[i].lParam, static_cast<std::intptr_t>(hklRussian));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SwitchLayout,
                         ::testing::Values(SwitchCase{"FocusedControlThenWindow", true, 0x200, {0x200, 0x100}},
                                           SwitchCase{"NoFocusMeansWindowOnly", true, 0, {0x100}},
                                           SwitchCase{"FocusIsTheWindowItself", true, 0x100, {0x100}},
                                           SwitchCase{"FailedThreadInfoMeansWindowOnly", false, 0x200, {0x100}}),
                         [](const auto& p) { return std::string(p.param.name); });

// English is asked for while only Russian and German are installed. The window and its focus are
// set up as for a successful switch, so the missing layout alone explains why nothing is posted.
TEST_F(Keystrokes, SwitchLayoutPostsNothingWhenNoLayoutFits) {
    fake::System& s = sys();
    s.installedLayouts = {hklRussian, hklGerman};
    s.windowThreads[0x100] = 7;
    s.threadFocus[7] = 0x200;
    switchLayout(0x100, false, "ru");
    EXPECT_TRUE(s.postedMessages.empty());
}

// An empty list must not reach the system as a call with zero records.
TEST_F(Keystrokes, SendWithNoRecordsMakesNoCall) {
    send({});
    EXPECT_TRUE(sys().sendCalls.empty());
}

}  // namespace
}  // namespace klv
