// The compact tables of the statistics (packed trigram keys, dense trigram
// counts, open-addressing tables, offsets into the inflated list, the bucket
// index, the chunked inflate) must hold exactly what a plain build with
// string-keyed maps holds, to the last bit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hard_words.h"
#include "lang/embedded/embedded_data.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

// Every member in turn; stops at the first error, keeping what came out.
std::string plainInflate(std::span<const unsigned char> bytes) {
    std::string out;
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a zlib
    // one.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return out;
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    std::vector<char> chunk(1 << 16);
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // Appended before rc is looked at, so the bytes produced by a call that ends the stream or
        // fails are kept too.
        out.append(chunk.data(), chunk.size() - zs.avail_out);
        // A member has ended with input left over. The reset keeps the input position, so the next
        // member is read from the byte after this one.
        if (rc == Z_STREAM_END && zs.avail_in > 0) {
            inflateReset(&zs);
            continue;
        }
        // The end of the last member leaves the loop here, and so does a truncated stream: with no
        // input left, inflate can make no progress and returns Z_BUF_ERROR.
        if (rc != Z_OK) break;
    }
    inflateEnd(&zs);
    return out;
}

// Compresses the text into one complete gzip member. The single deflate call with Z_FINISH needs
// room for the whole output at once, which is why the buffer is sized by deflateBound and cut down
// to the written bytes afterwards.
std::vector<unsigned char> gzipMember(std::string_view text) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&zs, static_cast<uLong>(text.size())) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
    return out;
}

// The statistics built the plain way: one line at a time, string keys.
struct PlainStatistics {
    // Maps each distinct word to the zero-based number of the first line that holds it.
    std::unordered_map<std::string, std::int64_t> dict;
    // Natural logarithm of each trigram's share of the total weight, keyed by the trigram in
    // UTF-8.
    std::unordered_map<std::string, double> tri;
    // The value an unseen trigram scores.
    double triDef = 0;
    // Lines as read, repeats and empty ones included, so the index is the line number.
    std::vector<std::string> lines;
};

// Marks the start and end of a word so that its edges form trigrams of their own. A word of n code
// points gives n trigrams: "the" becomes ^the$ with ^th, the and he$. The empty word becomes ^$,
// too short for any.
std::u32string framed(std::string_view word) {
    std::u32string out(1, U'^');
    out += toCodePoints(word);
    out.push_back(U'$');
    return out;
}

// Floating-point sums depend on their order, so the weights are added one trigram at a time in
// list order. Grouping them or multiplying by a count could change the last bits, which the tests
// compare.
PlainStatistics plainBuild(const std::string& text) {
    PlainStatistics s;
    std::unordered_map<std::string, double> counts;
    double total = 0;
    std::size_t pos = 0;
    // The condition on pos means a final line feed starts no further empty line, while n still
    // advances over empty lines in the middle.
    for (std::int64_t n = 0; pos < text.size(); ++n) {
        const std::size_t lf = text.find('\n', pos);
        std::string word = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        // The length is taken before a carriage return is dropped. A line of 65535 bytes is still
        // read; a longer one ends the reading, and everything after it is ignored.
        if (word.size() > 65535) break;
        // Only a carriage return followed by a line feed is dropped, so a last line "cat\r" keeps
        // its own.
        if (lf != std::string::npos && !word.empty() && word.back() == '\r') word.pop_back();
        s.lines.push_back(word);
        // emplace leaves an existing entry alone, so a repeated word keeps its first line number
        // although its trigrams are counted again below.
        s.dict.emplace(word, n);
        const double w = 1 / std::sqrt(static_cast<double>(n) + 20.0);
        const std::u32string cps = framed(word);
        // Written as i + 3 because size() - 3 would wrap around for the two code points of a
        // framed empty word.
        for (std::size_t i = 0; i + 3 <= cps.size(); ++i) {
            counts[toUtf8(cps.substr(i, 3))] += w;
            total += w;
        }
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    // Runs after the whole list is read, since each share needs the final total.
    for (const auto& [trigram, count] : counts) s.tri[trigram] = std::log(count / total);
    // No trigram at all leaves the layout without statistics (triDef 0).
    s.triDef = total == 0.0 ? 0.0 : std::log(0.02 / total);
    return s;
}

// Mean of the trigram values of the lower-cased word, with triDef standing in for unseen trigrams.
// The empty word returns early, as it has no trigrams and the mean would divide by zero.
double plainScore(const PlainStatistics& s, std::string_view word) {
    const std::u32string cps = framed(lowerCase(word));
    if (cps.size() < 3) return s.triDef;
    double sum = 0;
    for (std::size_t i = 0; i + 3 <= cps.size(); ++i) {
        auto it = s.tri.find(toUtf8(cps.substr(i, 3)));
        sum += it != s.tri.end() ? it->second : s.triDef;
    }
    return sum / static_cast<double>(cps.size() - 2);
}

// Comparing the representation is stricter than ==, since it tells 0.0 from -0.0. memcpy reads it
// without breaking the aliasing rules.
std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Equal sizes together with every plain trigram being found rule out extra entries in the compact
// table, so one direction of lookup is enough.
void expectSameTrigrams(const Layout& layout, const PlainStatistics& s) {
    EXPECT_EQ(layout.tri.size(), s.tri.size());
    EXPECT_EQ(bitsOf(layout.triDef), bitsOf(s.triDef));
    for (const auto& [trigram, value] : s.tri) {
        const std::u32string cps = toCodePoints(trigram);
        const double* fast = trigramValue(layout, cps[0], cps[1], cps[2]);
        ASSERT_NE(fast, nullptr) << trigram;
        EXPECT_EQ(bitsOf(*fast), bitsOf(value)) << trigram;
    }
}

// lines() counts repeats and size() does not. For a repeated word, find must return the number of
// its first line, not the n being checked.
void expectSameRanks(const Layout& layout, const PlainStatistics& s) {
    EXPECT_EQ(layout.dict.lines(), s.lines.size());
    EXPECT_EQ(layout.dict.size(), s.dict.size());
    // EXPECT_EQ does not stop the function, so the loop is bounded by both counts and a mismatch
    // cannot lead to reading past either end.
    for (std::size_t n = 0; n < s.lines.size() && n < layout.dict.lines(); ++n) {
        EXPECT_EQ(layout.dict.line(n), s.lines[n]);
        EXPECT_EQ(layout.dict.find(s.lines[n]), s.dict.at(s.lines[n])) << s.lines[n];
    }
}

// Rebuilds the buckets from the plain dictionary, collects those of the index into a second map,
// and compares the two. Along the way each entry's letters are checked against its line.
void expectSameBuckets(const Layout& layout, const PlainStatistics& s) {
    std::map<std::pair<char32_t, std::uint32_t>, std::vector<std::int64_t>> expected;
    for (const auto& [word, r] : s.dict) {
        const std::u32string cps = toCodePoints(word);
        // Going over the dictionary rather than the lines enters a repeated word once, under its
        // first rank.
        if (r < bucketRankLimit && cps.size() >= 3)
            expected[{cps[0], static_cast<std::uint32_t>(cps.size())}].push_back(r);
    }
    // The hash map yields words in no fixed order, so the expected ranks need sorting. The built
    // ones are left unsorted, so the comparison also checks that the index keeps rank order.
    for (auto& [key, ranks] : expected) std::sort(ranks.begin(), ranks.end());
    const IndexedBuckets& index = layout.buckets;
    const IndexedWords& dict = layout.dict;
    std::map<std::pair<char32_t, std::uint32_t>, std::vector<std::int64_t>> built;
    for (const IndexedBuckets::Bucket& bucket : index.buckets) {
        for (std::uint32_t e = bucket.begin; e < bucket.end; ++e) {
            const std::uint32_t r = index.entries[e].rank;
            built[{bucket.first, bucket.n}].push_back(r);
            ASSERT_EQ(toUtf8(dict.codePoints(r)), toUtf8(toCodePoints(s.lines.at(r))));
            // A bucket marked unspelt has no run of letters to compare.
            if (bucket.letters == IndexedBuckets::unspelt) continue;
            // The letters side by side spell the word.
            std::u32string spelt;
            // Each word takes bucket.n consecutive letters. In a bucket of five-letter words the
            // third entry has e - bucket.begin = 2, so its letters are at offsets 10 to 14 from
            // bucket.letters.
            for (std::uint32_t k = 0; k < bucket.n; ++k)
                spelt.push_back(dict.codePointOf[dict.words[bucket.letters + (e - bucket.begin) * bucket.n + k]]);
            ASSERT_EQ(toUtf8(spelt), s.lines.at(r));
        }
    }
    EXPECT_TRUE(built == expected);
    // Two buckets with the same key would have been merged in the map above; the number of buckets
    // shows that up.
    EXPECT_EQ(layout.buckets.size(), expected.size());
}

struct Language {
    const char* name;
    const char* file;
    // Called inside the tests only, so naming the languages as parameters loads no list.
    const Layout& (*loaded)();
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Language& language, std::ostream* os) {
    *os << language.name;
}

class ShippedListExactness : public ::testing::TestWithParam<Language> {
protected:
    // Builds each list's plain statistics at first use and shares them among the tests of this
    // suite. The returned reference stays valid when other files are added, because std::map does
    // not move its elements. The file must name an embedded list.
    static const PlainStatistics& plain(const char* file) {
        static std::map<std::string, PlainStatistics> built;
        auto it = built.find(file);
        if (it == built.end()) it = built.emplace(file, plainBuild(plainInflate(*embeddedWordList(file)))).first;
        return it->second;
    }
};

TEST_P(ShippedListExactness, EveryTrigramHasTheBitsOfAPlainCount) {
    const PlainStatistics& s = plain(GetParam().file);
    // An empty table would let the comparison loop pass without checking anything.
    ASSERT_FALSE(s.tri.empty());
    expectSameTrigrams(GetParam().loaded(), s);
}

TEST_P(ShippedListExactness, ScoresHaveTheBitsOfAPlainSum) {
    const Layout& layout = GetParam().loaded();
    const PlainStatistics& s = plain(GetParam().file);
    // A fixed seed gives the same words on each run, so a failure can be repeated.
    bench::SeededRandom random{99};
    std::vector<std::string> words = {"", "a", "THE", "ghbdtn", "привет", "Превед", "x'y'z", "ǅungla"};
    for (int i = 0; i < 3000; ++i) {
        std::u32string w = toCodePoints(s.lines[random.below(s.lines.size())]);
        // Odd rounds misspell the word, which brings in unseen trigrams, and each fifth round
        // capitalises it, which exercises the lower-casing. Round 2 leaves the word as listed, and
        // round 5 does both.
        if (i % 2 == 1) w = bench::misspell(w, bench::alphabetOf(layout), 2, random);
        if (i % 5 == 0) w[0] = toUpper(w[0]);
        words.push_back(toUtf8(w));
    }
    for (const std::string& word : words) EXPECT_EQ(bitsOf(score(layout, word)), bitsOf(plainScore(s, word))) << word;
}

TEST_P(ShippedListExactness, EveryLineHasTheRankOfItsFirstOccurrence) {
    const Layout& layout = GetParam().loaded();
    expectSameRanks(layout, plain(GetParam().file));
    EXPECT_EQ(rank(layout, "no such word in any list"), noRank);
}

TEST_P(ShippedListExactness, BucketsHoldEveryFrequentWordUnderItsKeyInRankOrder) {
    expectSameBuckets(GetParam().loaded(), plain(GetParam().file));
}

// The last argument turns the language name into the test name suffix, so the names must be unique
// and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Lists, ShippedListExactness,
                         ::testing::Values(Language{"English", "en.txt.gz", &testing::loadedEN},
                                           Language{"Russian", "ru.txt.gz", &testing::loadedRU},
                                           Language{"Ukrainian", "uk.txt.gz", &testing::loadedUK}),
                         [](const auto& p) { return std::string(p.param.name); });

// Lists unlike the shipped ones, for the paths the shipped ones never take.
std::string manyWords(std::size_t count, std::u32string_view alphabet, std::uint64_t seed) {
    // The same seed gives the same text. Words have at least one letter, so no line is empty, and
    // no line feed follows the last word. Words can repeat.
    bench::SeededRandom random{seed};
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::u32string w;
        const std::size_t length = 1 + random.below(12);
        for (std::size_t k = 0; k < length; ++k) w.push_back(alphabet[random.below(alphabet.size())]);
        if (i > 0) text += '\n';
        text += toUtf8(w);
    }
    return text;
}

// Gzip members placed one after the other form a valid gzip file whose content is the joined text.
std::vector<unsigned char> concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name becomes part of the test name, so it has to be a plain identifier.
struct SyntheticList {
    const char* name;
    std::vector<unsigned char> gzip;
};

std::vector<SyntheticList> syntheticLists() {
    const std::string overLong(70000, 'x');
    // Exactly the longest line plainBuild accepts, while overLong is above that limit.
    const std::string longest(65535, 'y');
    const std::string large = manyWords(120000, U"abcdefghijklmnopqrstuvwxyz'", 5);  // several inflate chunks
    std::vector<unsigned char> truncated = gzipMember(large);
    // Half the bytes lose the end of the compressed data and the trailer. The cut may fall inside
    // a word, and plainBuild then counts the fragment as a last line.
    truncated.resize(truncated.size() / 2);
    return {
        {"CarriageReturnsFinalLineFeedEmptyLinesRepeats",
         gzipMember("the\r\ncat\n\ncat\nthe\r\n\r\ndog\r\ncat\nthe\n")},
        {"ALastLineWithoutLineFeedKeepsItsCarriageReturn", gzipMember("dog\r\ncat\r")},
        {"ManyChunksAndWordsAcrossChunkBoundaries", gzipMember(large)},
        {"MoreCodePointsThanTheDenseCountingHolds",
         gzipMember(manyWords(5000, U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяabcdefghijklmnopqrstuvwxyzαβγ€😀ґ", 6))},
        {"InvalidBytesAndThreeAndFourByteCharacters",
         gzipMember("caf\xC3\xA9\n\xE2\x82\xAC\xE2\x82\xACuro\n\xF0\x9F\x98\x80smile\nbad\xFF\xFE\nab\xC3\nend")},
        {"ALongestLineIsReadAndAnOverLongLineStopsReading",
         gzipMember("one\ntwo\n" + longest + "\nthree\n" + overLong + "\nfour\nfive")},
        {"TwoMembers", concat(gzipMember("alpha\nbeta\ngamma\n"), gzipMember("delta\nalpha\nepsilon"))},
        {"ATruncatedStreamKeepsTheLinesInflatedSoFar", truncated},
        {"AnEmptyList", gzipMember("")},
        {"MoreLinesThanTwentyBitsNumber", gzipMember(manyWords(1100000, U"abcdefgh", 8))},
    };
}

void PrintTo(const SyntheticList& list, std::ostream* os) {
    *os << list.name;
}

// Unlike the shipped lists, these need no cache of plain builds, as a single test uses each of
// them.
class SyntheticListExactness : public ::testing::TestWithParam<SyntheticList> {};

TEST_P(SyntheticListExactness, BuildsWhatAPlainLoadBuilds) {
    const std::vector<unsigned char>& gzip = GetParam().gzip;
    Layout layout = MakeEN();
    loadGzip(layout, gzip);
    // Both sides start from the same compressed bytes, so damaged or truncated input must lead
    // them to the same lines.
    const PlainStatistics s = plainBuild(plainInflate(gzip));
    expectSameRanks(layout, s);
    expectSameTrigrams(layout, s);
    expectSameBuckets(layout, s);
}

INSTANTIATE_TEST_SUITE_P(Lists, SyntheticListExactness, ::testing::ValuesIn(syntheticLists()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace klv
