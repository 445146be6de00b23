// The pipeline on the fake desktop: real word lists, fresh state for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "fake_bridge/fake_system.h"
#include "lang/keyboard_layout.h"
#include "pipeline/pipeline_state.h"

namespace klv {
// Readable failure messages for keys: "G" or "G+shift".
inline void PrintTo(const Key& key, std::ostream* os) {
    *os << static_cast<char>(key.VK >= 'A' && key.VK <= 'Z' ? key.VK : '?') << '(' << key.VK << ')'
        << (key.Upper ? "+shift" : "");
}
}  // namespace klv

namespace klv::testing {

inline constexpr std::uint16_t vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18,
                               vkPause = 19, vkCapital = 20, vkSpace = 32, vkLWin = 91, vkLShift = 160, vkRShift = 161,
                               vkLControl = 162, vkLMenu = 164, vkRMenu = 165;

// Every piece of process-wide state of the pipeline and the settings back to
// its start value; the fake desktop reset with the hooks installed.
void resetPipeline();

// Where the tests' executable "lives": the exceptions file is written beside it.
std::filesystem::path testDirectory();
std::string exceptionsFileText();

std::vector<Key> keysOfWord(std::string_view letters);  // lower-case ASCII letters, Upper for capitals
// Eight jobs waiting: the queue is full.
void fillQueue();
// Two lone Shift taps, the second released gapMillis after the first.
void doubleShift(std::int64_t gapMillis = 100);
// Runs the queued jobs, and the jobs of keys typed meanwhile, until nothing is
// queued, in flight or held back.
void runUntilIdle();
// The records of the program's own typing, without the user's held keys typed again.
std::vector<os::input> ownSentRecords();
// The messages the program posted to its own window so far, in order.
std::vector<std::uint32_t> postedProgramMessages();

// Records as compact text: "8v 8^" for a key tap, "U+043F U+043F^" for a Unicode unit.
std::string describe(const std::vector<os::input>& records);
std::string tapsText(std::uint16_t vk, int n);
std::string unicodeText(std::u16string_view units);
std::string join(std::initializer_list<std::string> parts);

class PipelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override { resetPipeline(); }
    void TearDown() override;
};

}  // namespace klv::testing
