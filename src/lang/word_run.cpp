#include "lang/word_run.h"

#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv {
namespace {

// One- and two-letter words are the most frequent of a language; one of a
// lower rank there is an abbreviation or a letter, not a word to switch to.
constexpr std::int64_t joiningRankLimit = 1000;
// A word of the language typed stands before a word of the other only where
// the two languages mix, far more seldom than it stands in its own text: its
// reading here holds the word back only when it is this many times as
// frequent (by rank) as its reading there. The short words of running text
// (в, с, и, і, з) are tens of times as frequent as the letter their keys give
// in the other language and stay; a letter (N, t) goes with its run.
constexpr std::int64_t mixingRankFactor = 4;

bool joins(std::span<const Key> keys, const Layout& cur, const Layout& alt, const WordSet& exceptions) {
    if (!exceptions.empty() && exceptions.count(lowerCase(Text(cur, keys))) != 0) return false;
    const Reading altReading = read(alt, keys);
    if (altReading.length != keys.size() || !altReading.allLetters) return false;
    const std::int64_t altRank = rank(alt, altReading.text);
    if (altRank >= joiningRankLimit) return false;
    const Reading curReading = read(cur, keys);
    if (!curReading.lettersOnly || curReading.coreLength == 0) return true;
    const std::int64_t curRank = rank(cur, curReading.core());
    return curRank == noRank || altRank < mixingRankFactor * curRank;
}

}  // namespace

bool waitsInRun(std::span<const Key> keys) {
    return !keys.empty() && keys.size() <= 2;
}

std::size_t wordsJoiningSwitch(std::span<const std::vector<Key>> waiting, const Layout& cur, const Layout& alt,
                               const WordSet& exceptions) {
    std::size_t joining = 0;
    for (std::size_t i = waiting.size(); i > 0 && joining < runWaitingLimit; --i) {
        if (!waitsInRun(waiting[i - 1]) || !joins(waiting[i - 1], cur, alt, exceptions)) break;
        ++joining;
    }
    return joining;
}

}  // namespace klv
