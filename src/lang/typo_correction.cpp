#include "lang/typo_correction.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lang/spelling_suggestions.h"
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

inline bool similarPair(char32_t x, char32_t y) {
    const int r = compactIndex(x), c = compactIndex(y);
    if (r < 0 || c < 0) return false;
    return (pairMatrix.bits[r * wordsPerRow + c / 64] >> (c % 64)) & 1;
}

// Set bits of a word; a plain bit count, since a popcount instruction cannot
// be assumed on every machine the program runs on and the library call
// costs more than this.
inline int bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Costs in half steps: every cost of the distance is 0, 0.5 or 1.
int gapHalf(std::u32string_view w, std::size_t i) {
    if (i > 0 && w[i - 1] == w[i]) return 1;
    if (i + 1 < w.size() && w[i + 1] == w[i]) return 1;
    if (w[i] == U'\'' || w[i] == U'ъ' || w[i] == U'ь') return 1;
    return 2;
}

int substHalf(char32_t x, char32_t y) {
    if (x == y) return 0;
    return similarPair(x, y) ? 1 : 2;
}

constexpr std::size_t maxFastLength = 64;

// The distance in half steps when it is at most limit; some value above limit
// otherwise. Same recurrence as wdist; it also stops once the remaining length
// difference alone would take every cell of a row over the limit, which never
// changes an answer within the limit. Letters are code points or the letter
// numbers of a bucket index; subst(x, y) gives the substitution cost.
//
// Every gap costs at least half a step, so an alignment through the cell of
// row j and column k, t = j - k letters off the diagonal, costs at least
// |t| + |(la - lb) - t| half steps. Only the band of cells where that is within
// the limit is worked out; the cells just outside it read as too far.
template <typename Letter, typename Subst>
int distanceRows(const Letter* a, const int* gapA, int la, const Letter* b, const int* gapB, int lb, int limit,
                 Subst subst) {
    const int lengthDifference = la - lb;
    if (std::abs(lengthDifference) > limit) return limit + 1;
    const int slack = (limit - std::abs(lengthDifference)) / 2;
    const int lowestOffset = std::min(0, lengthDifference) - slack;
    const int highestOffset = std::max(0, lengthDifference) + slack;
    // Far above any limit, and far from overflowing with a few costs added.
    constexpr int tooFar = 1 << 20;
    int rows[3][maxFastLength + 1];
    int* older = rows[0];
    int* prev = rows[1];
    int* cur = rows[2];
    prev[0] = 0;
    for (int k = 1; k <= lb; ++k) prev[k] = prev[k - 1] + gapB[k - 1];
    for (int j = 1; j <= la; ++j) {
        const int gap = gapA[j - 1];
        const int first = std::max(1, j - highestOffset), last = std::min(lb, j - lowestOffset);
        cur[0] = prev[0] + gap;
        if (first > 1) cur[first - 1] = tooFar;
        const Letter aj = a[j - 1];
        int rowBound = cur[0] + std::abs((la - j) - lb);
        for (int k = first; k <= last; ++k) {
            const Letter bk = b[k - 1];
            int v = prev[k - 1] + subst(aj, bk);
            v = std::min(v, prev[k] + gap);
            v = std::min(v, cur[k - 1] + gapB[k - 1]);
            if (j > 1 && k > 1 && aj == b[k - 2] && a[j - 2] == bk) v = std::min(v, older[k - 2] + 2);
            cur[k] = v;
            rowBound = std::min(rowBound, v + std::abs((la - j) - (lb - k)));
        }
        if (last < lb) cur[last + 1] = tooFar;
        if (rowBound > limit) return limit + 1;
        int* t = older;
        older = prev;
        prev = cur;
        cur = t;
    }
    return prev[lb];
}

int distanceHalf(std::u32string_view a, const int* gapA, std::u32string_view b, int limit) {
    const int lb = static_cast<int>(b.size());
    int gapB[maxFastLength];
    for (int k = 0; k < lb; ++k) gapB[k] = gapHalf(b, static_cast<std::size_t>(k));
    return distanceRows(a.data(), gapA, static_cast<int>(a.size()), b.data(), gapB, lb, limit, substHalf);
}

// The code points of a list's letters as the numbers of its bucket index:
// which pairs of numbers are near-substitutions and which numbers cost half a
// gap.
struct NumberedPairs {
    std::array<std::uint64_t, 64> similar{};
    std::uint64_t halfGap = 0;
};

NumberedPairs numberedPairs(const IndexedWords& dict) {
    NumberedPairs p;
    for (auto [x, y] : similarPairTable) {
        const std::uint8_t a = dict.number(x), b = dict.number(y);
        if (a != noLetter && b != noLetter) p.similar[a] |= std::uint64_t(1) << b;
    }
    for (char32_t cp : {U'\'', U'ъ', U'ь'})
        if (std::uint8_t n = dict.number(cp); n != noLetter) p.halfGap |= std::uint64_t(1) << n;
    return p;
}

// distanceHalf on letter numbers.
int distanceNumbered(const std::uint8_t* a, const int* gapA, int la, const std::uint8_t* b, int lb, int limit,
                     const NumberedPairs& pairs) {
    int gapB[maxFastLength];
    for (int k = 0; k < lb; ++k) {
        const bool half =
            (k > 0 && b[k - 1] == b[k]) || (k + 1 < lb && b[k + 1] == b[k]) || ((pairs.halfGap >> b[k]) & 1);
        gapB[k] = half ? 1 : 2;
    }
    return distanceRows(a, gapA, la, b, gapB, lb, limit, [&pairs](std::uint8_t x, std::uint8_t y) {
        return x == y ? 0 : 2 - static_cast<int>((pairs.similar[x] >> y) & 1);
    });
}

constexpr std::int64_t listedLeftAlone = 80000;
constexpr std::int64_t listedCandidateRank = 20000;
constexpr std::int64_t unlistedRankLimit = 80000;
constexpr std::int64_t capitalisedRankLimit = 30000;
constexpr std::size_t minCorrectable = 4;
constexpr std::size_t maxCorrectable = 30;

// The typed word's letters as a bit mask of their numbers. A letter without
// a number is in no spelt candidate: leaving it out of the mask only weakens
// the bound, as does folding the numbers into 32 bits.
std::uint64_t letterMask(const IndexedWords& dict, std::u32string_view w, const std::uint8_t* numbers) {
    std::uint64_t m = 0;
    if (numbers) {
        for (std::size_t k = 0; k < w.size(); ++k) m |= std::uint64_t(1) << (numbers[k] & 31);
    } else {
        for (char32_t cp : w)
            if (const std::uint8_t n = dict.number(cp); n != noLetter) m |= std::uint64_t(1) << (n & 31);
    }
    return m;
}

// What the search needs of the typed word.
struct Query {
    std::u32string_view lower;
    const int* gapA;
    std::uint64_t maskA;
    const std::uint8_t* numberedA;  // null when a letter has no number
    std::array<std::int8_t, 64> countA;
    NumberedPairs pairs;
    int toleranceHalf;
    int span;
};

struct Best {
    std::int64_t rank;
    int half;
};

// The first of the entries [from, end) of a bucket that ranks above rank:
// ranks rise through a bucket.
std::uint32_t firstRankedAbove(const IndexedBuckets::Entry* entries, std::uint32_t from, std::uint32_t end,
                               std::int64_t rank) {
    const IndexedBuckets::Entry* above = std::partition_point(
        entries + from, entries + end, [rank](const IndexedBuckets::Entry& x) { return x.rank <= rank; });
    return static_cast<std::uint32_t>(above - entries);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KLV_POPCNT_DISPATCH 1
#define KLV_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define KLV_POPCNT_DISPATCH 0
#define KLV_ALWAYS_INLINE inline
#endif

template <bool Hardware>
KLV_ALWAYS_INLINE int countBits(std::uint64_t x) {
#if KLV_POPCNT_DISPATCH
    if constexpr (Hardware) return __builtin_popcountll(x);
#endif
    return bitCount(x);
}

// The closest candidate by distance, then rank. Hardware: count bits with
// the popcount instruction (only called where the processor has it).
template <bool Hardware>
KLV_ALWAYS_INLINE Best searchBuckets(const Layout& layout, const Query& q) {
    const IndexedWords& dict = layout.dict;
    const IndexedBuckets& index = layout.buckets;
    const std::u32string_view lower = q.lower;
    const std::size_t count = lower.size();
    const int toleranceHalf = q.toleranceHalf;
    const int span = q.span;
    const int* gapA = q.gapA;
    const std::uint64_t maskA = q.maskA;
    const std::uint8_t* numberedA = q.numberedA;
    const bool typedNumbered = numberedA != nullptr;
    const std::array<std::int8_t, 64>& countA = q.countA;
    const NumberedPairs& pairs = q.pairs;
    std::int64_t bestRank = noRank;
    int bestHalf = toleranceHalf + 1;
    const char32_t first = lower[0];
    char32_t firsts[16];
    std::size_t firstCount = 0;
    firsts[firstCount++] = first;
    for (auto [x, y] : similarPairTable)
        if (x == first && firstCount < 16) firsts[firstCount++] = y;
    std::u32string cand;

    // Nearest lengths first: an early close candidate tightens the limit for
    // the rest. Any visiting order gives the same answer.
    for (int step = 0; step <= span; ++step) {
        for (int sign : {1, -1}) {
            if (step == 0 && sign < 0) continue;
            const long n = static_cast<long>(count) + sign * step;
            if (n < 3) continue;
            if (step > std::min(toleranceHalf, bestHalf)) continue;  // length difference alone is too far
            for (std::size_t f = 0; f < firstCount; ++f) {
                const IndexedBuckets::Bucket* bucket = index.find(firsts[f], static_cast<std::uint32_t>(n));
                if (!bucket) continue;
                // The bucket's words spelt side by side in letter numbers, read
                // only when the typed word has a number for every letter.
                const std::uint8_t* letters = typedNumbered && bucket->letters != IndexedBuckets::unspelt
                                                  ? dict.words.data() + bucket->letters
                                                  : nullptr;
                // Words of higher rank than the best must be strictly closer.
                // Ranks rise through a bucket, so the limit changes only where
                // the entries pass the best's rank or a new best is found:
                // each run of entries between those points shares one limit.
                const IndexedBuckets::Entry* entries = index.entries.data();
                const std::uint32_t end = bucket->end;
                std::uint32_t e = bucket->begin;
                while (e < end) {
                    const bool belowBest = entries[e].rank < bestRank;
                    const int limit = std::min(toleranceHalf, belowBest ? bestHalf : bestHalf - 1);
                    // Limits only fall further on through the bucket.
                    if (limit < step) break;
                    const std::uint32_t runEnd = belowBest ? firstRankedAbove(entries, e, end, bestRank) : end;
                    for (; e < runEnd; ++e) {
                        // Each letter present in one word only takes an edit of at least half a step.
                        const std::uint64_t entryMask = entries[e].letterMask;
                        const int missing =
                            std::max(countBits<Hardware>(maskA & ~entryMask), countBits<Hardware>(entryMask & ~maskA));
                        if (missing > limit) continue;
                        int d;
                        if (letters) {
                            const std::uint8_t* candidate = letters + std::size_t(e - bucket->begin) * std::size_t(n);
                            // Letters beyond the typed word's count of them: each is an edit of at
                            // least half a step, and so is each typed letter left over, which
                            // are as many more as the typed word is longer.
                            std::array<std::int8_t, 64> spare = countA;
                            const int allowed = limit - std::max(0, static_cast<int>(count) - static_cast<int>(n));
                            int excessB = 0;
                            for (long k = 0; k < n && excessB <= allowed; ++k) excessB += --spare[candidate[k]] < 0;
                            if (excessB > allowed) continue;
                            if (static_cast<std::size_t>(n) == count && std::memcmp(candidate, numberedA, count) == 0)
                                continue;
                            d = distanceNumbered(numberedA, gapA, static_cast<int>(count), candidate,
                                                 static_cast<int>(n), limit, pairs);
                        } else {
                            cand = dict.codePoints(entries[e].rank);
                            if (cand == lower) continue;  // the typed word itself
                            if (cand.size() > maxFastLength) continue;
                            d = distanceHalf(lower, gapA, cand, limit);
                        }
                        if (d > limit) continue;
                        const std::uint32_t entryRank = entries[e].rank;
                        if (d < bestHalf || (d == bestHalf && entryRank < bestRank)) {
                            bestHalf = d;
                            bestRank = entryRank;
                            ++e;
                            break;
                        }
                    }
                }
            }
        }
    }
    return {bestRank, bestHalf};
}

Best searchPlain(const Layout& layout, const Query& q) {
    return searchBuckets<false>(layout, q);
}

#if KLV_POPCNT_DISPATCH
__attribute__((target("popcnt"))) Best searchWithPopcount(const Layout& layout, const Query& q) {
    return searchBuckets<true>(layout, q);
}
#endif

Best search(const Layout& layout, const Query& q) {
#if KLV_POPCNT_DISPATCH
    static const bool hasPopcount = __builtin_cpu_supports("popcnt");
    if (hasPopcount) return searchWithPopcount(layout, q);
#endif
    return searchPlain(layout, q);
}

// The search and the choice of Correct for a word it has already let through:
// typed is minCorrectable to maxCorrectable letters or apostrophes with at most
// one capital, lower is typed in lower case and lowerText its UTF-8, and the
// word is neither an exception nor in the spelling dictionary.
std::optional<std::string> correctWith(const Layout& layout, std::u32string_view typed, std::u32string_view lower,
                                       std::string_view lowerText) {
    const std::size_t count = typed.size();
    const IndexedWords& dict = layout.dict;
    const std::int64_t listedRank = dict.find(lowerText);
    const bool listed = listedRank >= 0;
    if (listed && listedRank < listedLeftAlone) return std::nullopt;

    int toleranceHalf = listed ? 2 : count >= 9 ? 4 : count >= 6 ? 3 : 2;
    const bool capitalised = isUpperLetter(typed[0]);
    if (capitalised) toleranceHalf = std::min(toleranceHalf, 2);
    const int span = toleranceHalf;  // twice the tolerance, in whole code points

    int gapA[maxFastLength];
    for (std::size_t j = 0; j < count; ++j) gapA[j] = gapHalf(lower, j);

    // The typed word in letter numbers, when every letter of it has one; a
    // letter the list never uses sends the whole search through the list text.
    std::uint8_t numberedA[maxFastLength];
    bool typedNumbered = !dict.codePointOf.empty();
    for (std::size_t j = 0; j < count && typedNumbered; ++j) {
        numberedA[j] = dict.number(lower[j]);
        typedNumbered = numberedA[j] != noLetter;
    }
    Query query{lower,
                gapA,
                letterMask(dict, lower, typedNumbered ? numberedA : nullptr),
                typedNumbered ? numberedA : nullptr,
                {},
                {},
                toleranceHalf,
                span};
    if (typedNumbered) {
        query.pairs = numberedPairs(dict);
        for (std::size_t j = 0; j < count; ++j) ++query.countA[numberedA[j]];
    }
    const Best found = search(layout, query);
    const std::int64_t bestRank = found.rank;
    const int bestHalf = found.half;
    if (bestRank == noRank) return std::nullopt;
    std::u32string best = dict.codePoints(static_cast<std::size_t>(bestRank));
    if (listed) {
        if (bestRank >= listedCandidateRank) return std::nullopt;
        if (!(bestRank * 30 < listedRank)) return std::nullopt;
        if (best.size() < 2 || best.substr(best.size() - 2) != lower.substr(count - 2)) return std::nullopt;
    } else if (bestHalf > 2 && bestRank > unlistedRankLimit) {
        return std::nullopt;
    }
    if (capitalised) {
        if (bestRank > capitalisedRankLimit || bestHalf > 1) return std::nullopt;
        best[0] = toUpper(best[0]);
    }
    return toUtf8(best);
}

// The pieces of one to three letters of a that occur in b.
std::size_t sharedPieces(std::u32string_view a, std::u32string_view b) {
    std::size_t shared = 0;
    for (std::size_t length = 1; length <= 3; ++length)
        for (std::size_t i = 0; i + length <= a.size(); ++i)
            if (b.find(a.substr(i, length)) != std::u32string_view::npos) ++shared;
    return shared;
}

// Likeness of letters as the dictionary's n-gram suggestions measure it: the
// pieces shared both ways, against the pieces of the longer word.
bool lettersAlike(std::u32string_view a, std::u32string_view b) {
    constexpr std::size_t alikeNumerator = 3, alikeDenominator = 5;
    const std::size_t shared = std::min(sharedPieces(a, b), sharedPieces(b, a));
    const std::size_t whole = std::max(sharedPieces(a, a), sharedPieces(b, b));
    return shared * alikeDenominator >= whole * alikeNumerator;
}

// A word the frequency list does not hold but people write (сокет, cpuset)
// comes out near a frequent one (совет, closet): the correction stands only
// where the dictionary's own suggestion leads to the same word. Its first
// suggestion for Russian and Ukrainian; for English, whose replacement table
// lists its typical faults, any of them.
bool dictionaryAgrees(const Layout& layout, std::string_view lowerText, std::string_view corrected) {
    if (!layout.spelling.present() || layout.spelling.suggestionRules.empty()) return true;
    const bool firstOnly = layout.Name != "en";
    const std::string lowerCorrected = lowerCase(corrected);
    const std::vector<std::string> suggestions =
        spellingSuggestions(layout.spelling, lowerText, firstOnly ? 1 : maxSpellingSuggestions, lowerCorrected);
    // Where no one edit of its rules makes a word, the dictionary suggests by
    // likeness of letters: a correction that shares too little with the word
    // (cpuset and closet) is not one it would offer.
    if (suggestions.empty()) return lettersAlike(toCodePoints(lowerText), toCodePoints(lowerCorrected));
    return std::find(suggestions.begin(), suggestions.end(), lowerCorrected) != suggestions.end();
}

}  // namespace

const std::array<std::pair<char32_t, char32_t>, similarPairCount>& similarPairs() {
    return similarPairTable;
}

bool isSimilarPair(char32_t x, char32_t y) {
    return similarPair(x, y);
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

std::optional<std::string> Correct(const Layout& layout, std::string_view word, const WordSet& exceptions) {
    // A word the spelling dictionary holds is spelt right even when the
    // frequency list lacks it: inflected forms and rare words are not typos.
    // Most words that end are such words, so the dictionary is asked before
    // anything is copied. It keeps its capitals (Москва), so the word is asked
    // as typed, then in lower case (Привет as привет) when that is another word.
    if (layout.spelling.present() && layout.spelling.contains(word)) return std::nullopt;
    std::u32string typed = toCodePoints(word);
    const std::size_t count = typed.size();
    if (count < minCorrectable || count > maxCorrectable) return std::nullopt;
    std::u32string lower(typed);
    for (char32_t& cp : lower) cp = toLower(cp);
    std::string lowerText = toUtf8(lower);
    if (!exceptions.empty() && exceptions.count(lowerText) != 0) return std::nullopt;
    if (layout.spelling.present() && lowerText != word && layout.spelling.contains(lowerText)) return std::nullopt;
    int capitals = 0;
    for (char32_t cp : typed) {
        if (!(isLetter(cp) || cp == U'\'')) return std::nullopt;
        if (isUpperLetter(cp)) ++capitals;
    }
    if (capitals > 1) return std::nullopt;
    std::optional<std::string> corrected = correctWith(layout, typed, lower, lowerText);
    if (corrected && !dictionaryAgrees(layout, lowerText, *corrected)) return std::nullopt;
    return corrected;
}

}  // namespace klv
