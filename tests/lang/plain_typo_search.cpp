/*
 * Searches for the correction of a word by brute force. plainCorrect first turns away words that
 * must stand, then sets a cost limit from the word's length and whether it is listed, measures the
 * lower-cased word against the entries of the buckets with a fitting length and first letter, and
 * puts the cheapest find through stricter checks for listed and capitalised words. All costs are
 * multiples of a half, so the doubles compare exactly. The pairs, decoded words and distance rows
 * are statics that later calls reuse.
 */
#include "lang/plain_typo_search.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv::testing {
namespace {

// The near-substitution pairs written out from their description, independent
// of the engine's table.
std::uint64_t pairKey(char32_t x, char32_t y) {
    return (std::uint64_t(x) << 32) | y;
}

std::unordered_set<std::uint64_t> plainSimilarPairs() {
    std::unordered_set<std::uint64_t> pairs;
    for (std::u32string_view group : {std::u32string_view(U"аеёиоуыэюя"), std::u32string_view(U"aeiouy")})
        for (char32_t x : group)
            for (char32_t y : group)
                if (x != y) pairs.insert(pairKey(x, y));
    // Nearness does not carry over from pair to pair: з and ц are each near с but not near each
    // other. Both orders go in because pairKey keeps the order.
    for (std::u32string_view pair : {U"бп", U"вф", U"гк", U"дт", U"жш", U"зс", U"шщ", U"ьъ", U"цс", U"чщ", U"ій", U"иі",
                                     U"еє", U"гґ", U"ck", U"sz", U"sc"}) {
        pairs.insert(pairKey(pair[0], pair[1]));
        pairs.insert(pairKey(pair[1], pair[0]));
    }
    return pairs;
}

bool similar(char32_t x, char32_t y) {
    static const auto pairs = plainSimilarPairs();
    return pairs.count(pairKey(x, y)) != 0;
}

// The cost of leaving out w[i] or putting it in. Either letter of a double costs half, so "helo"
// lies 0.5 from "hello".
double gapCost(const std::u32string& w, std::size_t i) {
    if (i > 0 && w[i - 1] == w[i]) return 0.5;
    if (i + 1 < w.size() && w[i + 1] == w[i]) return 0.5;
    if (w[i] == U'\'' || w[i] == U'ъ' || w[i] == U'ь') return 0.5;
    return 1;
}

double substitutionCost(char32_t x, char32_t y) {
    if (x == y) return 0;
    return similar(x, y) ? 0.5 : 1;
}

double plainDistance(const std::u32string& a, const std::u32string& b, double limit) {
    const std::size_t la = a.size(), lb = b.size();
    // A gap costs at least 0.5, so lengths further apart than twice the limit cannot meet it: at
    // limit 1, three extra letters cost 1.5 or more.
    if (double(la) - double(lb) > 2 * limit || double(lb) - double(la) > 2 * limit) return limit + 1;
    static std::vector<double> older, prev, cur;
    older.assign(lb + 1, 0);
    prev.assign(lb + 1, 0);
    cur.assign(lb + 1, 0);
    for (std::size_t k = 1; k <= lb; ++k) prev[k] = prev[k - 1] + gapCost(b, k - 1);
    for (std::size_t j = 1; j <= la; ++j) {
        cur[0] = prev[0] + gapCost(a, j - 1);
        double rowMin = cur[0];
        for (std::size_t k = 1; k <= lb; ++k) {
            double v = std::min({prev[k - 1] + substitutionCost(a[j - 1], b[k - 1]), prev[k] + gapCost(a, j - 1),
                                 cur[k - 1] + gapCost(b, k - 1)});
            // Two neighbours swapped cost 1, counted from two rows back: "hte" for "the" is 1,
            // where two substitutions would be 2.
            if (j > 1 && k > 1 && a[j - 1] == b[k - 2] && a[j - 2] == b[k - 1]) v = std::min(v, older[k - 2] + 1);
            cur[k] = v;
            rowMin = std::min(rowMin, v);
        }
        // Stopping here loses no swap, though a swap skips a row: this row already holds a value
        // no greater than the swap's result, reached by one substitution.
        if (rowMin > limit) return limit + 1;
        // Rotates the rows: the finished one becomes prev, and cur gets the oldest, which the next
        // round overwrites in full.
        std::swap(older, prev);
        std::swap(prev, cur);
    }
    return prev[lb];
}

// The code points of every indexed word, decoded once per index. Keyed by
// the index's storage as well, so a layout built later at the same address is
// not mistaken for an earlier one.
const std::vector<std::u32string>& decodedEntries(const Layout& layout) {
    struct Decoded {
        const Layout* layout;
        const IndexedBuckets::Entry* entries;
        std::size_t count;
        std::vector<std::u32string> words;  // by entry
    };
    static std::vector<Decoded> cache;
    const auto& entries = layout.buckets.entries;
    for (const Decoded& d : cache)
        if (d.layout == &layout && d.entries == entries.data() && d.count == entries.size()) return d.words;
    Decoded d{&layout, entries.data(), entries.size(), {}};
    for (const IndexedBuckets::Entry& e : entries) d.words.push_back(layout.dict.codePoints(e.rank));
    cache.push_back(std::move(d));
    // The reference lasts until another index is added, since push_back may move the element it
    // points into.
    return cache.back().words;
}

}  // namespace

std::optional<std::string> plainCorrect(const Layout& layout, std::string_view word, const WordSet& exceptions) {
    const std::vector<std::u32string>& decoded = decodedEntries(layout);
    const std::u32string typed = toCodePoints(word);
    const std::size_t count = typed.size();
    if (count < 4 || count > 30) return std::nullopt;
    std::u32string lower = typed;
    for (char32_t& cp : lower) cp = toLower(cp);
    if (exceptions.count(toUtf8(lower)) != 0) return std::nullopt;
    int capitals = 0;
    for (char32_t cp : typed) {
        if (!isLetter(cp) && cp != U'\'') return std::nullopt;
        capitals += isUpperLetter(cp);
    }
    if (capitals > 1) return std::nullopt;
    const std::int64_t listedRank = rank(layout, toUtf8(lower));
    const bool listed = listedRank != noRank;
    if (listed && listedRank < 80000) return std::nullopt;
    // A listed word gets limit 1. For others the limit grows with length: 1 for four or five
    // letters, 1.5 from six, 2 from nine.
    double c = listed ? 1 : count >= 9 ? 2 : count >= 6 ? 1.5 : 1;
    const bool capitalised = isUpperLetter(typed[0]);
    if (capitalised && c > 1) c = 1;
    const int span = static_cast<int>(2 * c);
    std::u32string best;
    double bestDistance = c + 1;
    std::int64_t bestRank = noRank;
    for (int n = static_cast<int>(count) - span; n <= static_cast<int>(count) + span; ++n) {
        for (const IndexedBuckets::Bucket& bucket : layout.buckets.buckets) {
            if (static_cast<int>(bucket.n) != n) continue;
            if (bucket.first != lower[0] && !similar(lower[0], bucket.first)) continue;
            for (std::uint32_t e = bucket.begin; e < bucket.end; ++e) {
                const std::u32string& w = decoded[e];
                if (w == lower) continue;
                const double d = plainDistance(lower, w, c);
                if (d > c) continue;
                const std::int64_t r = rank(layout, toUtf8(w));
                if (d < bestDistance || (d == bestDistance && r < bestRank)) {
                    best = w;
                    bestDistance = d;
                    bestRank = r;
                }
            }
        }
    }
    if (best.empty()) return std::nullopt;
    if (listed) {
        // A listed word yields only to a far more common one: at rank 90000 the find must rank
        // below 3000.
        if (bestRank >= 20000 || !(bestRank * 30 < listedRank)) return std::nullopt;
        if (best.size() < 2 || best.substr(best.size() - 2) != lower.substr(count - 2)) return std::nullopt;
    } else if (bestDistance > 1 && bestRank > 80000) {
        return std::nullopt;
    }
    if (capitalised) {
        // Two different words are at least 0.5 apart, so a capitalised word accepts just one
        // half-cost edit.
        if (bestRank > 30000 || bestDistance > 0.5) return std::nullopt;
        best[0] = toUpper(best[0]);
    }
    return toUtf8(best);
}

}  // namespace klv::testing
