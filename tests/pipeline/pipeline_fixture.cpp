#include "pipeline_fixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bridge/keystrokes.h"
#include "persistence/settings.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/held_keys.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"

namespace klv::testing {

void PipelineTest::SetUpTestSuite() {
    loadLayoutsOnce();
}

void PipelineTest::TearDown() {
    // What every run must leave behind, once the program is back in its loop:
    // input sent only with the lock free and the program's own typing never
    // withheld by its hook (the user's held keys typed again may be held
    // again), every hook call answered in time, no wait with the lock held,
    // the clipboard closed and unlocked, and no system call at all under the
    // lock.
    fake::loopWaits();
    EXPECT_EQ(fake::sys().invariantsBroken, std::vector<std::string>{}) << "the held keys after some event";
    EXPECT_EQ(fake::sys().hookTimeouts, 0);
    EXPECT_FALSE(fake::sys().waitedWithLockHeld);
    EXPECT_EQ(fake::sys().callsUnderLock, std::vector<std::string>{}) << "system calls made while stateMu was held";
    for (const fake::SendCall& call : fake::sys().sendCalls) {
        EXPECT_FALSE(call.lockHeld) << describe(call.records);
        for (std::size_t i = 0; i < call.records.size(); ++i)
            if (call.records[i].Ki.ExtraInfo != pipeline.markers.replayMarker) {
                EXPECT_FALSE(call.withheld[i]) << describe(call.records);
            }
    }
    EXPECT_FALSE(fake::sys().clipboardOpen);
    EXPECT_EQ(fake::lockedBlocks(), 0);
}

namespace {

// ctest runs the tests of this binary as parallel processes: each process
// keeps its files in a directory of its own and removes it at exit.
struct ProcessDirectory {
    std::filesystem::path path;
    ProcessDirectory() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("klv_pipeline_tests_" + std::to_string(random()) + "_" + std::to_string(random()));
    }
    ~ProcessDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::filesystem::path testDirectory() {
    static const ProcessDirectory directory;
    return directory.path;
}

std::string exceptionsFileText() {
    std::ifstream in(testDirectory() / "isklyucheniya.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void resetPipeline() {
    resetPipelineState(testDirectory());
    // Every test watches the lock: a call of the system under it is a hook
    // procedure that could run, and deadlock, inside the holder.
    fake::watchCallsUnderLock = true;
}

std::vector<Key> keysOfWord(std::string_view letters) {
    std::vector<Key> keys;
    for (char c : letters) {
        const bool upper = c >= 'A' && c <= 'Z';
        keys.push_back({static_cast<std::uint16_t>(upper ? c : c - 'a' + 'A'), upper});
    }
    return keys;
}

void fillQueue() {
    job waiting;
    waiting.kind = jobManual;
    while (pipeline.typing.jobQueue.tryPut(waiting)) {
    }
    ASSERT_EQ(pipeline.typing.jobQueue.size(), jobQueueCapacity);
}

void doubleShift(std::int64_t gapMillis) {
    fake::tap(vkLShift);
    fake::advanceMillis(gapMillis);
    fake::tap(vkLShift);
}

void runUntilIdle() {
    for (int round = 0; round < 100; ++round) {
        runJobs(pipeline);
        // Back in the message loop: the program's typing comes back through the hook.
        fake::loopWaits();
        if (pipeline.typing.jobQueue.size() == 0 && pipeline.typing.heldKeys.empty() &&
            pipeline.typing.replayingKeys.empty() && pipeline.typing.ownEventsPending == 0)
            return;
    }
    ADD_FAILURE() << "the jobs never came to an end";
}

std::vector<os::input> ownSentRecords() {
    std::vector<os::input> own;
    for (const os::input& r : fake::allSentRecords())
        if (r.Ki.ExtraInfo != pipeline.markers.replayMarker) own.push_back(r);
    return own;
}

std::vector<std::uint32_t> postedProgramMessages() {
    return fake::sys().programMessages;
}

std::string describe(const std::vector<os::input>& records) {
    std::string text;
    for (const os::input& r : records) {
        if (!text.empty()) text += ' ';
        char buf[32];
        const bool up = (r.Ki.Flags & os::keyeventfKeyUp) != 0;
        if (r.Ki.Flags & os::keyeventfUnicode)
            std::snprintf(buf, sizeof buf, "U+%04X%s", static_cast<unsigned>(r.Ki.Scan), up ? "^" : "");
        else
            std::snprintf(buf, sizeof buf, "%u%s", static_cast<unsigned>(r.Ki.Vk), up ? "^" : "v");
        text += buf;
        if (r.Type != 1 || r.Ki.ExtraInfo != pipeline.markers.injectMarker || r.Ki.Time != 0 ||
            (r.Ki.Flags & os::keyeventfUnicode ? r.Ki.Vk : r.Ki.Scan) != 0)
            text += "(malformed)";
    }
    return text;
}

std::string tapsText(std::uint16_t vk, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (!text.empty()) text += ' ';
        text += std::to_string(vk) + "v " + std::to_string(vk) + "^";
    }
    return text;
}

std::string unicodeText(std::u16string_view units) {
    std::vector<os::input> records;
    for (char16_t u : units) {
        os::input down;
        down.Ki.Scan = u;
        down.Ki.Flags = os::keyeventfUnicode;
        down.Ki.ExtraInfo = pipeline.markers.injectMarker;
        os::input up = down;
        up.Ki.Flags |= os::keyeventfKeyUp;
        records.push_back(down);
        records.push_back(up);
    }
    return describe(records);
}

std::string join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

}  // namespace klv::testing
