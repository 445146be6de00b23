// The statistics index carried in the program must answer exactly as the one
// `load` builds in memory from the same list: every rank, the bits of every
// score, every switch decision and every correction.
#include "lang/statistics_index.h"
#include "lang/embedded/embedded_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hard_words.h"
#include "lang/gzip_fixture.h"
#include "lang/switch_decision.h"
#include "lang/text_conversion.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

// Comparing bits is stricter than comparing doubles: 0.0 and -0.0 count as different, and a NaN
// equals itself when its bits agree.
std::uint64_t bitsOf(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// For each language, loaded gives the shared layout with its list built in memory, and make a new
// one for the carried index to be opened into. The seed keeps the random words the same from run
// to run.
struct Language {
    const char* name;
    const char* file;
    const Layout& (*loaded)();
    Layout (*make)();
    std::uint64_t seed;
};

void PrintTo(const Language& language, std::ostream* os) {
    *os << language.name;
}

const Language languages[] = {
    {"English", "en.txt.gz", &testing::loadedEN, &MakeEN, 11},
    {"Russian", "ru.txt.gz", &testing::loadedRU, &MakeRU, 12},
    {"Ukrainian", "uk.txt.gz", &testing::loadedUK, &MakeUK, 13},
};

// The layout read from the index the build made, as the program reads it.
const Layout& indexed(const Language& language) {
    // Each layout is opened once and kept. References into an unordered_map survive later
    // insertions, which the pair test relies on when it holds the English layout and a second one
    // together.
    static std::unordered_map<std::string, Layout> layouts;
    auto it = layouts.find(language.file);
    if (it == layouts.end()) {
        Layout layout = language.make();
        EXPECT_TRUE(openEmbeddedStatistics(layout, language.file));
        it = layouts.emplace(language.file, std::move(layout)).first;
    }
    return it->second;
}

// Misspellings, capitals and letters the list never uses, around list words.
std::vector<std::string> textsAround(const Layout& layout, std::uint64_t seed, std::size_t count) {
    bench::SeededRandom random{seed};
    const std::u32string_view alphabet = bench::alphabetOf(layout);
    const std::u32string foreign = U"éжіvыq€😀";
    // Fixed texts come first, for cases chance would seldom give: nothing at all, all capitals,
    // "привет" typed on English keys, apostrophes, and a letter that has a title case of its own.
    std::vector<std::string> out = {"", "a", "THE", "ghbdtn", "привет", "Превед", "x'y'z", "ǅungla", "ПРИВЕТ"};
    for (std::size_t i = 0; i < count; ++i) {
        std::u32string w = toCodePoints(layout.dict.line(random.below(layout.dict.lines())));
        // The changes overlap by index: 35 is odd and divisible by 5 and 7, so that word is
        // misspelt, capitalised and given a foreign letter, while 2 stays as listed. The foreign
        // letter goes in last and may replace the capital. An empty word has no letter to change
        // and is left alone.
        if (i % 2 == 1 && !w.empty()) w = bench::misspell(w, alphabet, 1 + static_cast<int>(random.below(2)), random);
        if (i % 5 == 0 && !w.empty()) w[0] = toUpper(w[0]);
        if (i % 7 == 0 && !w.empty()) w[random.below(w.size())] = foreign[random.below(foreign.size())];
        out.push_back(toUtf8(w));
    }
    return out;
}

class ShippedIndex : public ::testing::TestWithParam<Language> {};

TEST_P(ShippedIndex, IsWhatTheEngineBuildsFromItsListToday) {
    // The index linked in is not stale: the engine built now writes it byte for byte.
    const auto embedded = embeddedStatisticsIndex(GetParam().file);
    ASSERT_TRUE(embedded.has_value());
    const std::string built = buildStatisticsIndex(*embeddedWordList(GetParam().file));
    ASSERT_FALSE(built.empty());
    // The sizes must agree before memcmp, which reads built.size() bytes from both.
    ASSERT_EQ(built.size(), embedded->size());
    EXPECT_EQ(std::memcmp(built.data(), embedded->data(), built.size()), 0);
}

TEST_P(ShippedIndex, EveryWordHasTheRankLoadGives) {
    const Layout& loaded = GetParam().loaded();
    const Layout& index = indexed(GetParam());
    // These two checks show that the layouts really come by different ways. If both were built in
    // memory, the rest would compare a thing with itself.
    ASSERT_FALSE(index.statisticsBytes);  // read in place
    ASSERT_TRUE(loaded.statisticsBytes);  // built in memory
    ASSERT_EQ(index.dict.lines(), loaded.dict.lines());
    ASSERT_GT(loaded.dict.lines(), 0u);
    // Counts the mismatches but reports only the first nine, so a wrong index does not flood the
    // log. The check after the loop fails on any number of them.
    std::size_t differ = 0;
    for (std::size_t n = 0; n < loaded.dict.lines(); ++n) {
        const std::string word = loaded.dict.line(n);
        if (index.dict.line(n) != word && ++differ < 10) ADD_FAILURE() << "line " << n;
        if (rank(index, word) != rank(loaded, word)) {
            if (++differ < 10) ADD_FAILURE() << "rank of " << word;
        }
        // Capitals are folded before the look-up, on every 16th word.
        if (n % 16 == 0) {
            const std::string upper = toUtf8(std::u32string(1, toUpper(toCodePoints(word).front()))) +
                                      word.substr(toUtf8(toCodePoints(word).substr(0, 1)).size());
            if (!word.empty() && rank(index, upper) != rank(loaded, upper) && ++differ < 10)
                ADD_FAILURE() << "rank of " << upper;
        }
    }
    EXPECT_EQ(differ, 0u);
    for (const std::string& word : textsAround(loaded, GetParam().seed, 3000))
        EXPECT_EQ(rank(index, word), rank(loaded, word)) << word;
    EXPECT_EQ(rank(index, "no such word in any list"), noRank);
}

TEST_P(ShippedIndex, ScoresHaveTheBitsOfLoadsScores) {
    const Layout& loaded = GetParam().loaded();
    const Layout& index = indexed(GetParam());
    EXPECT_EQ(bitsOf(index.triDef), bitsOf(loaded.triDef));
    std::size_t differ = 0;
    for (std::size_t n = 0; n < loaded.dict.lines(); ++n) {
        const std::string word = loaded.dict.line(n);
        if (bitsOf(score(index, word)) != bitsOf(score(loaded, word)) && ++differ < 10)
            ADD_FAILURE() << "score of " << word;
    }
    EXPECT_EQ(differ, 0u);
    // Each test adds its own offset to the seed (none, 100, 200, 300), so the random texts differ
    // from test to test.
    for (const std::string& word : textsAround(loaded, GetParam().seed + 100, 5000))
        EXPECT_EQ(bitsOf(score(index, word)), bitsOf(score(loaded, word))) << word;
}

TEST_P(ShippedIndex, CorrectionsAreThoseOfLoad) {
    const Layout& loaded = GetParam().loaded();
    const Layout& index = indexed(GetParam());
    bench::HardWordOptions hard;
    hard.count = 2000;
    hard.seed = GetParam().seed;
    std::vector<std::string> words = bench::hardWords(loaded, hard);
    // Russian and English have a standard set of hard words besides the generated ones. Ukrainian
    // is tested on the generated words and the texts around its list.
    if (loaded.Name == "ru") {
        const auto standard = bench::hardRussianWords(loaded);
        words.insert(words.end(), standard.begin(), standard.end());
    } else if (loaded.Name == "en") {
        const auto standard = bench::hardEnglishWords(loaded);
        words.insert(words.end(), standard.begin(), standard.end());
    }
    const auto around = textsAround(loaded, GetParam().seed + 200, 1000);
    words.insert(words.end(), around.begin(), around.end());
    WordSet exceptions;
    // Makes one of the tested words an exception, so the comparison also covers a call in which
    // the exceptions matter.
    exceptions.insert(words[3]);
    std::size_t corrected = 0;
    for (const std::string& word : words) {
        const std::optional<std::string> a = Correct(index, word, exceptions), b = Correct(loaded, word, exceptions);
        // Checked apart from the text, because value_or("") gives the same for no correction and
        // for an empty one.
        EXPECT_EQ(a.has_value(), b.has_value()) << word;
        EXPECT_EQ(a.value_or(""), b.value_or("")) << word;
        corrected += b.has_value();
    }
    EXPECT_GT(corrected, words.size() / 10);  // the sets do exercise the search
}

INSTANTIATE_TEST_SUITE_P(Lists, ShippedIndex, ::testing::ValuesIn(languages),
                         [](const auto& p) { return std::string(p.param.name); });

// English with each second language.
class ShippedIndexPair : public ::testing::TestWithParam<Language> {};

// Types words of both languages as key presses and asks for a decision with each layout active in
// turn. The first layout passed to ShouldSwitch is the active one, the second the one it could
// switch to. Both calls get the same keys, so a difference can only come from the statistics.
TEST_P(ShippedIndexPair, SwitchDecisionsAreThoseOfLoad) {
    const Language& english = languages[0];
    const Layout &enLoaded = english.loaded(), &enIndex = indexed(english);
    const Layout &altLoaded = GetParam().loaded(), &altIndex = indexed(GetParam());
    const WordSet exceptions;
    std::size_t switched = 0, compared = 0;
    // Words of each language, typed with either layout active.
    for (const Layout* source : {&enLoaded, &altLoaded}) {
        for (const std::string& word : textsAround(*source, GetParam().seed + 300, 2000)) {
            // A word with a letter its layout has no key for is never typed.
            const std::optional<std::vector<Key>> keys = keysOf(*source, word);
            if (!keys) continue;
            for (const bool englishActive : {true, false}) {
                const bool a = ShouldSwitch(*keys, englishActive ? enIndex : altIndex,
                                            englishActive ? altIndex : enIndex, exceptions);
                const bool b = ShouldSwitch(*keys, englishActive ? enLoaded : altLoaded,
                                            englishActive ? altLoaded : enLoaded, exceptions);
                EXPECT_EQ(a, b) << word;
                switched += b;
                ++compared;
            }
        }
    }
    // More than one decision in twenty must be to switch, or the two sides could agree by never
    // switching.
    EXPECT_GT(switched, compared / 20);
}

INSTANTIATE_TEST_SUITE_P(Lists, ShippedIndexPair, ::testing::Values(languages[1], languages[2]),
                         [](const auto& p) { return std::string(p.param.name); });

// Made-up lists: the index load builds in memory and the same index as a
// file would hold it, read in place.
struct MadeIndex {
    // The indexed layout reads from bytes, so the two belong together. Moving the struct keeps the
    // vector's storage where it is, but a copy's layout would still point into the original's
    // bytes.
    Layout loaded;
    std::vector<std::uint64_t> bytes;  // 8-aligned
    Layout indexed;
};

MadeIndex madeIndex(std::string_view listText) {
    MadeIndex m{testing::layoutWithList(MakeEN(), listText), {}, MakeEN()};
    const std::string file = buildStatisticsIndex(testing::gzipOf(listText));
    // Rounds up to whole eight-byte elements, so 17 bytes take three. The span below is given the
    // file's own size, without the padding.
    m.bytes.resize((file.size() + 7) / 8);
    std::memcpy(m.bytes.data(), file.data(), file.size());
    EXPECT_TRUE(openStatisticsIndex(m.indexed, {reinterpret_cast<const unsigned char*>(m.bytes.data()), file.size()}));
    return m;
}

std::span<const unsigned char> bytesOf(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(MadeIndex, RepeatsEmptyLinesAndCarriageReturnsAnswerAsLoad) {
    const MadeIndex m =
        madeIndex("the\r\ncat\n\ncat\nthe\r\n\r\ndog\r\ncatalogue\ncataloge\nr\xC3\xA9sum\xC3\xA9\nthe");
    for (const char* word : {"the", "cat", "", "dog", "catalogue", "cataloge", "CAT", "résumé", "Résumé", "\r", "x"}) {
        EXPECT_EQ(rank(m.indexed, word), rank(m.loaded, word)) << word;
        EXPECT_EQ(bitsOf(score(m.indexed, word)), bitsOf(score(m.loaded, word))) << word;
    }
    for (const char* word : {"catalouge", "Catalogu", "cataloguee", "résume"}) {
        EXPECT_EQ(Correct(m.indexed, word, {}).value_or(""), Correct(m.loaded, word, {}).value_or("")) << word;
    }
    // Pins the answer itself, since the comparisons above would also hold if neither side
    // corrected anything. "catalogue" is one swap away and "cataloge" one dropped letter, both at
    // cost 1, and the lower rank decides.
    EXPECT_EQ(Correct(m.loaded, "catalouge", {}).value_or(""), "catalogue");
    EXPECT_EQ(rank(m.indexed, "cat"), 1);
    EXPECT_EQ(rank(m.indexed, ""), 2);
}

TEST(MadeIndex, LinesTheLettersCannotSpellAreKeptAsTheirBytes) {
    struct Case {
        const char* name;
        std::string list;
        // Null where the list's last line is not valid text, and then no correction is asked for.
        const char* typo;  // corrected to the list's last line
    };
    std::string many;
    for (char32_t cp = 0x430; cp < 0x430 + 62; ++cp) appendUtf8(many, cp);  // 62 letters and the two markers
    const Case cases[] = {
        {"too many letters", "ab\n" + many + "\nщсх\nщсхэж\xD1\x91", "щсхэжж"},
        {"a code point from U+0800 on", "euro\n\xE2\x82\xAC\neuros\xE1\x83\x90", "eurs\xE1\x83\x90"},
        {"bytes that are not UTF-8", "bad\xFF\nbadly\xFF", nullptr},
        {"a line of 255 code points", std::string(255, 'x') + "\nabcdefgh\xC3\xA9", "abcdefgg\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const MadeIndex m = madeIndex(c.list);
        std::size_t start = 0;
        // Splits the list independently of the engine. The last line has no line break, so find
        // gives npos and min turns that into the end of the text; start then passes the size and
        // the loop ends.
        for (std::size_t n = 0; start <= c.list.size(); ++n) {
            const std::size_t end = std::min(c.list.find('\n', start), c.list.size());
            const std::string line = c.list.substr(start, end - start);
            for (const Layout* layout : {&m.loaded, &m.indexed}) {
                EXPECT_EQ(layout->dict.line(n), line) << c.name << " line " << n;
                EXPECT_EQ(layout->dict.find(line), static_cast<std::int64_t>(n)) << c.name << " line " << n;
                // The rank is looked up by the lower-cased word, so a line that lower-casing
                // changes can be found by its exact bytes but has no rank.
                EXPECT_EQ(rank(*layout, line), lowerCase(line) == line ? static_cast<std::int64_t>(n) : noRank)
                    << c.name << " line " << n;
            }
            start = end + 1;
        }
        if (c.typo) {
            EXPECT_EQ(Correct(m.loaded, c.typo, {}).value_or(""), m.loaded.dict.line(m.loaded.dict.lines() - 1))
                << c.name;
            EXPECT_EQ(Correct(m.indexed, c.typo, {}), Correct(m.loaded, c.typo, {})) << c.name;
        }
    }
}

TEST(MadeIndex, ACopyOfTheLayoutKeepsTheStatistics) {
    Layout copy = MakeEN();
    {
        Layout original = testing::layoutWithList(MakeEN(), "alpha\nbeta\ngamma");
        copy = original;
        // By the end of this block both the original and the layout moved out of it are gone. The
        // copy can answer afterwards only if it keeps alive, by itself, the statistics it points
        // into.
        Layout moved = std::move(original);
        EXPECT_EQ(rank(moved, "beta"), 1);
    }
    EXPECT_EQ(rank(copy, "gamma"), 2);
    EXPECT_EQ(copy.dict.line(0), "alpha");
}

TEST(MadeIndex, BytesThatAreNoIndexOfThisVersionAreNotOpened) {
    const std::string good = buildStatisticsIndex(testing::gzipOf("alpha\nbeta\ngamma"));
    struct Case {
        const char* name;
        std::size_t offset;  // where a byte is changed
        unsigned char value;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"version", 8, 3},
        {"size", 16, 1},
        {"lineBits", 40, 0x7F},
        {"a section beyond the end", 48 + 8 * 16 + 6, 0x7F},
        {"a section not on 8 bytes", 48 + 16 * 2, 0x04},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        // An exclusive or with a nonzero value changes the byte whatever it held, while storing a
        // fixed value could leave it as it was and test nothing.
        bytes[c.offset] = static_cast<char>(static_cast<unsigned char>(bytes[c.offset]) ^ c.value);
        Layout layout = MakeEN();
        EXPECT_FALSE(openStatisticsIndex(layout, bytesOf(bytes))) << c.name;
        // A refused index must leave the layout without statistics, not half filled.
        EXPECT_TRUE(layout.dict.numberOf.empty()) << c.name;
    }
    // Cut short, read from an address no array of it can start at, written
    // in the other byte order.
    Layout layout = MakeEN();
    EXPECT_TRUE(openStatisticsIndex(layout, bytesOf(good)));
    // The good index has just filled the layout. It starts afresh here so that the last check of
    // the test can tell whether one of the three refused openings left something behind.
    layout = MakeEN();
    EXPECT_FALSE(openStatisticsIndex(layout, bytesOf(good).first(good.size() - 8)));
    // The byte put in front is skipped again by subspan, so the index is whole and correct but
    // starts at an odd address. Only the alignment can be the reason for the refusal.
    std::string shifted = "\x01" + good;
    EXPECT_FALSE(openStatisticsIndex(layout, bytesOf(shifted).subspan(1)));
    const std::endian other = std::endian::native == std::endian::little ? std::endian::big : std::endian::little;
    const std::string swapped = buildStatisticsIndex(testing::gzipOf("alpha\nbeta\ngamma"), other);
    // With the same size, the index in the other byte order cannot be refused merely for its
    // length.
    ASSERT_EQ(swapped.size(), good.size());
    EXPECT_FALSE(openStatisticsIndex(layout, bytesOf(swapped)));
    EXPECT_TRUE(layout.dict.numberOf.empty());
}

}  // namespace
}  // namespace klv
