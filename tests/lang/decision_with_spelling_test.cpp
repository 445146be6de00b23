// The switch decision and typo correction with the spelling sets the program
// carries: the dictionary as a second signal and a second opinion.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "key_notation.h"
#include "lang/spelling_suggestions.h"
#include "lang/switch_decision.h"
#include "lang/typo_correction.h"
#include "spelling_fixture.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::keysOfNotation;
using testing::loadedEN;
using testing::loadedRU;
using testing::spellingEN;
using testing::spellingRU;
using testing::spellingUK;

// The layouts are functions, so building the table calls none of them; expectDecisions does when a
// test runs.
struct DecisionCase {
    const char* why;
    const Layout& (*cur)();
    const Layout& (*alt)();
    // Written as in key_notation.h, where an unknown character is dropped silently, so a mistyped
    // row would test a shorter sequence.
    const char* keys;
    bool expected;
};

// The rows give keys, not text: n, b, g read nbg in English and тип in Russian. The three rows
// with these keys differ only in Shift: with none or only the first shifted the word switches,
// with all three it stays.
const DecisionCase dictionaryCases[] = {
    {"nbg is no English word, тип a Russian one", spellingEN, spellingRU, "nbg", true},
    {"cnj is сто", spellingEN, spellingRU, "cnj", true},
    {"игп is bug", spellingRU, spellingEN, "bug", true},
    {"сфе is cat", spellingRU, spellingEN, "cat", true},
    {"cat stays cat: the English set holds it", spellingEN, spellingRU, "cat", false},
    {"ТИП in capitals is left to the statistics", spellingEN, spellingRU, "NBG", false},
    {"GTK in capitals stays", spellingEN, spellingRU, "GTK", false},
    {"Nbg with a capital is Тип", spellingEN, spellingRU, "Nbg", true},
    {"ghb/ is при and a full stop: the statistics' answer stands", spellingEN, spellingRU, "ghb/", false},
};

// The [ key is edge punctuation in English and the letter х in Russian, so b[ is either b with a
// bracket or the word их. In end. the English core is a word already, and the Russian reading утвю
// does not win.
const DecisionCase punctuationKeyCases[] = {
    {"b[ is их", spellingEN, spellingRU, "b[", true},
    {"j, is об", spellingEN, spellingRU, "j,", true},
    {"dc` is всё: no word ends in a backquote", spellingEN, spellingRU, "dc`", true},
    {"t` is её", spellingEN, spellingRU, "t`", true},
    {"k,s is лбы", spellingEN, spellingRU, "k,s", true},
    {"pfcs, is засіб", spellingEN, spellingUK, "pfcs,", true},
    {"'nj is это", spellingEN, spellingRU, "'nj", true},
    {"end. stays end.", spellingEN, spellingRU, "end.", false},
    {"end, stays end,", spellingEN, spellingRU, "end,", false},
    {"b[ without the sets: the b alone is judged", loadedEN, loadedRU, "b", false},
};

// The minus key types the same hyphen in each layout, so both readings break at the same places:
// bp and pf here, из and за there. In ghbdtn-end the first part reads привет, but end is a word as
// typed and holds the whole back.
const DecisionCase hyphenCases[] = {
    {"bp-pf is из-за", spellingEN, spellingRU, "bp-pf", true},
    {"the same without the sets, part by part", loadedEN, loadedRU, "bp-pf", true},
    {",elm-zrb[ is будь-яких", spellingEN, spellingUK, ",elm-zrb[", true},
    {"игшде-шт is built-in", spellingRU, spellingEN, "built-in", true},
    {"gj-heccrb is по-русски", spellingEN, spellingRU, "gj-heccrb", true},
    {"e-mail stays", spellingEN, spellingRU, "e-mail", false},
    {"well-known stays", spellingEN, spellingRU, "well-known", false},
    {"one part switched, the other a word here: ghbdtn-end", spellingEN, spellingRU, "ghbdtn-end", false},
};

void expectDecisions(std::span<const DecisionCase> cases) {
    const WordSet none;
    for (const DecisionCase& c : cases)
        EXPECT_EQ(ShouldSwitch(keysOfNotation(c.keys), c.cur(), c.alt(), none), c.expected)
            << c.why << " [" << c.keys << "]";
}

TEST(ShouldSwitchWithSpelling, SwitchesAWordOnlyTheOtherLanguageSpellsButNotAcronyms) {
    expectDecisions(dictionaryCases);
}

TEST(ShouldSwitchWithSpelling, ReadsPunctuationKeysAsTheLettersTheyAreThereUnlessTheyEndAWordHere) {
    expectDecisions(punctuationKeyCases);
}

TEST(ShouldSwitchWithSpelling, SwitchesAHyphenatedWordWholeWhenEveryPartIsSwitched) {
    expectDecisions(hyphenCases);
}

// With an empty set all three sequences switch, as the tables above show, so the learned words
// alone turn the answer. Nbg is held back by the lower-case nbg, and b[ is learned with its
// bracket, not as the core b.
TEST(ShouldSwitchWithSpelling, NeverSwitchesALearnedWord) {
    const WordSet learned = {"nbg", "b["};
    for (const char* keys : {"nbg", "Nbg", "b["})
        EXPECT_FALSE(ShouldSwitch(keysOfNotation(keys), spellingEN(), spellingRU(), learned)) << keys;
}

struct SecondOpinionCase {
    const char* why;
    const Layout& (*layout)();
    const char* word;
    const char* corrected;  // nullptr: left alone
};

// Without the spelling sets превет becomes привет, as correctCases has it; here the same word is
// left alone.
const SecondOpinionCase secondOpinionCases[] = {
    {"сокет is no typo of совет", spellingRU, "сокет", nullptr},
    {"дампу is no typo of дамбу", spellingRU, "дампу", nullptr},
    {"cpuset is no typo of closet", spellingEN, "cpuset", nullptr},
    {"превет: the dictionary's first suggestion is преет, not привет", spellingRU, "превет", nullptr},
    {"пачему: its first suggestion is почему", spellingRU, "пачему", "почему"},
    {"a capital survives", spellingRU, "Пачему", "Почему"},
    {"finaly: the English replacement table agrees", spellingEN, "finaly", "finally"},
    {"helllo", spellingEN, "helllo", "hello"},
    {"compreser: no one edit makes a word, the letters are alike", spellingEN, "compreser", "compressor"},
    {"кориктора: two edits, alike letters", spellingRU, "кориктора", "корректора"},
};

TEST(CorrectWithSpelling, KeepsOnlyCorrectionsTheDictionarysOwnSuggestionsAgreeWith) {
    for (const SecondOpinionCase& c : secondOpinionCases) {
        const std::optional<std::string> r = Correct(c.layout(), c.word, WordSet{});
        // Both sides turn a missing correction into "(none)", so one comparison covers both
        // outcomes and no string is built from a null pointer.
        EXPECT_EQ(r.value_or("(none)"), c.corrected ? c.corrected : "(none)") << c.why;
    }
}

struct SuggestionCase {
    const Layout& (*layout)();
    const char* word;
    const char* first;  // "" when the rules make no word
};

// The first suggestion of the library for each, checked by hand with it.
const SuggestionCase suggestionCases[] = {
    {spellingRU, "превет", "преет"},    {spellingRU, "сокет", "скоте"},    {spellingEN, "teh", "the"},
    {spellingEN, "recieve", "receive"}, {spellingEN, "ncurses", "nurses"}, {spellingUK, "привит", "приват"},
    {spellingEN, "qzxj", ""},
};

TEST(SpellingSuggestions, ComeInTheOrderOfTheDictionarysRules) {
    for (const SuggestionCase& c : suggestionCases) {
        const std::vector<std::string> s = spellingSuggestions(c.layout().spelling, c.word);
        // For qzxj the vector is empty and has no front to read, so it is compared as an empty
        // string.
        EXPECT_EQ(s.empty() ? std::string() : s.front(), c.first) << c.word;
        // Later suggestions are held to the same rule as the first: each must be in the set.
        for (const std::string& w : s) EXPECT_TRUE(c.layout().spelling.contains(w)) << c.word << " → " << w;
    }
}

}  // namespace
}  // namespace klv
