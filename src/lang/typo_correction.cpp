#include "lang/typo_correction.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv {
namespace {

constexpr std::u32string_view cyrillicVowels = U"аеёиоуыэюя";
constexpr std::u32string_view latinVowels = U"aeiouy";
constexpr std::pair<char32_t, char32_t> confusedPairs[] = {
    {U'б', U'п'}, {U'в', U'ф'}, {U'г', U'к'}, {U'д', U'т'}, {U'ж', U'ш'}, {U'з', U'с'},
    {U'ш', U'щ'}, {U'ь', U'ъ'}, {U'ц', U'с'}, {U'ч', U'щ'}, {U'і', U'й'}, {U'и', U'і'},
    {U'е', U'є'}, {U'г', U'ґ'}, {U'c', U'k'}, {U's', U'z'}, {U's', U'c'},
};

constexpr std::array<std::pair<char32_t, char32_t>, similarPairCount> makeSimilarPairs() {
    std::array<std::pair<char32_t, char32_t>, similarPairCount> out{};
    std::size_t i = 0;
    for (std::u32string_view group : {cyrillicVowels, latinVowels})
        for (char32_t x : group)
            for (char32_t y : group)
                if (x != y) out[i++] = {x, y};
    for (auto [x, y] : confusedPairs) {
        out[i++] = {x, y};
        out[i++] = {y, x};
    }
    return out;
}

constexpr auto similarPairTable = makeSimilarPairs();

// All pairs are among a-z and U+0430..U+049F: a bit matrix over those answers
// the pair test in the inner loop of the distance without a search.
constexpr int compactIndex(char32_t cp) {
    if (cp >= U'a' && cp <= U'z') return static_cast<int>(cp - U'a');
    if (cp >= 0x430 && cp < 0x4A0) return 26 + static_cast<int>(cp - 0x430);
    return -1;
}
constexpr int compactSize = 26 + 0x70;

constexpr int wordsPerRow = (compactSize + 63) / 64;

struct PairMatrix {
    std::array<std::uint64_t, compactSize * wordsPerRow> bits{};
};

constexpr PairMatrix makePairMatrix() {
    PairMatrix m{};
    for (auto [x, y] : similarPairTable) {
        int r = compactIndex(x), c = compactIndex(y);
        m.bits[r * wordsPerRow + c / 64] |= std::uint64_t(1) << (c % 64);
    }
    return m;
}

constexpr PairMatrix pairMatrix = makePairMatrix();

// Costs in half steps: every cost of the distance is 0, 0.5 or 1.
int gapHalf(std::u32string_view w, std::size_t i) {
    if (i > 0 && w[i - 1] == w[i]) return 1;
    if (i + 1 < w.size() && w[i + 1] == w[i]) return 1;
    if (w[i] == U'\'' || w[i] == U'ъ' || w[i] == U'ь') return 1;
    return 2;
}

int substHalf(char32_t x, char32_t y) {
    if (x == y) return 0;
    return isSimilarPair(x, y) ? 1 : 2;
}

constexpr std::size_t maxFastLength = 64;

// The distance in half steps when it is at most limit; some value above limit
// otherwise. Same recurrence as wdist; it also stops once the remaining length
// difference alone would take every cell of a row over the limit, which never
// changes an answer within the limit.
int distanceHalf(std::u32string_view a, const int* gapA, std::u32string_view b, int limit) {
    const int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
    int gapB[maxFastLength];
    for (int k = 0; k < lb; ++k) gapB[k] = gapHalf(b, static_cast<std::size_t>(k));
    int rows[3][maxFastLength + 1];
    int* older = rows[0];
    int* prev = rows[1];
    int* cur = rows[2];
    prev[0] = 0;
    for (int k = 1; k <= lb; ++k) prev[k] = prev[k - 1] + gapB[k - 1];
    for (int k = 0; k <= lb; ++k) older[k] = 0;
    for (int j = 1; j <= la; ++j) {
        cur[0] = prev[0] + gapA[j - 1];
        const char32_t aj = a[j - 1];
        int rowBound = cur[0] + std::abs((la - j) - lb);
        for (int k = 1; k <= lb; ++k) {
            const char32_t bk = b[k - 1];
            int v = prev[k - 1] + substHalf(aj, bk);
            v = std::min(v, prev[k] + gapA[j - 1]);
            v = std::min(v, cur[k - 1] + gapB[k - 1]);
            if (j > 1 && k > 1 && aj == b[k - 2] && a[j - 2] == bk) v = std::min(v, older[k - 2] + 2);
            cur[k] = v;
            rowBound = std::min(rowBound, v + std::abs((la - j) - (lb - k)));
        }
        if (rowBound > limit) return limit + 1;
        int* t = older;
        older = prev;
        prev = cur;
        cur = t;
    }
    return prev[lb];
}

std::uint64_t letterMask(std::u32string_view w) {
    std::uint64_t m = 0;
    for (char32_t cp : w) m |= std::uint64_t(1) << BucketIndex::letterBit(cp);
    return m;
}

constexpr std::int64_t listedLeftAlone = 80000;
constexpr std::int64_t listedCandidateRank = 20000;
constexpr std::int64_t unlistedRankLimit = 80000;
constexpr std::int64_t capitalisedRankLimit = 30000;
constexpr std::size_t minCorrectable = 4;
constexpr std::size_t maxCorrectable = 30;

} // namespace

const std::array<std::pair<char32_t, char32_t>, similarPairCount>& similarPairs() { return similarPairTable; }

bool isSimilarPair(char32_t x, char32_t y) {
    int r = compactIndex(x), c = compactIndex(y);
    if (r < 0 || c < 0) return false;
    return (pairMatrix.bits[r * wordsPerRow + c / 64] >> (c % 64)) & 1;
}

double wdist(std::u32string_view a, std::u32string_view b, double limit) {
    const std::size_t la = a.size(), lb = b.size();
    const double da = static_cast<double>(la), db = static_cast<double>(lb);
    if (da - db > 2 * limit || db - da > 2 * limit) return limit + 1;
    auto gap = [](std::u32string_view w, std::size_t i) { return gapHalf(w, i) * 0.5; };
    auto subst = [](char32_t x, char32_t y) { return substHalf(x, y) * 0.5; };
    std::vector<double> older(lb + 1, 0.0), prev(lb + 1, 0.0), cur(lb + 1, 0.0);
    for (std::size_t k = 1; k <= lb; ++k) prev[k] = prev[k - 1] + gap(b, k - 1);
    for (std::size_t j = 1; j <= la; ++j) {
        cur[0] = prev[0] + gap(a, j - 1);
        double rowMin = cur[0];
        for (std::size_t k = 1; k <= lb; ++k) {
            double v = prev[k - 1] + subst(a[j - 1], b[k - 1]);
            v = std::min(v, prev[k] + gap(a, j - 1));
            v = std::min(v, cur[k - 1] + gap(b, k - 1));
            if (j > 1 && k > 1 && a[j - 1] == b[k - 2] && a[j - 2] == b[k - 1]) v = std::min(v, older[k - 2] + 1);
            cur[k] = v;
            rowMin = std::min(rowMin, v);
        }
        if (rowMin > limit) return limit + 1;
        std::swap(older, prev);
        std::swap(prev, cur);
    }
    return prev[lb];
}

Correction Correct(const Layout& layout, std::string_view word, const WordSet& exceptions) {
    std::u32string typed = toCodePoints(word);
    const std::size_t count = typed.size();
    if (count < minCorrectable || count > maxCorrectable) return {};
    std::u32string lower(typed);
    for (char32_t& cp : lower) cp = toLower(cp);
    std::string lowerText = toUtf8(lower);
    if (!exceptions.empty() && exceptions.count(lowerText) != 0) return {};
    int capitals = 0;
    for (char32_t cp : typed) {
        if (!(isLetter(cp) || cp == U'\'')) return {};
        if (isUpperLetter(cp)) ++capitals;
    }
    if (capitals > 1) return {};
    const std::int64_t listedRank = layout.dict.find(lowerText);
    const bool listed = listedRank >= 0;
    if (listed && listedRank < listedLeftAlone) return {};

    int toleranceHalf = listed ? 2 : count >= 9 ? 4 : count >= 6 ? 3 : 2;
    const bool capitalised = isUpperLetter(typed[0]);
    if (capitalised) toleranceHalf = std::min(toleranceHalf, 2);
    const int span = toleranceHalf;  // twice the tolerance, in whole code points

    int gapA[maxFastLength];
    for (std::size_t j = 0; j < count; ++j) gapA[j] = gapHalf(lower, j);
    const std::uint64_t maskA = letterMask(lower);

    std::int64_t bestRank = noRank;
    int bestHalf = toleranceHalf + 1;
    const char32_t first = lower[0];
    char32_t firsts[16];
    std::size_t firstCount = 0;
    firsts[firstCount++] = first;
    for (auto [x, y] : similarPairTable)
        if (x == first && firstCount < 16) firsts[firstCount++] = y;

    // Nearest lengths first: an early close candidate tightens the limit for
    // the rest. Any visiting order gives the same answer.
    for (int step = 0; step <= span; ++step) {
        for (int sign : {1, -1}) {
            if (step == 0 && sign < 0) continue;
            const long n = static_cast<long>(count) + sign * step;
            if (n < 3) continue;
            if (step > std::min(toleranceHalf, bestHalf)) continue;  // length difference alone is too far
            for (std::size_t f = 0; f < firstCount; ++f) {
                const BucketIndex::Bucket* bucket = layout.buckets.find(firsts[f], static_cast<std::uint32_t>(n));
                if (!bucket) continue;
                for (std::uint32_t e = bucket->begin; e < bucket->end; ++e) {
                    const BucketIndex::Entry& entry = layout.buckets.entries[e];
                    // Words of higher rank than the best must be strictly closer.
                    const int limit = std::min(toleranceHalf, entry.rank < bestRank ? bestHalf : bestHalf - 1);
                    if (limit < step) {
                        if (entry.rank > bestRank) break;  // the rest of the bucket ranks higher still
                        continue;
                    }
                    const int missing = std::max(std::popcount(maskA & ~entry.letterMask),
                                                 std::popcount(entry.letterMask & ~maskA));
                    if (missing > limit) continue;
                    std::string_view candidate = layout.dict.line(entry.rank);
                    if (candidate == lowerText) continue;
                    std::u32string cand = toCodePoints(candidate);
                    if (cand.size() > maxFastLength) continue;
                    const int d = distanceHalf(lower, gapA, cand, limit);
                    if (d > limit) continue;
                    if (d < bestHalf || (d == bestHalf && entry.rank < bestRank)) {
                        bestHalf = d;
                        bestRank = entry.rank;
                    }
                }
            }
        }
    }
    if (bestRank == noRank) return {};
    std::u32string best = toCodePoints(layout.dict.line(static_cast<std::size_t>(bestRank)));
    if (listed) {
        if (bestRank >= listedCandidateRank) return {};
        if (!(bestRank * 30 < listedRank)) return {};
        if (best.size() < 2 || best.substr(best.size() - 2) != lower.substr(count - 2)) return {};
    } else if (bestHalf > 2 && bestRank > unlistedRankLimit) {
        return {};
    }
    if (capitalised) {
        if (bestRank > capitalisedRankLimit || bestHalf > 1) return {};
        best[0] = toUpper(best[0]);
    }
    return {toUtf8(best), true};
}

} // namespace klv
