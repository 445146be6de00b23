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
#include "lang/word_boundary.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/pipeline_state.h"

namespace klv {
// Readable failure messages for keys: "G" or "G+shift".
inline void PrintTo(const Key& key, std::ostream* os) {
    *os << static_cast<char>(key.VK >= 'A' && key.VK <= 'Z' ? key.VK : '?') << '(' << key.VK << ')'
        << (key.Upper ? "+shift" : "");
}
inline void PrintTo(SwitchTarget s, std::ostream* os) {
    *os << "SwitchTarget " << static_cast<int>(s);
}
inline void PrintTo(JobKind k, std::ostream* os) {
    *os << "JobKind " << static_cast<int>(k);
}
}  // namespace klv

namespace klv::testing {

using os::vkA, os::vkBack, os::vkCapital, os::vkControl, os::vkEscape, os::vkLControl, os::vkLMenu, os::vkLShift,
    os::vkLWin, os::vkLeft, os::vkMenu, os::vkOem1, os::vkOem2, os::vkOem3, os::vkOem5, os::vkOem7, os::vkOemComma,
    os::vkOemMinus, os::vkOemPlus, os::vkDelete, os::vkF5, os::vkNumpad5, os::vkCancel, os::vkPause, os::vkRMenu,
    os::vkRShift, os::vkReturn, os::vkShift, os::vkSpace, os::vkTab, os::vkZ;
inline constexpr SwitchTarget noSwitch = SwitchTarget::none, toSecond = SwitchTarget::toSecond,
                              toEnglish = SwitchTarget::toEnglish;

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
