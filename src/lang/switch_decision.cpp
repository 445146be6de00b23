#include "lang/switch_decision.h"

#include <optional>
#include <vector>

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
// The minus key: the same hyphen in every layout, so it splits a word into
// parts judged one by one.
constexpr std::uint16_t hyphenKey = 0xBD;  // VK_OEM_MINUS

bool spelt(const SpellingSet& spelling, std::string_view word) {
    if (spelling.contains(word)) return true;
    // Lower-cased only when that changes it: most words are typed in lower case.
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t cp = decodeUtf8(word, pos);
        if (toLower(cp) != cp) return spelling.contains(lowerCase(word));
    }
    return false;
}

// GTK or ЫВЛ: an acronym in either layout reads as no word in the other, so
// only the statistics may switch it.
bool allCapitals(std::string_view word) {
    std::size_t letters = 0;
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t cp = decodeUtf8(word, pos);
        if (!isLetter(cp)) continue;
        if (!isUpperLetter(cp)) return false;
        ++letters;
    }
    return letters >= 2;
}

// Whether what was cut around the core is the punctuation of running text:
// a word is not followed by [ or ` in prose, so dc` is всё, not dc.
bool endsLikeProse(const Reading& reading) {
    constexpr std::u32string_view prose = U",.;:'\"?!/";
    const std::u32string all = toCodePoints(reading.text);
    const std::size_t coreLength = reading.coreLength;
    std::size_t begin = 0;
    while (begin < all.size() && all[begin] == U'\'' && all.size() - begin > coreLength) ++begin;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i >= begin && i < begin + coreLength) continue;
        if (prose.find(all[i]) == std::u32string_view::npos) return false;
    }
    return true;
}

// The current reading is a word of its own language: the spelling set's say
// when the layout carries one, else the list's.
bool currentIsWord(const Layout& cur, const Reading& reading, std::int64_t curRank) {
    if (reading.coreLength < 2) return false;
    return cur.spelling.present() ? spelt(cur.spelling, reading.core()) : curRank != noRank;
}

// The rule of the word lists: ranks, and trigram scores for unlisted words.
bool statisticsSwitch(const Layout& cur, const Layout& alt, std::string_view curCore, std::string_view altCore,
                      bool curUsable, std::int64_t curRank, std::int64_t altRank, std::size_t n, std::size_t keyCount) {
    if (curRank == noRank && altRank != noRank) {
        if (n == 2) return altRank < shortAltRank2;
        if (n == 3) return altRank < shortAltRank3;
        return true;
    }
    if (curRank != noRank && altRank != noRank) {
        if (n != keyCount) return false;
        if (altRank >= bothRankedAltLimit) return false;
        if (n == 2) return curRank > bothRankedFactor2 * altRank + bothRankedOffset2;
        return curRank > bothRankedFactor3 * altRank + bothRankedOffset3;
    }
    if (curRank != noRank) return false;
    if (n < minUnrankedLength) return false;
    const double curScore = curUsable ? score(cur, curCore) : cur.triDef;
    const double altScore = score(alt, altCore);
    return altScore - curScore > trigramMargin && altScore > trigramFloor;
}

WordReadings::Seen& seenOf(WordReadings& readings, const Layout& layout) {
    for (WordReadings::Seen& s : readings.seen)
        if (s.layout == &layout) return s;
    return readings.seen.emplace_back(WordReadings::Seen{&layout, read(layout, readings.keys), std::nullopt});
}

std::int64_t rankOf(WordReadings& readings, const Layout& layout) {
    WordReadings::Seen& seen = seenOf(readings, layout);
    if (!seen.rank) seen.rank = rank(layout, seen.reading.core());
    return *seen.rank;
}

bool decide(WordReadings& readings, const Layout& cur, const Layout& alt) {
    const std::span<const Key> keys = readings.keys;
    // The other reading first: many words stop at it, before the current one is read.
    const Reading& altReading = readingOf(readings, alt);
    const std::string_view altCore = altReading.core();
    const std::size_t n = altReading.coreLength;
    if (!altReading.lettersOnly || n < minAltLength) return false;

    const Reading& curReading = readingOf(readings, cur);
    const std::string_view curCore = curReading.core();
    bool curUsable = curReading.lettersOnly && !curCore.empty();
    std::int64_t curRank = curUsable ? rankOf(readings, cur) : noRank;
    // Keys that are punctuation here and letters there (b[ is их, j, is об):
    // cut from the current reading, what is left must be a word for them to
    // stay punctuation; end. stays end., j, is no j.
    const bool punctuationKeysAreLetters = n == keys.size() && curReading.coreLength < curReading.length;
    if (punctuationKeysAreLetters && (!endsLikeProse(curReading) || !currentIsWord(cur, curReading, curRank))) {
        curUsable = false;
        curRank = noRank;
    }
    std::int64_t altRank = rankOf(readings, alt);
    if (altRank > altRankCeiling) altRank = noRank;
    if (statisticsSwitch(cur, alt, curCore, altCore, curUsable, curRank, altRank, n, keys.size())) return true;

    // The spelling sets as a second signal where the statistics keep the
    // word: no word here, a word there. All capitals are acronyms the sets do
    // not know (GTK reads ПЕЛ). The other reading is looked up first: typed
    // in the right layout, it is seldom a word and the look-up stops early.
    return cur.spelling.present() && alt.spelling.present() && n == keys.size() && !allCapitals(altCore) &&
           spelt(alt.spelling, altCore) && !(curUsable && spelt(cur.spelling, curCore));
}

// из-за, будь-яких, built-in: switched whole when every part of two keys or
// more would be switched alone. Nothing when the keys hold no inner hyphen.
std::optional<bool> decideByParts(std::span<const Key> keys, const Layout& cur, const Layout& alt) {
    std::vector<std::span<const Key>> parts;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].VK != hyphenKey || keys[i].Upper) continue;
        if (i == 0 || i + 1 == keys.size() || i == begin) return std::nullopt;
        parts.push_back(keys.subspan(begin, i - begin));
        begin = i + 1;
    }
    if (parts.empty()) return std::nullopt;
    parts.push_back(keys.subspan(begin));
    bool judged = false;
    for (const std::span<const Key> part : parts) {
        if (part.size() < minKeys) continue;
        WordReadings partReadings{part, {}};
        if (!decide(partReadings, cur, alt)) return false;
        judged = true;
    }
    return judged;
}

}  // namespace

const Reading& readingOf(WordReadings& readings, const Layout& layout) {
    return seenOf(readings, layout).reading;
}

bool ShouldSwitch(WordReadings& readings, const Layout& cur, const Layout& alt, const WordSet& exceptions) {
    if (readings.keys.size() < minKeys) return false;
    if (!exceptions.empty() && exceptions.count(lowerCase(readingOf(readings, cur).text)) != 0) return false;
    if (const std::optional<bool> byParts = decideByParts(readings.keys, cur, alt)) return *byParts;
    return decide(readings, cur, alt);
}

bool ShouldSwitch(std::span<const Key> keys, const Layout& cur, const Layout& alt, const WordSet& exceptions) {
    WordReadings readings{keys, {}};
    return ShouldSwitch(readings, cur, alt, exceptions);
}

}  // namespace klv
