#include "lang/spelling_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "correct_cases.h"
#include "hunspell_forms.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

std::span<const unsigned char> bytesOf(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

std::string built(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    std::string whyNot;
    std::string set = buildSpellingSet(words, whyNot);
    EXPECT_FALSE(set.empty()) << whyNot;
    return set;
}

TEST(SpellingSet, HoldsExactlyItsWordsCapitalsIncluded) {
    const std::string bytes = built({"Москва", "кот", "кота", "коты", "cat", "cats", "scat", "об'єкт", "a"});
    const std::optional<SpellingSet> set = openSpellingSet(bytesOf(bytes));
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->words, 9u);
    struct Case {
        const char* word;
        bool held;
    };
    const Case cases[] = {
        {"Москва", true}, {"москва", false}, {"Моск", false}, {"кот", true},    {"кота", true},
        {"коты", true},   {"кот ", false},   {"ко", false},   {"котыы", false}, {"cat", true},
        {"cats", true},   {"scat", true},    {"sca", false},  {"Cat", false},   {"a", true},
        {"об'єкт", true}, {"обєкт", false},  {"", false},     {"\xFF", false},  {"кот\xD0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(set->contains(c.word), c.held) << c.word;
}

TEST(SpellingSet, IsTheSameBytesForTheSameWordsAndSharesEndings) {
    std::vector<std::string> words;
    for (const char* stem : {"бег", "вод", "дом", "кот", "лес", "мир", "нос", "сад"})
        for (const char* ending : {"", "а", "у", "ом", "е", "ы", "ов", "ам", "ами", "ах"})
            words.push_back(std::string(stem) + ending);
    const std::string a = built(words), b = built(words);
    EXPECT_EQ(a, b);
    // Eight stems of ten forms: the endings are stored once, not eighty times.
    EXPECT_LT(a.size(), 32u + 4 * 40 + 4 * 60);
    const std::optional<SpellingSet> set = openSpellingSet(bytesOf(a));
    ASSERT_TRUE(set.has_value());
    for (const std::string& w : words) EXPECT_TRUE(set->contains(w)) << w;
    EXPECT_FALSE(set->contains("котами1"));
    EXPECT_FALSE(set->contains("домо"));
}

TEST(SpellingSet, RefusesWordsItCannotHoldAndBytesThatAreNoSet) {
    std::string whyNot;
    EXPECT_TRUE(buildSpellingSet({"b", "a"}, whyNot).empty());
    EXPECT_TRUE(buildSpellingSet({"a", "a"}, whyNot).empty());
    EXPECT_TRUE(buildSpellingSet({"", "a"}, whyNot).empty());
    EXPECT_TRUE(buildSpellingSet({"a\xFF"}, whyNot).empty());
    std::vector<std::string> manyLetters;
    for (char32_t cp = 0x100; cp < 0x100 + 256; ++cp) manyLetters.push_back(toUtf8(std::u32string(1, cp)));
    EXPECT_TRUE(buildSpellingSet(manyLetters, whyNot).empty());
    manyLetters.pop_back();
    EXPECT_FALSE(buildSpellingSet(manyLetters, whyNot).empty()) << whyNot;

    const std::string good = built({"cat", "dog"});
    ASSERT_TRUE(openSpellingSet(bytesOf(good)).has_value());
    std::string badVersion = good, badMagic = good, rulesLengthPastTheEnd = good;
    badVersion[8] = 1;
    badMagic[0] = 'X';
    rulesLengthPastTheEnd[28] = 1;
    for (const std::string& bad :
         {badVersion, badMagic, rulesLengthPastTheEnd, good.substr(0, good.size() - 4), good + "    ", std::string()})
        EXPECT_FALSE(openSpellingSet(bytesOf(bad)).has_value());
}

// The layouts of the shipped lists as the program has them: the statistics
// and the spelling set of their language.
const Layout& withSpelling(const Layout& (*loaded)()) {
    static std::map<const Layout& (*)(), Layout> layouts;
    auto it = layouts.find(loaded);
    if (it == layouts.end()) {
        Layout layout = loaded();
        const std::string language = layout.Name;  // "en", "ru" or "uk"
        EXPECT_TRUE(openEmbeddedSpellingSet(layout, language)) << language;
        it = layouts.emplace(loaded, std::move(layout)).first;
    }
    return it->second;
}

TEST(CorrectWithSpelling, FollowsEveryRuleOfTheTable) {
    for (const testing::CorrectCase& c : testing::correctCases) {
        SCOPED_TRACE(c.word);
        const std::optional<std::string> r = Correct(withSpelling(c.layout), c.word, WordSet{});
        EXPECT_EQ(r.value_or("(none)"), c.corrected ? c.corrected : "(none)");
    }
}

TEST(CorrectWithSpelling, LeavesWordsOfTheDictionaryAloneThatTheListLacks) {
    struct Case {
        const Layout& (*layout)();
        const char* word;
    };
    // Each is corrected on the list alone: отряхнем → отдохнем and the like.
    const Case cases[] = {
        {testing::loadedRU, "отряхнем"},    {testing::loadedRU, "мокло"},       {testing::loadedRU, "обонянию"},
        {testing::loadedRU, "разделённых"}, {testing::loadedUK, "ознайомтеся"}, {testing::loadedUK, "ігноруємо"},
        {testing::loadedUK, "пропускаємо"}, {testing::loadedEN, "abdicator"},   {testing::loadedEN, "abhorrer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_TRUE(Correct(c.layout(), c.word, WordSet{}).has_value());
        EXPECT_FALSE(Correct(withSpelling(c.layout), c.word, WordSet{}).has_value());
    }
}

// The carried sets against the Hunspell library itself.
struct Language {
    const char* code;
    const char* dictionary;
    const Layout& (*loaded)();
    friend void PrintTo(const Language& language, std::ostream* out) { *out << language.code; }
};

class SpellingSetOfLanguage : public ::testing::TestWithParam<Language> {};

TEST_P(SpellingSetOfLanguage, AnswersAsHunspellAndIsTheSetBuiltToday) {
    const Language& language = GetParam();
    const std::string aff = std::string(KLV_HUNSPELL_DIR) + "/" + language.dictionary + ".aff";
    const std::string dic = std::string(KLV_HUNSPELL_DIR) + "/" + language.dictionary + ".dic";
    const auto carried = embeddedSpellingSet(language.code);
    ASSERT_TRUE(carried.has_value());
    const std::optional<SpellingSet> set = openSpellingSet(*carried);
    ASSERT_TRUE(set.has_value());

    const Layout& list = language.loaded();
    std::vector<std::string> listWords;
    for (std::size_t i = 0; i < list.dict.lines(); ++i) listWords.emplace_back(list.dict.line(i));
    std::vector<std::string> words;
    std::vector<bool> listAccepted;
    std::string whyNot;
    ASSERT_TRUE(tools::acceptedForms(aff, dic, listWords, words, whyNot, &listAccepted)) << whyNot;
    const std::string today = buildSpellingSet(words, whyNot);
    ASSERT_FALSE(today.empty()) << whyNot;
    const std::string_view carriedBytes(reinterpret_cast<const char*>(carried->data()), carried->size());
    EXPECT_TRUE(carriedBytes == today) << "the carried set is not the one the dictionary and the tool make today";

    std::size_t accepted = 0;
    for (std::size_t i = 0; i < listWords.size(); ++i) {
        ASSERT_EQ(set->contains(listWords[i]), listAccepted[i]) << listWords[i];
        accepted += listAccepted[i] ? 1 : 0;
    }
    EXPECT_GT(accepted, listWords.size() / 10);

    // Every form of every 97th entry, asked of the library one by one.
    tools::HunspellDictionary dictionary;
    ASSERT_TRUE(tools::readHunspellDictionary(aff, dic, dictionary, whyNot)) << whyNot;
    tools::SpellChecker hunspell(aff, dic);
    std::vector<std::string> forms;
    std::size_t asked = 0, held = 0;
    for (std::size_t i = 0; i < dictionary.entries.size(); i += 97) {
        forms.clear();
        tools::entryForms(dictionary, dictionary.entries[i], forms);
        for (const std::string& form : forms) {
            const bool spelt = hunspell.spell(form);
            ASSERT_EQ(set->contains(form), spelt) << form;
            ++asked;
            held += spelt ? 1 : 0;
        }
    }
    EXPECT_GT(asked, dictionary.entries.size() / 97);
    EXPECT_GT(held, asked / 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, SpellingSetOfLanguage,
                         ::testing::Values(Language{"en", "en_US", &testing::loadedEN},
                                           Language{"ru", "ru_RU", &testing::loadedRU},
                                           Language{"uk", "uk_UA", &testing::loadedUK}),
                         [](const auto& param) { return std::string(param.param.code); });

}  // namespace
}  // namespace klv
