/*
 * Checks the words the program has been told to leave alone: how they are sorted, stored in the
 * exceptions file and used when a word boundary is typed. Learning or forgetting a word changes
 * both the list in memory and the file, and the typing that follows shows which of them decides.
 */
#include "pipeline/learned_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

class LearnedWords : public PipelineTest {};

// By character code ё, є, і, ї and ґ all come after я, so a plain sort would put them last.
TEST(AlphabeticalOrder, PutsTheLettersAfterYaBesideTheirNeighbours) {
    std::vector<std::string> words = {"яблоко", "ёж",   "ель",  "жук",   "їжак", "іграшка", "ива", "єнот",
                                      "ґанок",  "гора", "word", "apple", "add",  "ad",      "дом"};
    std::sort(words.begin(), words.end(), alphabeticallyBefore);
    EXPECT_EQ(words, (std::vector<std::string>{"ad", "add", "apple", "word", "гора", "ґанок", "дом", "ель", "ёж",
                                               "єнот", "жук", "ива", "іграшка", "їжак", "яблоко"}));
}

TEST_F(LearnedWords, AnAddedWordIsLeftAloneAndListedInOrder) {
    learnWord(pipeline, "Ghbdtn");
    learnWord(pipeline, "abc");
    EXPECT_EQ(learnedWords(pipeline), (std::vector<std::string>{"abc", "ghbdtn"}));
    // The file keeps the spelling and the order of adding, while the list is in small letters and
    // sorted.
    EXPECT_EQ(exceptionsFileText(), "Ghbdtn\r\nabc\r\n");
    fake::typeWord("ghbdtn");
    EXPECT_FALSE(fake::tap(vkSpace));
}

TEST_F(LearnedWords, AForgottenWordIsFixedAgainEvenWhenTheFileCannotBeChanged) {
    for (const bool fileWritable : {true, false}) {
        resetPipeline();
        learnWord(pipeline, "ghbdtn");
        learnWord(pipeline, "abc");
        const std::filesystem::path blocker = testDirectory() / "isklyucheniya.txt.new";
        // A directory with the name of the new file prevents it from being written, so the old
        // file stays. The word is still forgotten in memory, and the next Space fixes it.
        if (!fileWritable) std::filesystem::create_directory(blocker);
        EXPECT_EQ(forgetWord(pipeline, "ghbdtn"), fileWritable ? ForgetResult::forgotten : ForgetResult::fileUnchanged);
        std::filesystem::remove(blocker);
        EXPECT_EQ(learnedWords(pipeline), std::vector<std::string>{"abc"});
        EXPECT_EQ(exceptionsFileText(), fileWritable ? "abc\r\n" : "ghbdtn\r\nabc\r\n");
        fake::typeWord("ghbdtn");
        EXPECT_TRUE(fake::tap(vkSpace)) << "writable " << fileWritable;
        runUntilIdle();
        EXPECT_EQ(fake::appTextUtf8(), "привет ");
    }
}

}  // namespace
}  // namespace klv
