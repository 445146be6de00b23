/*
 * Follows a text through its conversion between layouts: it is cut into tokens, each token is
 * traced back to the keys that type it, and those keys are read on the other layout. Conversion
 * first changes the tokens that the switch decision accepts; only if no token changed does the
 * balance of the whole text choose a direction for all of it.
 */
#include "lang/text_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "key_notation.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::keysOfNotation;
using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;

// White-space runs are tokens too, so the tokens joined together give the text back, except that
// an invalid byte comes out as U+FFFD.
struct SplitCase {
    const char* text;
    std::vector<std::string> tokens;
};

const SplitCase splitCases[] = {
    {"  ab  cd\n", {"  ", "ab", "  ", "cd", "\n"}},
    {"", {}},
    {"ab", {"ab"}},
    {" \t\r\n", {" \t\r\n"}},
    {"a\u00A0b\u0085c\u3000d", {"a", "\u00A0", "b", "\u0085", "c", "\u3000", "d"}},
    {"при-вет,\u200Bмир", {"при-вет,\u200Bмир"}},  // a zero-width space is no white space
    {"a\xFF b", {"a\uFFFD", " ", "b"}},
};

TEST(SplitTokens, CutsTheTextIntoRunsOfWhiteSpaceAndOfEverythingElse) {
    for (const SplitCase& c : splitCases) {
        EXPECT_EQ(splitTokens(c.text), c.tokens) << c.text;
    }
}

// An empty keys column has two meanings that only ok tells apart: the empty token has an empty key
// sequence, while "ghbdtn2" has none because of its digit.
struct KeysCase {
    const char* layout;
    const char* token;
    bool ok;
    const char* keys;  // key notation
};

const KeysCase keysCases[] = {
    {"ru", "Привет", true, "Ghbdtn"}, {"en", "ghbdtn", true, "ghbdtn"}, {"en", "Hello?", true, "Hello?"},
    {"en", "a,b", true, "a,b"},       {"ru", "...", true, "///"},       {"ru", "при,", true, "ghb?"},
    {"uk", "м'ясо", true, "v`zcj"},   {"en", "don't", true, "don't"},   {"en", "ghbdtn2", false, ""},
    {"ru", "ghbdtn", false, ""},      {"uk", "ы", false, ""},           {"en", "", true, ""},
};

TEST(KeysOf, FindsTheKeyOfEveryCodePointOrNoSequenceAtAll) {
    for (const KeysCase& c : keysCases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.token);
        const std::string_view name = c.layout;
        // Finding keys needs no word list, so the bare layouts will do here.
        const Layout layout = name == "en" ? MakeEN() : name == "ru" ? MakeRU() : MakeUK();
        const std::optional<std::vector<Key>> keys = keysOf(layout, c.token);
        EXPECT_EQ(keys.has_value(), c.ok);
        EXPECT_EQ(keys.value_or(std::vector<Key>{}), keysOfNotation(c.keys));
    }
}

struct ConvertCase {
    const char* why;
    const Layout& (*alt)();
    const char* text;
    const char* converted;
};

const ConvertCase convertCases[] = {
    {"both tokens switch to Russian", loadedRU, "ghbdtn vbh", "привет мир"},
    {"Russian keys typed for English", loadedRU, "руддщ", "hello"},
    {"right text converts by the balance rule", loadedRU, "привет", "ghbdtn"},
    {"English by the balance rule", loadedRU, "hello", "руддщ"},
    {"a digit blocks every key sequence", loadedRU, "ghbdtn2", "ghbdtn2"},
    {"balance zero goes to English", loadedRU, "...", "///"},
    {"one code point only by balance", loadedRU, "z", "я"},
    {"white space only", loadedRU, "  \n\t", "  \n\t"},
    {"white space is kept around tokens", loadedRU, "\tghbdtn\n\nvbh  ", "\tпривет\n\nмир  "},
    {"upper case survives", loadedRU, "Ghbdtn", "Привет"},
    {"a changed token stops the balance rule", loadedRU, "ghbdtn привет", "привет привет"},
    {"balance counts the whole text", loadedRU, "ab пр", "ab gh"},
    {"Ukrainian second language", loadedUK, "ghbdsn", "привіт"},
    {"Ukrainian apostrophe key", loadedUK, "v`zcj", "м'ясо"},
    {"empty text", loadedRU, "", ""},
};

// In "ab пр" no token is accepted and the two alphabets are level at two letters each. A level
// balance goes to English, so only "пр" changes, to "gh". In "ghbdtn привет" the first token is
// accepted, which keeps the balance rule from turning the second into Latin letters.
TEST(ConvertText, ConvertsTokensTheDecisionAcceptsOrElseTheWholeTextByItsBalance) {
    for (const ConvertCase& c : convertCases) {
        EXPECT_EQ(convertText(loadedEN(), c.alt(), WordSet{}, c.text), c.converted) << c.why;
    }
}

// Once "vbh" has changed, the balance rule does not run, so nothing else can convert the
// exception.
TEST(ConvertText, LeavesAnExceptionAsTypedWhenAnotherTokenChanges) {
    EXPECT_EQ(convertText(loadedEN(), loadedRU(), WordSet{"ghbdtn"}, "ghbdtn vbh"), "ghbdtn мир");
}

}  // namespace
}  // namespace klv
