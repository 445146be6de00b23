/*
 * Tests the packed set of correctly spelt words from three sides. Small sets built here check
 * membership, letter numbers, shared endings and the refusal of bad words or bytes. Then Correct
 * runs with and without a set, to show which corrections the set holds back. Last, for each
 * language, the set carried in the program is compared with one rebuilt from the Hunspell
 * dictionary files, and its answers and suggestions with those of the library, so these tests need
 * the files under KLV_HUNSPELL_DIR.
 */
#include "lang/spelling_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "correct_cases.h"
#include "hunspell_forms.h"
#include "lang/embedded/embedded_data.h"
#include "lang/spelling_suggestions.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"
#include "spelling_fixture.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

// The span borrows the string's bytes, so the string must outlive it.
std::span<const unsigned char> bytesOf(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Sorts its own copy, because buildSpellingSet refuses words out of order. Repeats are refused too
// and are not removed here, so callers must pass distinct words. A failed build is reported but
// does not stop the caller, which then gets an empty string.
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
    // The words not held probe the near misses: a beginning of a held word ("Моск", "ко", "sca"),
    // a held word with something after it, the other case, and broken UTF-8, where "кот\xD0" ends
    // in the first half of a two-byte letter.
    const Case cases[] = {
        {"Москва", true}, {"москва", false}, {"Моск", false}, {"кот", true},    {"кота", true},
        {"коты", true},   {"кот ", false},   {"ко", false},   {"котыы", false}, {"cat", true},
        {"cats", true},   {"scat", true},    {"sca", false},  {"Cat", false},   {"a", true},
        {"об'єкт", true}, {"обєкт", false},  {"", false},     {"\xFF", false},  {"кот\xD0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(set->contains(c.word), c.held) << c.word;
}

// Letters below the table the set keeps of the common scripts are numbered by
// it, those above by a search of the alphabet: both give a letter's place in
// the ascending alphabet, and nothing for a letter no word holds.
TEST(SpellingSet, NumbersEachLetterByItsPlaceInTheAlphabetOnBothSidesOfItsTable) {
    // Either side of U+0530, Armenian above it, a quote and an emoji far above.
    const std::u32string alphabet = U"'a\u044F\u052F\u0530\u0561\u2019\U0001F600";
    // Each letter starts one word and "a" ends it, so the words bring in no letter from outside
    // the alphabet. The alphabet is written in ascending order, which lets the loop below expect
    // the index i as the number.
    std::vector<std::string> words;
    for (const char32_t cp : alphabet) words.push_back(toUtf8(std::u32string(1, cp)) + "a");
    const std::string bytes = built(words);
    const std::optional<SpellingSet> set = openSpellingSet(bytesOf(bytes));
    ASSERT_TRUE(set.has_value());
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        EXPECT_EQ(set->letterNumber(alphabet[i]), i) << std::uint32_t(alphabet[i]);
        EXPECT_TRUE(set->contains(words[i])) << words[i];
    }
    // Most of these sit right beside a held letter, such as U+2018 before U+2019, so a search that
    // settles for the nearest letter would be caught. Zero and U+10FFFF lie below and above the
    // whole alphabet.
    for (const char32_t absent : {U'b', U'ю', U'\u0531', U'\u2018', U'\U0010FFFF', char32_t(0)})
        EXPECT_EQ(set->letterNumber(absent), SpellingSet::noLetterNumber) << std::uint32_t(absent);
    EXPECT_FALSE(set->contains("ю"));
    // The literal is split because a hex escape takes in every hex digit that follows: "\x98a"
    // would be read as one escape.
    EXPECT_FALSE(
        set->contains("\xE2\x80\x98"
                      "a"));
}

TEST(SpellingSet, IsTheSameBytesForTheSameWordsAndSharesEndings) {
    std::vector<std::string> words;
    for (const char* stem : {"бег", "вод", "дом", "кот", "лес", "мир", "нос", "сад"})
        for (const char* ending : {"", "а", "у", "ом", "е", "ы", "ов", "ам", "ами", "ах"})
            words.push_back(std::string(stem) + ending);
    // Eighty words go in. Their three-letter stems alone, six bytes each, would fill 480 bytes if
    // written out for every word, while the bound below is 432, so a set that shares nothing
    // cannot pass.
    const std::string a = built(words), b = built(words);
    EXPECT_EQ(a, b);
    // Eight stems of ten forms: the endings are stored once, not eighty times.
    EXPECT_LT(a.size(), 32u + 4 * 40 + 4 * 60);
    const std::optional<SpellingSet> set = openSpellingSet(bytesOf(a));
    ASSERT_TRUE(set.has_value());
    for (const std::string& w : words) EXPECT_TRUE(set->contains(w)) << w;
    // The first is a held word with a digit no word uses, the second a beginning of "домом" and
    // "домов" that is no word itself. Sharing endings must not make either acceptable.
    EXPECT_FALSE(set->contains("котами1"));
    EXPECT_FALSE(set->contains("домо"));
}

TEST(SpellingSet, RefusesWordsItCannotHoldAndBytesThatAreNoSet) {
    std::string whyNot;
    // One fault to a list: out of order, repeated, empty, not UTF-8.
    EXPECT_TRUE(buildSpellingSet({"b", "a"}, whyNot).empty());
    EXPECT_TRUE(buildSpellingSet({"a", "a"}, whyNot).empty());
    EXPECT_TRUE(buildSpellingSet({"", "a"}, whyNot).empty());
    EXPECT_TRUE(buildSpellingSet({"a\xFF"}, whyNot).empty());
    // Finds the edge of the alphabet's size: 256 different letters are refused, and with the last
    // one dropped the remaining 255 are accepted. Ascending code points are also ascending in
    // UTF-8, so the order is never the reason for a refusal.
    std::vector<std::string> manyLetters;
    for (char32_t cp = 0x100; cp < 0x100 + 256; ++cp) manyLetters.push_back(toUtf8(std::u32string(1, cp)));
    EXPECT_TRUE(buildSpellingSet(manyLetters, whyNot).empty());
    manyLetters.pop_back();
    EXPECT_FALSE(buildSpellingSet(manyLetters, whyNot).empty()) << whyNot;

    const std::string good = built({"cat", "dog"});
    ASSERT_TRUE(openSpellingSet(bytesOf(good)).has_value());
    // Each of the three copies differs from the good set in a single byte. The list below adds a
    // set four bytes short, one four bytes too long and an empty one, so the length has to match
    // exactly.
    std::string badVersion = good, badMagic = good, rulesLengthPastTheEnd = good;
    badVersion[8] = 1;
    badMagic[0] = 'X';
    rulesLengthPastTheEnd[28] = 1;
    for (const std::string& bad :
         {badVersion, badMagic, rulesLengthPastTheEnd, good.substr(0, good.size() - 4), good + "    ", std::string()})
        EXPECT_FALSE(openSpellingSet(bytesOf(bad)).has_value());
}

using testing::withSpelling;

// With the sets a correction stands only where the dictionary's first
// suggestion is the same word; for these it is another: преет, свесь, крова,
// приват.
constexpr std::string_view refusedBySecondOpinion[] = {"превет", "Превет", "прЕвет", "сдесь",
                                                       "Сдесь",  "карова", "привит"};

TEST(CorrectWithSpelling, FollowsEveryRuleOfTheTable) {
    for (const testing::CorrectCase& c : testing::correctCases) {
        SCOPED_TRACE(c.word);
        const bool refused = std::find(std::begin(refusedBySecondOpinion), std::end(refusedBySecondOpinion),
                                       std::string_view(c.word)) != std::end(refusedBySecondOpinion);
        const std::optional<std::string> r = Correct(withSpelling(c.layout), c.word, WordSet{});
        // A null c.corrected means the word must stay as it is. Words of the list above must come
        // back uncorrected, so that list has to change whenever a change of dictionary alters the
        // second opinion.
        EXPECT_EQ(r.value_or("(none)"), c.corrected && !refused ? c.corrected : "(none)");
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
    // The first check shows that the list alone would change the word. Without it the second would
    // also pass for a word that is never corrected, and would prove nothing about the set.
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
    // Lets GoogleTest print the code as the parameter's value in place of the raw bytes of the
    // struct.
    friend void PrintTo(const Language& language, std::ostream* out) { *out << language.code; }
};

class SpellingSetOfLanguage : public ::testing::TestWithParam<Language> {};

// Compares the carried set in two ways: byte for byte with a set built from the dictionary files,
// then word for word with what Hunspell accepts. A change to the dictionary, the word list, the
// form expansion or the set's format fails the first until the carried set is made again.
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
    std::string rules;
    ASSERT_TRUE(tools::suggestionRules(aff, rules, whyNot)) << whyNot;
    EXPECT_NE(rules.find("TRY "), std::string::npos);
    const std::string today = buildSpellingSet(words, whyNot, rules);
    ASSERT_FALSE(today.empty()) << whyNot;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both sets in full.
    const std::string_view carriedBytes(reinterpret_cast<const char*>(carried->data()), carried->size());
    EXPECT_TRUE(carriedBytes == today) << "the carried set is not the one the dictionary and the tool make today";

    std::size_t accepted = 0;
    for (std::size_t i = 0; i < listWords.size(); ++i) {
        ASSERT_EQ(set->contains(listWords[i]), listAccepted[i]) << listWords[i];
        accepted += listAccepted[i] ? 1 : 0;
    }
    // Agreement would mean little if nearly every word were refused, so over a tenth of the list
    // must be accepted.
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
    // The expansion may also yield forms the library refuses, and the set must refuse those too.
    // This bound makes sure that accepted forms are the larger part.
    EXPECT_GT(held, asked / 2);
}

// Misspellings made from the list by one edit, asked of the suggestions made
// in the program and of the library: the first suggestion agrees in most,
// and every suggestion is a word the library accepts.
TEST_P(SpellingSetOfLanguage, SuggestsAsTheLibraryDoesForMostSingleEdits) {
    const Language& language = GetParam();
    const std::string aff = std::string(KLV_HUNSPELL_DIR) + "/" + language.dictionary + ".aff";
    const std::string dic = std::string(KLV_HUNSPELL_DIR) + "/" + language.dictionary + ".dic";
    const auto carried = embeddedSpellingSet(language.code);
    ASSERT_TRUE(carried.has_value());
    const std::optional<SpellingSet> set = openSpellingSet(*carried);
    ASSERT_TRUE(set.has_value());
    tools::SpellChecker hunspell(aff, dic);
    const Layout& list = language.loaded();
    std::size_t asked = 0, firstAgrees = 0, oursAmongTheLibrarys = 0, oursMade = 0;
    // The step is odd, so i changes between odd and even each time and both kinds of edit get
    // their turn: 101 swaps, 298 drops. At most 305 lines are looked at, and more than 100 of them
    // must give a usable misspelling.
    for (std::size_t i = 101; i < 60000 && asked < 150; i += 197) {
        std::u32string word = toCodePoints(list.dict.line(i));
        if (word.size() < 5) continue;
        // Alternately a letter dropped and two letters swapped, in the middle.
        const std::size_t at = word.size() / 2;
        // In a six-letter word at is 3: the fourth letter is dropped, or the third and fourth
        // change places. Words under five letters were skipped above.
        if (i % 2 == 0)
            word.erase(at, 1);
        else
            std::swap(word[at - 1], word[at]);
        const std::string typo = toUtf8(word);
        // An edit can land on another real word, and swapping two equal letters changes nothing.
        // What the set holds is no misspelling and is not counted.
        if (set->contains(typo)) continue;
        const std::vector<std::string> ours = spellingSuggestions(*set, typo);
        const std::vector<std::string> theirs = hunspell.suggest(typo);
        ++asked;
        for (const std::string& w : ours) {
            EXPECT_TRUE(hunspell.spell(w)) << typo << " → " << w;
            ++oursMade;
            if (std::find(theirs.begin(), theirs.end(), w) != theirs.end()) ++oursAmongTheLibrarys;
        }
        // A typo for which either side suggests nothing has already been counted in asked, so it
        // lowers the agreement.
        if (!ours.empty() && !theirs.empty() && ours[0] == theirs[0]) ++firstAgrees;
    }
    // Stops before the division below could be by zero. If no suggestion at all was made, the
    // second quotient is not a number, and its comparison with 0.95 fails as it should.
    ASSERT_GT(asked, 100u);
    const double first = double(firstAgrees) / double(asked), among = double(oursAmongTheLibrarys) / double(oursMade);
    std::printf("%s: %zu misspellings, first suggestion the same in %.1f %%, ours among the library's %.1f %%\n",
                language.code, asked, 100 * first, 100 * among);
    RecordProperty("first_suggestion_agreement", std::to_string(first));
    EXPECT_GT(first, 0.75);
    EXPECT_GT(among, 0.95);
}

INSTANTIATE_TEST_SUITE_P(Languages, SpellingSetOfLanguage,
                         ::testing::Values(Language{"en", "en_US", &testing::loadedEN},
                                           Language{"ru", "ru_RU", &testing::loadedRU},
                                           Language{"uk", "uk_UA", &testing::loadedUK}),
                         [](const auto& param) { return std::string(param.param.code); });

}  // namespace
}  // namespace klv
