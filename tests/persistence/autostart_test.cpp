/*
 * Checks the functions that tell whether the program starts with Windows and that switch this on
 * or off, against a fake registry held in memory. A test puts keys, values and failure codes into
 * the fake, calls autostartOn or setAutostart, then reads back what the fake recorded: opens with
 * their access, writes, deletes and handles still open. The fake is shared global state, so the
 * fixture resets it before each test, and the tests that loop over cases reset it again for every
 * case. The conversion from UTF-8 to UTF-16 is checked separately, without the fixture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_bridge/fake_registry.h"
#include "persistence/autostart.h"
#include "persistence/settings.h"

namespace klv {
namespace {

const std::u16string runKey(runKeyPath);
const std::u16string valueName(autostartValueName);

TEST(U16, GivesANulTerminatedCopyOrNothingForTextWithANul) {
    struct Case {
        std::string text;
        std::optional<std::u16string> units;
    };
    // Lengths count UTF-16 units with the closing NUL: "abc" gives 3 + 1 = 4, the surrogate pair 2
    // + 1 = 3. A broken byte becomes U+FFFD and the text goes on, but a NUL inside the text gives
    // no result, since a reader stopping at the first NUL would see a shortened string.
    const Case cases[] = {
        {"", std::u16string(1, u'\0')},
        {"abc", std::u16string(u"abc", 4)},
        {"D:\\Инструменты", std::u16string(u"D:\\Инструменты", 15)},
        {"\xF0\x9F\x98\x80", std::u16string(u"\xD83D\xDE00", 3)},  // a surrogate pair
        {"a\xFFz", std::u16string(u"a\xFFFDz", 4)},
        {std::string("a\0b", 3), std::nullopt},
        {std::string("\0", 1), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(u16(c.text), c.units) << testing::PrintToString(c.text);
}

class Autostart : public ::testing::Test {
protected:
    // The Run key starts out present but empty, so a test that needs it missing has to reset the
    // registry itself.
    void SetUp() override {
        fake::resetRegistry();
        fake::registry().keys[runKey] = {};
    }
    void TearDown() override {
        // Every key the program opened is closed again, on every path.
        EXPECT_EQ(fake::registry().stillOpen(), 0);
        EXPECT_EQ(fake::registry().badCalls, 0);
    }
    static fake::FakeRegistry& reg() { return fake::registry(); }
    static bool valueExists() { return reg().keys[runKey].contains(valueName); }

    std::string exePath = "D:\\Tools\\x.exe";
};

TEST_F(Autostart, WritesTheQuotedPathAsUtf16WithItsNul) {
    struct Case {
        const char* exe;
        std::u16string data;  // without the NUL
        std::uint32_t size;
    };
    // The size is in bytes and covers both quotes and the NUL: the first path has 14 units, so (14
    // + 2 + 1) * 2 = 34. An empty path still gives the two quotes and the NUL, 3 * 2 = 6.
    const Case cases[] = {
        {"D:\\Tools\\x.exe", u"\"D:\\Tools\\x.exe\"", 34},
        {"D:\\Инструменты\\x.exe", u"\"D:\\Инструменты\\x.exe\"", 46},  // code units, not UTF-8 bytes
        {"C:\\\xF0\x9F\x98\x80\\x.exe", u"\"C:\\\xD83D\xDE00\\x.exe\"", 28},
        {"", u"\"\"", 6},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test. Without a reset here the writes of earlier cases
        // would pile up and the check for exactly one would fail.
        fake::resetRegistry();
        reg().keys[runKey] = {};
        exePath = c.exe;
        EXPECT_TRUE(setAutostart(true, exePath)) << c.exe;
        ASSERT_EQ(reg().writes.size(), 1u) << c.exe;
        const fake::RegistryWrite& write = reg().writes[0];
        EXPECT_EQ(write.name, valueName) << c.exe;
        EXPECT_EQ(write.size, c.size) << c.exe;
        EXPECT_EQ(write.bytes, fake::regSzBytes(c.data)) << c.exe;
        EXPECT_EQ(reg().openAccess, std::vector<std::uint32_t>{os::keyWrite}) << c.exe;
        EXPECT_EQ(reg().keys[runKey][valueName].type, fake::regSz) << c.exe;
        EXPECT_EQ(reg().stillOpen(), 0) << c.exe;
    }
}

TEST_F(Autostart, IsOnExactlyWhileTheValueExistsWhateverItHolds) {
    EXPECT_FALSE(autostartOn());
    // A different type and a path to another program still count as on: only the presence of the
    // name matters.
    reg().keys[runKey][valueName] = fake::RegistryValue{fake::regExpandSz, fake::regSzBytes(u"%TEMP%\\old.exe")};
    EXPECT_TRUE(autostartOn());
    reg().keys[runKey][u"Other Program"] = {};
    reg().keys[runKey].erase(valueName);
    EXPECT_FALSE(autostartOn());
    // Only ever read, never written.
    EXPECT_EQ(reg().openAccess, (std::vector<std::uint32_t>{os::keyRead, os::keyRead, os::keyRead}));
    EXPECT_TRUE(reg().writes.empty());
    EXPECT_TRUE(reg().deletes.empty());
}

TEST_F(Autostart, TurningOffAMissingValueSucceeds) {
    // Nothing is read first: the delete is simply tried, and finding no value counts as success
    // because the wanted state is already there.
    EXPECT_TRUE(setAutostart(false, exePath));
    EXPECT_EQ(reg().deletes, std::vector<std::u16string>{valueName});
    EXPECT_EQ(reg().openAccess, std::vector<std::uint32_t>{os::keyWrite});
}

TEST_F(Autostart, EachPressFlipsWhatTheRegistryHolds) {
    // Someone else's value under the same name: shown as on, removed by a press.
    reg().keys[runKey][valueName] = fake::RegistryValue{fake::regExpandSz, fake::regSzBytes(u"E:\\elsewhere.exe")};
    EXPECT_TRUE(setAutostart(!autostartOn(), exePath));
    EXPECT_FALSE(valueExists());
    EXPECT_TRUE(setAutostart(!autostartOn(), exePath));
    ASSERT_TRUE(valueExists());
    EXPECT_EQ(reg().keys[runKey][valueName].bytes, fake::regSzBytes(u"\"D:\\Tools\\x.exe\""));
    EXPECT_EQ(reg().keys[runKey][valueName].type, fake::regSz);
    EXPECT_TRUE(autostartOn());
}

TEST_F(Autostart, ReportsEveryFailureAsFalseAndClosesWhatItOpened) {
    struct Case {
        const char* what;
        bool runKeyExists;
        long readOpen, writeOpen, set, del;
        bool valueBefore;
        bool on, setOn, setOff;  // autostartOn(), setAutostart(true), setAutostart(false)
    };
    // Read and write access fail separately. With reading denied, autostartOn answers false
    // although the value exists, while both switches still work because they open the key for
    // writing only. A failing write spoils only switching on, a failing delete only switching off.
    const Case cases[] = {
        {"all well", true, 0, 0, 0, 0, true, true, true, true},
        {"no Run key", false, 0, 0, 0, 0, false, false, false, false},
        {"read access denied", true, fake::errorAccessDenied, 0, 0, 0, true, false, true, true},
        {"write access denied", true, 0, fake::errorAccessDenied, 0, 0, true, true, false, false},
        {"write fails", true, 0, 0, fake::errorAccessDenied, 0, true, true, false, true},
        {"delete fails", true, 0, 0, 0, fake::errorAccessDenied, true, true, true, false},
        {"delete finds nothing", true, 0, 0, 0, os::errorFileNotFound, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Run before each of the three calls, because setAutostart changes the registry and the
        // next call must start from the state its case describes.
        auto prepare = [&] {
            fake::resetRegistry();
            if (c.runKeyExists) reg().keys[runKey] = {};
            // Storing the value also needs the key, so without the second condition the "no Run
            // key" case could end up with one.
            if (c.valueBefore && c.runKeyExists) reg().keys[runKey][valueName] = {};
            reg().openFailure[os::keyRead] = c.readOpen;
            reg().openFailure[os::keyWrite] = c.writeOpen;
            reg().setFailure = c.set;
            reg().deleteFailure = c.del;
        };
        prepare();
        EXPECT_EQ(autostartOn(), c.on) << c.what;
        prepare();
        EXPECT_EQ(setAutostart(true, exePath), c.setOn) << c.what;
        EXPECT_EQ(reg().stillOpen(), 0) << c.what;
        prepare();
        EXPECT_EQ(setAutostart(false, exePath), c.setOff) << c.what;
        EXPECT_EQ(reg().stillOpen(), 0) << c.what;
        // The key is only ever opened, never created.
        EXPECT_EQ(reg().keys.contains(runKey), c.runKeyExists) << c.what;
    }
}

}  // namespace
}  // namespace klv
