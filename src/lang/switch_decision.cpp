#include "lang/switch_decision.h"

#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv {
namespace {

constexpr std::size_t minKeys = 2;
constexpr std::size_t minAltLength = 2;
constexpr std::int64_t altRankCeiling = 200000;
constexpr std::int64_t shortAltRank2 = 400;
constexpr std::int64_t shortAltRank3 = 20000;
constexpr std::int64_t bothRankedAltLimit = 1000;
// Both readings listed: the current one must be this much rarer, as
// factor × alternative rank + offset; two-letter words need the larger lead.
constexpr std::int64_t bothRankedFactor2 = 50;
constexpr std::int64_t bothRankedOffset2 = 5000;
constexpr std::int64_t bothRankedFactor3 = 25;
constexpr std::int64_t bothRankedOffset3 = 2500;
// Trigram scores are trusted only on unlisted words of at least this length.
constexpr std::size_t minUnrankedLength = 4;
constexpr double trigramMargin = 1.6;
constexpr double trigramFloor = -9.5;

}  // namespace

bool ShouldSwitch(std::span<const Key> keys, const Layout& cur, const Layout& alt, const WordSet& exceptions) {
    if (keys.size() < minKeys) return false;
    std::string curText = Text(cur, keys);
    std::string altText = Text(alt, keys);
    if (!exceptions.empty() && exceptions.count(lowerCase(curText)) != 0) return false;

    CoreResult curCore = core(cur, curText);
    CoreResult altCore = core(alt, altText);
    const std::size_t n = codePointCount(altCore.core);
    if (!altCore.lettersOnly || n < minAltLength) return false;

    const bool curUsable = curCore.lettersOnly && !curCore.core.empty();
    const std::int64_t curRank = curUsable ? rank(cur, curCore.core) : noRank;
    std::int64_t altRank = rank(alt, altCore.core);
    if (altRank > altRankCeiling) altRank = noRank;

    if (curRank == noRank && altRank != noRank) {
        if (n == 2) return altRank < shortAltRank2;
        if (n == 3) return altRank < shortAltRank3;
        return true;
    }
    if (curRank != noRank && altRank != noRank) {
        if (n != keys.size()) return false;
        if (altRank >= bothRankedAltLimit) return false;
        if (n == 2) return curRank > bothRankedFactor2 * altRank + bothRankedOffset2;
        return curRank > bothRankedFactor3 * altRank + bothRankedOffset3;
    }
    if (curRank != noRank) return false;
    if (n < minUnrankedLength) return false;
    const double curScore = curUsable ? score(cur, curCore.core) : cur.triDef;
    const double altScore = score(alt, altCore.core);
    return altScore - curScore > trigramMargin && altScore > trigramFloor;
}

}  // namespace klv
