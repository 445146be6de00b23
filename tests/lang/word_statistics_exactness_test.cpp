// The compact tables of the statistics (packed trigram keys, open-addressing
// tables, offsets into the inflated list, the bucket index) must hold exactly
// what a plain build with string-keyed maps holds, to the last bit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hard_words.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"
#include "word_lists_fixture.h"

namespace klv {
namespace {

std::string inflateList(std::string_view name) {
    auto bytes = embeddedWordList(name);
    std::string out;
    if (!bytes) return out;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return out;
    zs.next_in = const_cast<Bytef*>(bytes->data());
    zs.avail_in = static_cast<uInt>(bytes->size());
    char chunk[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    return out;
}

// The statistics built the plain way: one line at a time, string keys.
struct PlainStatistics {
    std::unordered_map<std::string, std::int64_t> dict;
    std::unordered_map<std::string, double> tri;
    double triDef = 0;
    std::vector<std::string> lines;
};

std::u32string framed(std::string_view word) {
    std::u32string out(1, U'^');
    out += toCodePoints(word);
    out.push_back(U'$');
    return out;
}

PlainStatistics plainLoad(std::string_view name) {
    PlainStatistics s;
    const std::string text = inflateList(name);
    std::unordered_map<std::string, double> counts;
    double total = 0;
    std::size_t pos = 0;
    for (std::int64_t n = 0; pos <= text.size(); ++n) {
        std::size_t lf = text.find('\n', pos);
        std::string word = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (lf != std::string::npos && !word.empty() && word.back() == '\r') word.pop_back();
        s.lines.push_back(word);
        s.dict.emplace(word, n);
        const double w = 1 / std::sqrt(static_cast<double>(n) + 20.0);
        const std::u32string cps = framed(word);
        for (std::size_t i = 0; i + 3 <= cps.size(); ++i) {
            counts[toUtf8(cps.substr(i, 3))] += w;
            total += w;
        }
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    for (const auto& [trigram, count] : counts) s.tri[trigram] = std::log(count / total);
    s.triDef = std::log(0.02 / total);
    return s;
}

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

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Language {
    const char* name;
    const char* file;
    const Layout& (*loaded)();
};

class StatisticsExactness : public ::testing::TestWithParam<Language> {
protected:
    static const PlainStatistics& plain(const char* file) {
        static std::map<std::string, PlainStatistics> built;
        auto it = built.find(file);
        if (it == built.end()) it = built.emplace(file, plainLoad(file)).first;
        return it->second;
    }
};

TEST_P(StatisticsExactness, EveryTrigramHasTheBitsOfAPlainCount) {
    const Layout& layout = GetParam().loaded();
    const PlainStatistics& s = plain(GetParam().file);
    ASSERT_FALSE(s.tri.empty());
    EXPECT_EQ(layout.tri.size(), s.tri.size());
    EXPECT_EQ(bitsOf(layout.triDef), bitsOf(s.triDef));
    for (const auto& [trigram, value] : s.tri) {
        const std::u32string cps = toCodePoints(trigram);
        const double* fast = layout.tri.find(TrigramTable::pack(cps[0], cps[1], cps[2]));
        ASSERT_NE(fast, nullptr) << trigram;
        EXPECT_EQ(bitsOf(*fast), bitsOf(value)) << trigram;
    }
}

TEST_P(StatisticsExactness, ScoresHaveTheBitsOfAPlainSum) {
    const Layout& layout = GetParam().loaded();
    const PlainStatistics& s = plain(GetParam().file);
    bench::SeededRandom random{99};
    std::vector<std::string> words = {"", "a", "THE", "ghbdtn", "привет", "Превед", "x'y'z", "ǅungla"};
    for (int i = 0; i < 3000; ++i) {
        std::u32string w = toCodePoints(s.lines[random.below(s.lines.size())]);
        if (i % 2 == 1) w = bench::misspell(w, bench::alphabetOf(layout), 2, random);
        if (i % 5 == 0) w[0] = toUpper(w[0]);
        words.push_back(toUtf8(w));
    }
    for (const std::string& word : words) EXPECT_EQ(bitsOf(score(layout, word)), bitsOf(plainScore(s, word))) << word;
}

TEST_P(StatisticsExactness, EveryLineHasTheRankOfItsFirstOccurrence) {
    const Layout& layout = GetParam().loaded();
    const PlainStatistics& s = plain(GetParam().file);
    EXPECT_EQ(layout.dict.size(), s.dict.size());
    for (const std::string& line : s.lines) EXPECT_EQ(rank(layout, line), s.dict.at(lowerCase(line))) << line;
    EXPECT_EQ(rank(layout, "no such word in any list"), noRank);
}

TEST_P(StatisticsExactness, BucketsHoldEveryFrequentWordUnderItsKeyInRankOrder) {
    const Layout& layout = GetParam().loaded();
    const PlainStatistics& s = plain(GetParam().file);
    std::map<std::pair<char32_t, std::uint32_t>, std::vector<std::int64_t>> expected;
    for (const auto& [word, r] : s.dict) {
        const std::u32string cps = toCodePoints(word);
        if (r < bucketRankLimit && cps.size() >= 3)
            expected[{cps[0], static_cast<std::uint32_t>(cps.size())}].push_back(r);
    }
    for (auto& [key, ranks] : expected) std::sort(ranks.begin(), ranks.end());
    std::map<std::pair<char32_t, std::uint32_t>, std::vector<std::int64_t>> built;
    for (const BucketIndex::Bucket& b : layout.buckets.buckets)
        for (std::uint32_t e = b.begin; e < b.end; ++e) built[{b.first, b.n}].push_back(layout.buckets.entries[e].rank);
    EXPECT_TRUE(built == expected);
    EXPECT_EQ(layout.buckets.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Lists, StatisticsExactness,
                         ::testing::Values(Language{"English", "en.txt.gz", &testing::loadedEN},
                                           Language{"Russian", "ru.txt.gz", &testing::loadedRU},
                                           Language{"Ukrainian", "uk.txt.gz", &testing::loadedUK}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace klv
