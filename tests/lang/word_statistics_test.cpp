/*
 * Checks what loading a gzip word list leaves in a layout, and what rank, score and the buckets
 * then answer. Small texts are compressed in the test and loaded into a fresh layout, so that
 * their weights can be worked out by hand; the shipped lists are loaded once, shared, and compared
 * with recorded figures. The total weight is recovered from triDef. The recorded ranks, scores and
 * counts belong to the embedded lists and have to change together with them.
 */
#include "lang/word_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gzip_fixture.h"
#include "lang/embedded/embedded_data.h"
#include "lang/list_counting.h"
#include "lang/unicode.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

using testing::gzipOf;
using testing::GzipWriter;
using testing::loadedEN;
using testing::loadedRU;
using testing::loadedUK;

// Callers pass temporary byte vectors, so the returned layout must not refer to the bytes after
// loading.
Layout loadedFrom(std::span<const unsigned char> bytes) {
    Layout layout = MakeEN();
    loadGzip(layout, bytes);
    return layout;
}

double weight(int line) {
    return 1.0 / std::sqrt(line + 20.0);
}
// Inverts triDef = ln(0.02 / total). A triDef of -12.769 gives about 7023. It needs a layout with
// statistics, since a triDef of 0 would give 0.02 whatever was read.
double totalOf(const Layout& layout) {
    return 0.02 / std::exp(layout.triDef);
}

// The state of a layout without statistics: triDef is exactly 0, so the score is 0 for a word and
// its rank is noRank.
void expectNothingLoaded(const Layout& layout) {
    EXPECT_TRUE(layout.dict.empty());
    EXPECT_TRUE(layout.tri.empty());
    EXPECT_EQ(layout.buckets.size(), 0u);
    EXPECT_EQ(layout.triDef, 0.0);
    EXPECT_EQ(rank(layout, "the"), noRank);
    EXPECT_EQ(score(layout, "the"), 0.0);
}

TEST(Load, LeavesEverythingEmptyForAnUnknownName) {
    Layout layout = MakeEN();
    load(layout, "de.txt.gz");
    expectNothingLoaded(layout);
}

TEST(Load, LeavesEverythingEmptyForABadHeader) {
    const std::string notGzip = "the\nof\nand\n";
    std::vector<unsigned char> bytes(notGzip.begin(), notGzip.end());
    expectNothingLoaded(loadedFrom(bytes));

    std::vector<unsigned char> badMethod = gzipOf("the\nof");
    badMethod[2] = 7;  // compression method other than deflate
    expectNothingLoaded(loadedFrom(badMethod));

    std::vector<unsigned char> headerOnly = gzipOf("the\nof");
    // A gzip header takes at least ten bytes, so five end inside it.
    headerOnly.resize(5);
    expectNothingLoaded(loadedFrom(headerOnly));
    expectNothingLoaded(loadedFrom({}));
}

TEST(Load, KeepsTheLinesReadBeforeTheListIsCutShort) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += 'w';
        text += std::to_string(i);
        text += '\n';
    }
    text += "last";
    std::vector<unsigned char> bytes = gzipOf(text);
    // Half the compressed bytes still hold the early lines but not the end. Where exactly the cut
    // falls depends on the compression, so only lines far from it are checked.
    bytes.resize(bytes.size() / 2);
    Layout layout = loadedFrom(bytes);
    EXPECT_EQ(rank(layout, "w0"), 0);
    EXPECT_EQ(rank(layout, "w100"), 100);
    EXPECT_EQ(rank(layout, "last"), noRank);
    EXPECT_FALSE(layout.tri.empty());
    EXPECT_LT(layout.triDef, 0.0);
}

TEST(Load, KeepsTheLinesReadBeforeCorruptDataInTheMiddle) {
    // Stored blocks make the position of the second block's length fields known.
    GzipWriter writer(Z_NO_COMPRESSION);
    // A full flush ends the block on a byte boundary, so the next block starts exactly at the
    // current output size.
    writer.write("alpha\nbeta\ngamma\n", Z_FULL_FLUSH);
    const std::size_t secondBlock = writer.out.size();
    writer.write("delta\nepsilon", Z_FINISH);
    std::vector<unsigned char> bytes = writer.out;
    ASSERT_GT(bytes.size(), secondBlock + 5);
    // A stored block starts with one header byte, then its length in two bytes, low byte first,
    // then the complement of that length in two more.
    const unsigned len = bytes[secondBlock + 1] | (bytes[secondBlock + 2] << 8);
    const unsigned nlen = bytes[secondBlock + 3] | (bytes[secondBlock + 4] << 8);
    // Length and complement must differ in all 16 bits; this confirms that the offset really
    // points at the second block.
    ASSERT_EQ(len ^ nlen, 0xFFFFu);
    // The undamaged stream yields all five lines, so what is missing below is due to the changed
    // byte alone.
    ASSERT_EQ(rank(loadedFrom(bytes), "epsilon"), 4);

    // The length no longer matches its complement, so inflate rejects the block before giving out
    // any of its bytes, and delta is lost as well as epsilon.
    bytes[secondBlock + 3] ^= 0xFF;
    Layout layout = loadedFrom(bytes);
    EXPECT_EQ(rank(layout, "alpha"), 0);
    EXPECT_EQ(rank(layout, "gamma"), 2);
    EXPECT_EQ(rank(layout, "delta"), noRank);
    EXPECT_EQ(rank(layout, "epsilon"), noRank);
    // A word has as many trigrams as code points, because of the start and end marks: 5 for alpha,
    // 4 for beta and 5 for gamma.
    EXPECT_NEAR(totalOf(layout), 5 * weight(0) + 4 * weight(1) + 5 * weight(2), 1e-9);
    EXPECT_EQ(layout.buckets.wordCount(), 3u);
}

// A line of exactly maxLineBytes is an ordinary line and the next one gets rank 2. One byte more
// ends the reading, so even the short line after it is not entered.
TEST(Load, StopsReadingAtALineOverTheLimit) {
    const std::string atLimit(maxLineBytes, 'x');
    const std::string overLimit(maxLineBytes + 1, 'y');
    Layout fits = loadedFrom(gzipOf("abc\n" + atLimit + "\ndef"));
    EXPECT_EQ(rank(fits, atLimit), 1);
    EXPECT_EQ(rank(fits, "def"), 2);

    Layout stops = loadedFrom(gzipOf("abc\n" + overLimit + "\ndef"));
    EXPECT_EQ(rank(stops, "abc"), 0);
    EXPECT_EQ(rank(stops, overLimit), noRank);
    EXPECT_EQ(rank(stops, "def"), noRank);
    // Only the three trigrams of abc are counted, a total of about 0.671; nothing of the overlong
    // line may be added.
    EXPECT_NEAR(totalOf(stops), 3 * weight(0), 1e-12);
}

// A valid stream that yields no trigram must leave the layout as one without
// statistics, not with ln(0.02 / 0) as the default (which made every score
// infinite).
TEST(Load, LeavesNoStatisticsWhenTheStreamYieldsNoTrigram) {
    // Three ways to have no trigram: no text, empty lines only, and a first line over the limit,
    // which stops the reading before b.
    const std::string streams[] = {"", "\n\n\r\n", std::string(maxLineBytes + 1, 'a') + "\nb"};
    for (const std::string& text : streams) {
        Layout layout = loadedFrom(gzipOf(text));
        EXPECT_EQ(layout.triDef, 0.0) << text.size();
        EXPECT_EQ(score(layout, "the"), 0.0) << text.size();
        EXPECT_EQ(score(layout, ""), 0.0) << text.size();
        EXPECT_TRUE(layout.tri.empty()) << text.size();
    }
}

TEST(Load, GivesARepeatedWordItsFirstRankButCountsEveryLine) {
    Layout layout = loadedFrom(gzipOf("abc\ncde\nabc\nefg"));
    EXPECT_EQ(rank(layout, "abc"), 0);
    EXPECT_EQ(rank(layout, "efg"), 3);
    const double total = 3 * (weight(0) + weight(1) + weight(2) + weight(3));
    EXPECT_NEAR(totalOf(layout), total, 1e-12);
    EXPECT_NEAR(score(layout, "abc"), std::log((weight(0) + weight(2)) / total), 1e-12);
    EXPECT_EQ(layout.dict.size(), 3u);
    EXPECT_EQ(layout.buckets.wordCount(), 3u);  // the repeat is no second candidate
    // One bucket each for three-letter words starting with a, c and e.
    EXPECT_EQ(layout.buckets.size(), 3u);
}

TEST(Load, EntersAnEmptyLineAsTheEmptyWordWithoutTrigrams) {
    Layout layout = loadedFrom(gzipOf("abc\n\ndef"));
    EXPECT_EQ(rank(layout, ""), 1);
    EXPECT_EQ(rank(layout, "def"), 2);
    EXPECT_NEAR(totalOf(layout), 3 * (weight(0) + weight(2)), 1e-12);
    EXPECT_EQ(score(layout, ""), layout.triDef);
}

TEST(Load, DropsACarriageReturnOnlyBeforeALineFeedAndNoLineAfterTheLastOne) {
    Layout layout = loadedFrom(gzipOf("abc\r\ndef\nghi\r"));
    EXPECT_EQ(rank(layout, "abc"), 0);
    // The last line has no line feed, so its carriage return belongs to the word.
    EXPECT_EQ(rank(layout, "ghi\r"), 2);
    EXPECT_EQ(rank(layout, "ghi"), noRank);

    Layout finalFeed = loadedFrom(gzipOf("abc\n"));
    EXPECT_EQ(finalFeed.dict.size(), 1u);
    // Had the final line feed opened another line, the empty word would have rank 1.
    EXPECT_EQ(rank(finalFeed, ""), noRank);
    EXPECT_NEAR(totalOf(finalFeed), 3 * weight(0), 1e-12);
}

TEST(Load, ReadsAListOfSeveralGzipMembers) {
    std::vector<unsigned char> bytes = gzipOf("abc\n");
    std::vector<unsigned char> second = gzipOf("def");
    bytes.insert(bytes.end(), second.begin(), second.end());
    // The members are read as one text, so line numbers run on from the first into the second.
    EXPECT_EQ(rank(loadedFrom(bytes), "def"), 1);
}

// ---- the shipped lists ---------------------------------------------------

struct RankCase {
    const Layout& (*layout)();
    const char* word;
    std::int64_t rank;
};

// Ranks are line numbers in the shipped lists. A word at 200000 or beyond still has a rank
// although the buckets leave it out, and the empty word has none because the English list has no
// empty line.
const RankCase rankCases[] = {
    {loadedEN, "the", 0},
    {loadedEN, "The", 0},
    {loadedEN, "THE", 0},
    {loadedEN, "hello", 1930},
    {loadedEN, "don't", 67},
    {loadedEN, "cobit", 200000},
    {loadedEN, "xqzvk", noRank},
    {loadedEN, "", noRank},
    {loadedRU, "в", 0},
    {loadedRU, "привет", 761},
    {loadedRU, "ПРИВЕТ", 761},
    {loadedRU, "как", 8},
    {loadedRU, "разводишь", 200000},
    {loadedRU, "превед", 222822},
    {loadedRU, "карова", 363926},
    {loadedRU, "hello", noRank},
    {loadedUK, "в", 0},
    {loadedUK, "привіт", 880},
    {loadedUK, "Привіт", 880},
};

TEST(Rank, GivesTheZeroBasedLineOfTheLowerCasedWord) {
    for (const RankCase& c : rankCases) {
        EXPECT_EQ(rank(c.layout(), c.word), c.rank) << c.word;
    }
}

struct ModelFigures {
    const char* name;
    const Layout& (*layout)();
    double total;
    double triDef;
    std::size_t trigrams;
    // Smaller than the 200000 ranks the buckets cover, because words of one or two code points are
    // left out: for English 200000 - 199298 = 702 of them.
    std::size_t bucketWords;
    std::size_t buckets;
    std::size_t lines;
};

const ModelFigures modelFigures[] = {
    {"en", loadedEN, 7023.189, -12.769, 15317, 199298, 428, 250000},
    {"ru", loadedRU, 10573.064, -13.178, 15971, 199288, 507, 400000},
    {"uk", loadedUK, 10521.600, -13.173, 17101, 199293, 547, 400000},
};

TEST(Load, BuildsTheModelOfEachShippedList) {
    for (const ModelFigures& f : modelFigures) {
        const Layout& layout = f.layout();
        EXPECT_EQ(layout.dict.lines(), f.lines) << f.name;
        // The same figure as for lines(), which holds only while a list repeats no word.
        EXPECT_EQ(layout.dict.size(), f.lines) << f.name;
        // Much tighter than the check of triDef below: an error of 0.001 there would allow the
        // English total to be off by about 7.
        EXPECT_NEAR(totalOf(layout), f.total, 0.001) << f.name;
        EXPECT_NEAR(layout.triDef, f.triDef, 0.001) << f.name;
        EXPECT_EQ(layout.tri.size(), f.trigrams) << f.name;
        EXPECT_EQ(layout.buckets.wordCount(), f.bucketWords) << f.name;
        EXPECT_EQ(layout.buckets.size(), f.buckets) << f.name;
    }
}

// Shows that no entry is in the wrong place, but not that none is missing; the word counts in the
// table above cover that.
TEST(Buckets, HoldOnlyFrequentWordsOfThreeCodePointsUnderTheirOwnKey) {
    for (const ModelFigures& f : modelFigures) {
        const Layout& layout = f.layout();
        for (const IndexedBuckets::Bucket& bucket : layout.buckets.buckets) {
            ASSERT_GE(bucket.n, 3u) << f.name;
            for (std::uint32_t e = bucket.begin; e < bucket.end; ++e) {
                const std::uint32_t r = layout.buckets.entries[e].rank;
                ASSERT_LT(r, 200000u) << f.name;
                const std::u32string word = toCodePoints(layout.dict.line(r));
                ASSERT_EQ(word.size(), bucket.n) << f.name;
                ASSERT_EQ(word[0], bucket.first) << f.name;
            }
        }
    }
}

TEST(Buckets, TakeTheLastCandidateRankButNotTheCeiling) {
    const Layout& en = loadedEN();
    // Looks through the one bucket for that first letter and length. find gives null when there is
    // no such bucket, which counts as not found.
    auto inBucket = [&](char32_t first, std::uint32_t n, std::uint32_t r) {
        const IndexedBuckets::Bucket* bucket = en.buckets.find(first, n);
        if (!bucket) return false;
        for (std::uint32_t e = bucket->begin; e < bucket->end; ++e)
            if (en.buckets.entries[e].rank == r) return true;
        return false;
    };
    EXPECT_TRUE(inBucket(U'c', 6, 199999));   // "coatis"
    EXPECT_FALSE(inBucket(U'c', 5, 200000));  // "cobit", still in dict
    EXPECT_EQ(en.buckets.find(U't', 2), nullptr);
}

// The buckets the counting fills as the list streams in are those its
// dictionary implies: every word at its first line below bucketRankLimit, of
// three code points or more, under (first code point, count), in rank order,
// the buckets in key order.
TEST(CountList, BucketsWhatItsDictionaryImplies) {
    // Calls the counting step directly, without a layout, so the buckets are checked as countList
    // leaves them.
    CountedList list;
    ASSERT_TRUE(countList(list, *embeddedWordList("uk.txt.gz")));
    std::map<std::pair<char32_t, std::uint32_t>, std::vector<std::uint32_t>> expected;
    const WordDict& dict = list.dict;
    for (std::size_t n = 0; n < dict.lines() && n < static_cast<std::size_t>(bucketRankLimit); ++n) {
        const std::string_view word = dict.line(n);
        // A line whose word was seen earlier is skipped, since the word is entered under its first
        // line only.
        if (dict.find(word) != static_cast<std::int64_t>(n)) continue;
        const std::u32string cps = toCodePoints(word);
        if (cps.size() >= 3)
            expected[{cps[0], static_cast<std::uint32_t>(cps.size())}].push_back(static_cast<std::uint32_t>(n));
    }
    // Must stop the test on a mismatch, as the loop below indexes the buckets by the number of
    // expected keys.
    ASSERT_EQ(list.buckets.size(), expected.size());
    std::size_t b = 0;
    std::uint32_t offset = 0;
    // The map goes through its keys by first code point, then by length, so this also checks the
    // order of the buckets. Each must start where the one before ended: buckets of 5 and 3 words
    // would cover entries 0 to 5 and 5 to 8, ends excluded.
    for (const auto& [key, ranks] : expected) {
        const BucketIndex::Bucket& bucket = list.buckets.buckets[b++];
        ASSERT_EQ(bucket.first, key.first);
        ASSERT_EQ(bucket.n, key.second);
        ASSERT_EQ(bucket.begin, offset);
        ASSERT_EQ(bucket.end, offset + ranks.size());
        for (std::uint32_t r : ranks) ASSERT_EQ(list.buckets.entries[offset++].rank, r);
    }
    // No entries may be left over after the last bucket.
    EXPECT_EQ(list.buckets.wordCount(), offset);
}

struct ScoreCase {
    const Layout& (*layout)();
    const char* word;
    double score;
};

// Scores are mean logarithms, so closer to zero is likelier. ghbdtn is привет typed on the English
// layout: it scores -12.0655 in English, near the English triDef of -12.769, while привет scores
// -6.856 in Russian.
const ScoreCase scoreCases[] = {
    {loadedEN, "the", -7.176},     {loadedEN, "THE", -7.176},     {loadedEN, "ghbdtn", -12.0655},
    {loadedEN, "ghtdtl", -11.378}, {loadedEN, "kubectl", -9.330}, {loadedEN, "teh", -9.064},
    {loadedRU, "привет", -6.856},  {loadedRU, "Привет", -6.856},  {loadedRU, "превед", -7.3745},
};

TEST(Score, AveragesTheTrigramLogProbabilitiesOfTheLowerCasedWord) {
    for (const ScoreCase& c : scoreCases) {
        EXPECT_NEAR(score(c.layout(), c.word), c.score, 0.001) << c.word;
    }
}

// A single letter has one trigram, so its score must equal the stored value exactly. The mean of
// several equal values may be rounded, so the last check allows for a tiny difference.
TEST(Score, GivesTriDefForTheEmptyWordAndTheSingleTrigramForOneLetter) {
    const Layout& en = loadedEN();
    EXPECT_EQ(score(en, ""), en.triDef);
    const double* a = trigramValue(en, U'^', U'a', U'$');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(score(en, "a"), *a);
    EXPECT_EQ(score(en, "A"), *a);
    // A word of unseen trigrams only scores triDef.
    EXPECT_DOUBLE_EQ(score(en, "жжж"), en.triDef);
}

}  // namespace
}  // namespace klv
