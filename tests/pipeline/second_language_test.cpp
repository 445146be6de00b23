#include "pipeline/second_language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "pipeline_fixture.h"

namespace klv {
namespace {

using namespace klv::testing;

// The second language as the program runs it: its layout read from the index
// carried inside the program, with all three layouts installed.
class SecondLanguage : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        listsLayout = std::exchange(pipeline.altLayout, secondLayout("ru"));
        fake::sys().installedLayouts = {fake::hklEnglish, fake::hklRussian, fake::hklUkrainian};
    }
    void TearDown() override {
        PipelineTest::TearDown();
        // The other tests of this process read Russian from the lists.
        pipeline.altLayout = std::move(listsLayout);
    }
    static std::string settingsFileText() {
        std::ifstream in(testDirectory() / "klavorant.ini", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The layout-change requests posted to the editor since the last call.
    static std::vector<os::Handle> takeLayoutRequests() {
        std::vector<os::Handle> requests;
        for (const fake::PostedMessage& m : fake::sys().postedMessages)
            if (m.message == os::wmInputLangChangeRequest) requests.push_back(static_cast<os::Handle>(m.lParam));
        fake::sys().postedMessages.clear();
        return requests;
    }
    // The editor is back in English after each fix, as a user's next word
    // would find it after switching back by hand.
    static void typeWordAndSpace(std::string_view letters) {
        fake::setForegroundLayout(fake::hklEnglish);
        fake::typeWord(letters);
        fake::tap(vkSpace);
        runUntilIdle();
    }

    Layout listsLayout;
};

TEST_F(SecondLanguage, ChangesAtOnceForTheNextWordAndIsSaved) {
    typeWordAndSpace("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "привет ");
    EXPECT_EQ(takeLayoutRequests(), std::vector<os::Handle>{fake::hklRussian});

    ASSERT_TRUE(setSecondLanguage(pipeline, "uk"));
    EXPECT_EQ(pipeline.settings.layoutLang, "uk");
    EXPECT_EQ(pipeline.altLayout.Name, "uk");
    // The spelling set comes with the language.
    EXPECT_TRUE(pipeline.altLayout.spelling.contains("ознайомтеся"));
    EXPECT_FALSE(pipeline.altLayout.spelling.contains("отряхнем"));
    EXPECT_EQ(settingsFileText(), "lang=uk\r\nauto=1\r\nspell=1\r\nui=\r\nfullscreen=1\r\n");
    typeWordAndSpace("ghbdsn");
    EXPECT_EQ(fake::appTextUtf8(), "привет привіт ");
    EXPECT_EQ(takeLayoutRequests(), std::vector<os::Handle>{fake::hklUkrainian});

    ASSERT_TRUE(setSecondLanguage(pipeline, "ru"));
    EXPECT_TRUE(pipeline.altLayout.spelling.contains("отряхнем"));
    EXPECT_FALSE(pipeline.altLayout.spelling.contains("ознайомтеся"));
    EXPECT_EQ(settingsFileText(), "lang=ru\r\nauto=1\r\nspell=1\r\nui=\r\nfullscreen=1\r\n");
    typeWordAndSpace("ghbdtn");
    EXPECT_EQ(fake::appTextUtf8(), "привет привіт привет ");
    EXPECT_EQ(takeLayoutRequests(), std::vector<os::Handle>{fake::hklRussian});
}

TEST_F(SecondLanguage, ForgetsTheWordInProgressAndTheUndo) {
    // A fix that could be undone, then half a word before the change.
    typeWordAndSpace("ghbdtn");
    ASSERT_TRUE(pipeline.typing.word.lastJob.has_value());
    fake::setForegroundLayout(fake::hklEnglish);
    fake::typeWord("ghb");
    ASSERT_TRUE(setSecondLanguage(pipeline, "uk"));
    EXPECT_FALSE(pipeline.typing.word.lastJob.has_value());
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());

    // The keys typed before the change were read with Russian: the rest of
    // the word is judged alone, never as "привіт" made of both halves.
    fake::typeWord("dsn");
    fake::tap(vkSpace);
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет ghbdsn ");

    // Nothing to undo: the double Shift finds no fix and converts no word.
    fake::sys().sendCalls.clear();
    doubleShift();
    runUntilIdle();
    EXPECT_EQ(fake::appTextUtf8(), "привет ghbdsn ");
}

TEST_F(SecondLanguage, RefusesTheLanguageInUseAndUnknownOnesWithoutSaving) {
    for (const char* lang : {"ru", "", "de", "UK", "uk "}) {
        EXPECT_FALSE(setSecondLanguage(pipeline, lang)) << lang;
        EXPECT_EQ(pipeline.settings.layoutLang, "ru") << lang;
    }
    EXPECT_FALSE(std::filesystem::exists(testDirectory() / "klavorant.ini"));
    EXPECT_EQ(otherSecondLanguage("ru"), "uk");
    EXPECT_EQ(otherSecondLanguage("uk"), "ru");
}

}  // namespace
}  // namespace klv
