#include "bridge/clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge_primitives_fake.h"

namespace klv {
namespace {

using testing::primitivesFake;

// Every test ends with the clipboard closed exactly as often as it was opened,
// and with no block left locked when it was closed.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { testing::resetPrimitivesFake(); }
    void TearDown() override {
        const auto& fake = primitivesFake();
        EXPECT_FALSE(fake.clipboardOpen) << "the clipboard was left open";
        EXPECT_FALSE(fake.lockedWhileClosing) << "a block was still locked when the clipboard closed";
        EXPECT_FALSE(fake.usedWhileClosed) << "the clipboard was used without being open";
        EXPECT_TRUE(fake.sleeps.empty()) << "a plain sleep leaves the hooks of the thread unanswered";
        for (const auto& [handle, block] : fake.blocks) EXPECT_EQ(block.locks, 0) << "block " << handle;
    }
};

struct ReadCase {
    const char* name;
    std::u16string units;
    std::size_t reportedBytes;  // SIZE_MAX: the units' size
    std::string text;
};
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ClipTextReads : public Clipboard, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ClipTextReads, TheUnitsUpToTheFirstNulWithinTheBlock) {
    const ReadCase& c = GetParam();
    testing::putClipboardUnits(c.units, c.reportedBytes);
    const ClipboardText got = clipText();
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.text, c.text);
}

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

TEST_F(Clipboard, ClipTextWithoutUnicodeTextFails) {
    const ClipboardText got = clipText();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.text, "");
    EXPECT_EQ(primitivesFake().closeCalls, 1);
}

TEST_F(Clipboard, ClipTextFailsWhenTheBlockCannotBeLocked) {
    testing::putClipboardUnits(std::u16string(u"abc\0", 4));
    primitivesFake().lockFails = true;
    const ClipboardText got = clipText();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.text, "");
    EXPECT_EQ(primitivesFake().closeCalls, 1);
}

struct OpenRetryCase {
    int failures;
    int opens;
    std::size_t waits;
    bool ok;
};

class ClipTextRetries : public Clipboard, public ::testing::WithParamInterface<OpenRetryCase> {};

TEST_P(ClipTextRetries, OpenTenTimesWaitingTwentyMillisecondsAfterEachFailure) {
    const OpenRetryCase c = GetParam();
    testing::putClipboardUnits(std::u16string(u"x\0", 2));
    primitivesFake().openFailuresLeft = c.failures;
    const ClipboardText got = clipText();
    EXPECT_EQ(got.ok, c.ok);
    EXPECT_EQ(got.text, c.ok ? "x" : "");
    EXPECT_EQ(primitivesFake().openCalls, c.opens);
    EXPECT_EQ(primitivesFake().waits, std::vector<std::uint32_t>(c.waits, 20));
    EXPECT_EQ(primitivesFake().closeCalls, c.ok ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, ClipTextRetries,
                         ::testing::Values(OpenRetryCase{0, 1, 0, true}, OpenRetryCase{3, 4, 3, true},
                                           OpenRetryCase{9, 10, 9, true}, OpenRetryCase{10, 10, 10, false},
                                           OpenRetryCase{50, 10, 10, false}));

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
    const os::Handle previous = testing::putClipboardUnits(std::u16string(u"old\0", 4));
    setClip(c.text);
    auto& fake = primitivesFake();
    EXPECT_EQ(fake.emptyCalls, 1);
    EXPECT_EQ(fake.lastAllocFlags, 0x42u);
    ASSERT_NE(fake.clipboardData, 0u);
    EXPECT_NE(fake.clipboardData, previous);
    EXPECT_EQ(testing::blockUnits(fake.clipboardData), c.units);
    EXPECT_EQ(fake.blocks.at(fake.clipboardData).reportedSize, c.units.size() * 2);
    EXPECT_TRUE(fake.freed.empty()) << "a block handed to the system was freed";
    EXPECT_EQ(fake.closeCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, SetClipWrites,
                         ::testing::Values(WriteCase{"EmptyTextIsOneNulUnit", "", std::u16string(u"\0", 1)},
                                           WriteCase{"Cyrillic", "привет", std::u16string(u"привет\0", 7)},
                                           WriteCase{"AboveTheBmpAsSurrogatePairs", "\xF0\x9F\x98\x80!",
                                                     std::u16string(u"\xD83D\xDE00!\0", 4)}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Clipboard, TextOutsideTheBmpSurvivesSetClipThenClipText) {
    const std::string text = "a\xF0\x9F\x98\x80 \xF0\x90\x8D\x88 привет";
    setClip(text);
    const ClipboardText got = clipText();
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.text, text);
}

TEST_F(Clipboard, SetClipTriesToOpenOnceAndChangesNothingWhenItCannot) {
    const os::Handle previous = testing::putClipboardUnits(std::u16string(u"old\0", 4));
    primitivesFake().openFailuresLeft = 1;
    setClip("new");
    auto& fake = primitivesFake();
    EXPECT_EQ(fake.openCalls, 1);
    EXPECT_TRUE(fake.waits.empty());
    EXPECT_EQ(fake.emptyCalls, 0);
    EXPECT_EQ(fake.clipboardData, previous);
    EXPECT_EQ(fake.closeCalls, 0);
}

struct WriteFailureCase {
    const char* name;
    bool allocFails, lockFails, setDataFails;
};
void PrintTo(const WriteFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class SetClipFailure : public Clipboard, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(SetClipFailure, FreesItsBlockAndLeavesTheClipboardEmptyAndClosed) {
    const WriteFailureCase& c = GetParam();
    testing::putClipboardUnits(std::u16string(u"old\0", 4));
    auto& fake = primitivesFake();
    fake.allocFails = c.allocFails;
    fake.lockFails = c.lockFails;
    fake.setDataFails = c.setDataFails;
    setClip("new");
    EXPECT_EQ(fake.emptyCalls, 1);
    EXPECT_EQ(fake.clipboardData, 0u);
    EXPECT_EQ(testing::programOwnedBlocks(), 0u) << "an allocated block was leaked";
    EXPECT_EQ(fake.freed.size(), c.allocFails ? 0u : 1u);
    EXPECT_EQ(fake.setDataCalls, c.setDataFails ? 1 : 0);
    EXPECT_EQ(fake.closeCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetClipFailure,
                         ::testing::Values(WriteFailureCase{"AllocationFails", true, false, false},
                                           WriteFailureCase{"LockFails", false, true, false},
                                           WriteFailureCase{"SystemRefusesTheBlock", false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace klv
