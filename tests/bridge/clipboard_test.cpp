/*
 * Checks clipText, setClip, saveClipboard and restoreClipboard against the fake system, with no
 * real clipboard involved. A test puts contents or failures into the fake, calls the functions,
 * then compares the result with the calls and blocks the fake recorded. The shared fixture resets
 * the fake first and afterwards checks that the clipboard was closed and no block left locked, so
 * the failure paths are held to the same rules as the successful ones. The first part covers
 * reading and writing text, the last part saving a whole clipboard and putting it back.
 */
#include "bridge/clipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_bridge/fake_system.h"

namespace klv {
namespace {

using fake::sys;

// Every test ends with the clipboard closed exactly as often as it was opened,
// and with no block left locked when it was closed.
class Clipboard : public ::testing::Test {
protected:
    // The program names its own window as the clipboard's owner at start-up:
    // opened without one, Windows refuses the data put on it.
    void SetUp() override {
        // The reset comes first: done after naming the owner, it could wipe that out along with
        // the last test's state.
        fake::reset();
        os::setClipboardOwner(fake::programWindow);
    }
    void TearDown() override {
        const fake::System& s = sys();
        EXPECT_FALSE(s.clipboardOpen) << "the clipboard was left open";
        EXPECT_FALSE(s.lockedWhileClosing) << "a block was still locked when the clipboard closed";
        EXPECT_FALSE(s.usedWhileClosed) << "the clipboard was used without being open";
        EXPECT_TRUE(s.sleeps.empty()) << "a plain sleep leaves the hooks of the thread unanswered";
        for (const auto& [handle, block] : s.blocks) EXPECT_EQ(block.locks, 0) << "block " << handle;
    }
};

struct ReadCase {
    const char* name;
    std::u16string units;
    std::size_t reportedBytes;  // SIZE_MAX: the units' size
    std::string text;
};
// GoogleTest finds this overload by the argument's namespace and prints the case's name in a
// failure message instead of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// Deriving from the fixture as well as the parameter interface gives each case the same set-up and
// closing checks as the plain tests.
class ClipTextReads : public Clipboard, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ClipTextReads, TheUnitsUpToTheFirstNulWithinTheBlock) {
    const ReadCase& c = GetParam();
    const os::Handle block = fake::putClipboardUnits(c.units);
    // Only the reported size changes; the bytes stay. With u"abcdef" the block holds 12 bytes but
    // reports 6, so a read that goes past the third unit returns more than "abc" and fails the
    // test.
    if (c.reportedBytes != SIZE_MAX) sys().blocks.at(block).reportedSize = c.reportedBytes;
    EXPECT_EQ(clipText(), c.text);
}

// The lengths are given by hand because a string built from a bare pointer stops at the first NUL:
// 7 is six letters and the NUL. The literals around the lone surrogate are split so that the b
// after it is not taken as another hex digit. A reported size of 7 bytes holds three whole units
// and one byte over, hence "abc".
INSTANTIATE_TEST_SUITE_P(
    Texts, ClipTextReads,
    ::testing::Values(ReadCase{"PlainText", std::u16string(u"привет\0", 7), SIZE_MAX, "привет"},
                      ReadCase{"EmptyTextIsALoneNul", std::u16string(u"\0", 1), SIZE_MAX, ""},
                      ReadCase{"SurrogatePairIsOneCharacter", std::u16string(u"a\xD83D\xDE00\0", 4), SIZE_MAX,
                               "a\xF0\x9F\x98\x80"},
                      ReadCase{"LoneHighSurrogateIsReplaced",
                               std::u16string(u"a\xD83D"
                                              "b\0",
                                              4),
                               SIZE_MAX,
                               "a\xEF\xBF\xBD"
                               "b"},
                      ReadCase{"LoneLowSurrogateIsReplaced", std::u16string(u"\xDE00\0", 2), SIZE_MAX, "\xEF\xBF\xBD"},
                      ReadCase{"TextAfterAnEmbeddedNulIsNotRead", std::u16string(u"ab\0cd\0", 6), SIZE_MAX, "ab"},
                      ReadCase{"MissingNulEndsAtTheBlockSize", u"abc", SIZE_MAX, "abc"},
                      ReadCase{"NeverReadsPastTheReportedSize", u"abcdef", 6, "abc"},
                      ReadCase{"AnOddTrailingByteIsNoUnit", u"abcdef", 7, "abc"},
                      ReadCase{"ZeroSizedBlockIsEmptyText", u"abc", 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Nothing was put on the clipboard, so it opens but has no text to give. That must be told apart
// from empty text, which the cases above read as "". The one close shows that the early return
// does not leave the clipboard open.
TEST_F(Clipboard, ClipTextWithoutUnicodeTextFails) {
    EXPECT_EQ(clipText(), std::nullopt);
    EXPECT_EQ(sys().closeCalls, 1);
}

TEST_F(Clipboard, ClipTextFailsWhenTheBlockCannotBeLocked) {
    fake::putClipboardUnits(std::u16string(u"abc\0", 4));
    sys().globalLockFails = true;
    EXPECT_EQ(clipText(), std::nullopt);
    EXPECT_EQ(sys().closeCalls, 1);
}

// failures is how many opens the fake refuses first; opens and waits are the counts expected from
// clipText in answer.
struct OpenRetryCase {
    const char* name;
    int failures;
    int opens;
    std::size_t waits;
    bool ok;
};
void PrintTo(const OpenRetryCase& c, std::ostream* out) {
    *out << c.name;
}

class ClipTextRetries : public Clipboard, public ::testing::WithParamInterface<OpenRetryCase> {};

TEST_P(ClipTextRetries, OpenTenTimesWaitingTwentyMillisecondsAfterEachFailure) {
    const OpenRetryCase c = GetParam();
    fake::putClipboardUnits(std::u16string(u"x\0", 2));
    sys().openFailures = c.failures;
    EXPECT_EQ(clipText(), c.ok ? std::optional<std::string>("x") : std::nullopt);
    EXPECT_EQ(sys().openCalls, c.opens);
    // The parentheses build a vector of c.waits entries, each 20. The wait also follows the last
    // failure: ten refusals give ten waits, not nine.
    EXPECT_EQ(sys().waits, std::vector<std::uint32_t>(c.waits, 20));
    // A clipboard that never opened must not be closed, so the failing cases expect no close at
    // all.
    EXPECT_EQ(sys().closeCalls, c.ok ? 1 : 0);
}

// Nine and ten failures sit on either side of the limit: after nine the tenth try succeeds, after
// ten there is no eleventh. Fifty failures must look the same as ten.
INSTANTIATE_TEST_SUITE_P(Failures, ClipTextRetries,
                         ::testing::Values(OpenRetryCase{"OpenAtOnce", 0, 1, 0, true},
                                           OpenRetryCase{"BusyForThreeTries", 3, 4, 3, true},
                                           OpenRetryCase{"BusyForNineTries", 9, 10, 9, true},
                                           OpenRetryCase{"BusyForTenTriesFails", 10, 10, 10, false},
                                           OpenRetryCase{"NeverMoreThanTenTries", 50, 10, 10, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct WriteCase {
    const char* name;
    std::string text;
    std::u16string units;  // what the block holds, the NUL included
};
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class SetClipWrites : public Clipboard, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SetClipWrites, ANulTerminatedUtf16BlockThatTheSystemKeeps) {
    const WriteCase& c = GetParam();
    // The old text gives the write something to replace; its handle is kept to show that the new
    // text arrives in a block of its own.
    const os::Handle previous = fake::putClipboardUnits(std::u16string(u"old\0", 4));
    setClip(c.text);
    const fake::System& s = sys();
    EXPECT_EQ(s.emptyCalls, 1);
    EXPECT_EQ(s.lastAllocFlags, 0x42u);
    const os::Handle block = fake::clipboardTextBlock();
    ASSERT_NE(block, 0u);
    EXPECT_NE(block, previous);
    EXPECT_EQ(fake::clipboardUnits(), c.units);
    // Two bytes per unit, the NUL counted: "привет" takes 7 units, so 14 bytes.
    EXPECT_EQ(os::globalSize(block), c.units.size() * 2);
    // Once the clipboard has accepted the block it belongs to the system, and freeing it would
    // pull the text from under the clipboard.
    EXPECT_TRUE(s.freed.empty()) << "a block handed to the system was freed";
    EXPECT_EQ(s.closeCalls, 1);
}

// A character above U+FFFF takes two units: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
// give 0xD83D and lower ten 0xDE00. With the "!" and the NUL that makes 4 units.
INSTANTIATE_TEST_SUITE_P(Texts, SetClipWrites,
                         ::testing::Values(WriteCase{"EmptyTextIsOneNulUnit", "", std::u16string(u"\0", 1)},
                                           WriteCase{"Cyrillic", "привет", std::u16string(u"привет\0", 7)},
                                           WriteCase{"AboveTheBmpAsSurrogatePairs", "\xF0\x9F\x98\x80!",
                                                     std::u16string(u"\xD83D\xDE00!\0", 4)}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Clipboard, TextOutsideTheBmpSurvivesSetClipThenClipText) {
    const std::string text = "a\xF0\x9F\x98\x80 \xF0\x90\x8D\x88 привет";
    setClip(text);
    EXPECT_EQ(clipText(), text);
}

// Unlike clipText, setClip does not wait and try again, so a single refusal is enough to make it
// give up. It must do so before emptying, or the user's old text would be lost with nothing put in
// its place.
TEST_F(Clipboard, SetClipTriesToOpenOnceAndChangesNothingWhenItCannot) {
    const os::Handle previous = fake::putClipboardUnits(std::u16string(u"old\0", 4));
    sys().openFailures = 1;
    setClip("new");
    const fake::System& s = sys();
    EXPECT_EQ(s.openCalls, 1);
    EXPECT_TRUE(s.waits.empty());
    EXPECT_EQ(s.emptyCalls, 0);
    EXPECT_EQ(fake::clipboardTextBlock(), previous);
    EXPECT_EQ(s.closeCalls, 0);
}

struct WriteFailureCase {
    const char* name;
    bool allocFails, lockFails, setDataFails;
};
void PrintTo(const WriteFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class SetClipFailure : public Clipboard, public ::testing::WithParamInterface<WriteFailureCase> {};

// Each case breaks one step: allocating, locking or handing over. The clipboard has been emptied
// whichever step fails, so the old text is gone and no new text replaces it.
TEST_P(SetClipFailure, FreesItsBlockAndLeavesTheClipboardEmptyAndClosed) {
    const WriteFailureCase& c = GetParam();
    fake::putClipboardUnits(std::u16string(u"old\0", 4));
    fake::System& s = sys();
    s.globalAllocFails = c.allocFails;
    s.globalLockFails = c.lockFails;
    s.setClipboardDataFails = c.setDataFails;
    setClip("new");
    EXPECT_EQ(s.emptyCalls, 1);
    EXPECT_EQ(fake::clipboardTextBlock(), 0u);
    EXPECT_EQ(fake::leakedBlocks(), 0u) << "an allocated block was leaked";
    // A failed allocation leaves nothing to free. After a failed lock or a refused hand-over the
    // block is still the program's, so it is freed exactly once.
    EXPECT_EQ(s.freed.size(), c.allocFails ? 0u : 1u);
    // The hand-over is reached only when allocating and locking succeeded, so only the case where
    // it is itself refused counts a call.
    EXPECT_EQ(s.setDataCalls, c.setDataFails ? 1 : 0);
    EXPECT_EQ(s.closeCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetClipFailure,
                         ::testing::Values(WriteFailureCase{"AllocationFails", true, false, false},
                                           WriteFailureCase{"LockFails", false, true, false},
                                           WriteFailureCase{"SystemRefusesTheBlock", false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the whole clipboard, saved and put back ----

using Item = fake::ClipboardItem;
using Kind = fake::ClipboardItem::Kind;

// The three items differ in kind: a registered format, a bitmap held by handle and plain text. The
// save has to come before setClip, which replaces them all.
TEST_F(Clipboard, SaveAndRestorePutEveryFormatBackInItsOrderMarkedForNoHistory) {
    const std::uint32_t html = fake::registeredFormat(u"HTML Format");
    const std::vector<Item> before = {{html, {'<', 'b', '>'}},
                                      {os::cfBitmap, std::vector<std::uint8_t>(32, 9), Kind::handle},
                                      {os::cfUnicodeText, {'h', 0, 'i', 0, 0, 0}}};
    fake::putClipboard(before);
    std::optional<SavedClipboard> saved = saveClipboard();
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->lost.empty());
    setClip("the copied selection");
    EXPECT_TRUE(restoreClipboard(*saved));

    const std::vector<Item> after = fake::clipboardContents();
    // Three restored items and three marks after them. The marks go last, so the first three can
    // be compared with the original list in order and content.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(std::vector<Item>(after.begin(), after.begin() + 3), before);
    EXPECT_EQ(after[3].format, fake::registeredFormat(std::u16string(excludeFromMonitorsFormat)));
    EXPECT_EQ(after[4], (Item{fake::registeredFormat(std::u16string(historyFormat)), {0, 0, 0, 0}}));
    EXPECT_EQ(after[5], (Item{fake::registeredFormat(std::u16string(cloudFormat)), {0, 0, 0, 0}}));
    EXPECT_EQ(sys().clipboardOwner, fake::programWindow);
    // Releases whatever the saved copy still owns, so that the counts below show only real leaks.
    saved.reset();
    EXPECT_EQ(fake::leakedBlocks(), 0u);
    EXPECT_EQ(fake::leakedObjects(), 0u);
}

TEST_F(Clipboard, MarksTheUserAlreadyHadAreKeptAsTheyWereNotAddedTwice) {
    const std::uint32_t history = fake::registeredFormat(std::u16string(historyFormat));
    const std::vector<Item> before = {{os::cfUnicodeText, {'p', 0, 0, 0}}, {history, {0, 0, 0, 0}}};
    fake::putClipboard(before);
    std::optional<SavedClipboard> saved = saveClipboard();
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(restoreClipboard(*saved));
    const std::vector<Item> after = fake::clipboardContents();
    // Two items from before and the two marks that were missing; a second history mark would make
    // it five.
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(std::vector<Item>(after.begin(), after.begin() + 2), before);
    EXPECT_NE(after[2].format, history);
    EXPECT_NE(after[3].format, history);
}

// A saved empty clipboard is a value with nothing in it, unlike the null of a failed save.
// Restoring it still has to remove the text set in between.
TEST_F(Clipboard, AnEmptyClipboardIsPutBackEmptyWithoutMarks) {
    std::optional<SavedClipboard> saved = saveClipboard();
    ASSERT_TRUE(saved.has_value());
    setClip("the copied selection");
    EXPECT_TRUE(restoreClipboard(*saved));
    EXPECT_TRUE(fake::clipboardContents().empty());
}

TEST_F(Clipboard, CopiesTheClipboardRefusesAreFreed) {
    fake::putClipboard({{os::cfUnicodeText, {'a', 0, 0, 0}}, {os::cfBitmap, {1, 2, 3}, Kind::handle}});
    std::optional<SavedClipboard> saved = saveClipboard();
    ASSERT_TRUE(saved.has_value());
    // Set only after the save, so the copies exist before the clipboard starts refusing them. One
    // item is bytes and the other a handle, which gives both leak counts something to check.
    sys().setClipboardDataFails = true;
    // The answer is true although each format was refused: it does not promise that the contents
    // came back.
    EXPECT_TRUE(restoreClipboard(*saved));
    saved.reset();
    EXPECT_EQ(fake::leakedBlocks(), 0u);
    EXPECT_EQ(fake::leakedObjects(), 0u);
}

TEST_F(Clipboard, SavingWaitsForABusyClipboardAsReadingDoesAndKeepsItsCopiesWhenRestoringCannotOpen) {
    fake::putClipboard({{os::cfUnicodeText, {'a', 0, 0, 0}}});
    // Ten refusals use up the ten tries of one save, so the save after it finds the clipboard
    // free.
    sys().openFailures = 10;
    EXPECT_FALSE(saveClipboard().has_value());
    EXPECT_EQ(sys().waits, std::vector<std::uint32_t>(10, 20));

    std::optional<SavedClipboard> saved = saveClipboard();
    ASSERT_TRUE(saved.has_value());
    setClip("x");
    sys().openFailures = 10;
    EXPECT_FALSE(restoreClipboard(*saved));
    EXPECT_EQ(fake::clipboardUnits(), std::u16string(u"x\0", 2));
    // The same saved value is used again: a restore that could not open must leave both its copies
    // and the clipboard's "x" untouched, or this second try would have nothing to put back.
    EXPECT_TRUE(restoreClipboard(*saved));
    EXPECT_EQ(fake::clipboardUnits(), std::u16string(u"a\0", 2));
}

}  // namespace
}  // namespace klv
