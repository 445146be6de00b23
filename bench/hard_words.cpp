/*
 * Draws repeatable sets of difficult words from a layout's ranked list. hardWords picks ranks with
 * one SeededRandom, rejects words of the wrong length or first letter, and passes every second
 * word through misspell, which draws from the same generator. An added, removed or reordered draw
 * therefore changes the words that follow it, and with them what the benchmarks time.
 */
#include "hard_words.h"

#include <algorithm>

#include "lang/unicode.h"

namespace klv::bench {

std::uint64_t SeededRandom::next() {
    // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A bound of 0 would divide by zero, so callers rule out empty ranges first.
std::uint64_t SeededRandom::below(std::uint64_t bound) {
    return next() % bound;
}

std::u32string_view alphabetOf(const Layout& layout) {
    if (layout.Name == "ru") return U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    if (layout.Name == "uk") return U"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя'";
    return U"abcdefghijklmnopqrstuvwxyz";
}

std::u32string_view vowelsOf(const Layout& layout) {
    if (layout.Name == "ru") return U"аеёиоуыэюя";
    if (layout.Name == "uk") return U"аеєиіїоуюя";
    return U"aeiouy";
}

std::u32string misspell(std::u32string_view word, std::u32string_view alphabet, int edits, SeededRandom& random) {
    std::u32string out(word);
    // Counts only edits that took effect: each continue below skips ++done and draws a new
    // position and kind. The word must not be empty.
    for (int done = 0; done < edits;) {
        const std::size_t size = out.size();
        const std::size_t at = random.below(size);
        switch (random.below(4)) {
            case 0:  // deletion
                // Keeps at least four code points, however many edits follow.
                if (size <= 4) continue;
                out.erase(at, 1);
                break;
            case 1:  // doubling
                out.insert(at, 1, out[at]);
                break;
            case 2:  // transposition of neighbours
                if (at + 1 >= size || out[at] == out[at + 1]) continue;
                std::swap(out[at], out[at + 1]);
                break;
            default: {  // substitution
                const char32_t by = alphabet[random.below(alphabet.size())];
                if (by == out[at]) continue;
                out[at] = by;
                break;
            }
        }
        ++done;
    }
    // Two edits can cancel out, such as a doubling and then a deletion of the same letter. The
    // retry differs because the generator has moved on; edits must be at least 1, or this would
    // recurse without end.
    if (out == word) return misspell(word, alphabet, edits, random);
    return out;
}

std::vector<std::string> hardWords(const Layout& layout, const HardWordOptions& options) {
    SeededRandom random{options.seed};
    const std::u32string_view vowels = vowelsOf(layout);
    const std::u32string_view alphabet = alphabetOf(layout);
    const auto lines = static_cast<std::uint32_t>(layout.dict.lines());
    const std::uint32_t realEnd = std::min(options.realRankEnd, lines);
    const std::uint32_t sourceEnd = std::min(options.sourceRankEnd, lines);
    std::vector<std::string> words;
    // A list shorter than realRankBegin leaves no rare words; the unsigned subtraction below would
    // otherwise wrap round.
    if (realEnd <= options.realRankBegin || sourceEnd == 0) return words;
    words.reserve(options.count);
    for (std::size_t i = 0; words.size() < options.count; ++i) {
        // A cycle of four: real with a vowel first, misspelt with a vowel, real with a consonant,
        // misspelt with a consonant.
        const bool real = i % 2 == 0;
        const bool vowelFirst = i % 4 < 2;
        std::u32string word;
        // Draws until a word fits, so both rank ranges must hold suitable words of either kind.
        // Repeats are kept.
        for (;;) {
            const std::uint32_t r =
                real ? options.realRankBegin + static_cast<std::uint32_t>(random.below(realEnd - options.realRankBegin))
                     : static_cast<std::uint32_t>(random.below(sourceEnd));
            word = toCodePoints(layout.dict.line(r));
            const std::size_t minLength = real ? 4 : options.sourceMinLength;
            const std::size_t maxLength = real ? 30 : options.sourceMaxLength;
            if (word.size() < minLength || word.size() > maxLength) continue;
            if (vowelFirst != (vowels.find(word[0]) != std::u32string_view::npos)) continue;
            break;
        }
        // The first letter was checked before this, so an edit may still change it.
        if (!real) word = misspell(word, alphabet, 1 + static_cast<int>(random.below(2)), random);
        words.push_back(toUtf8(word));
    }
    return words;
}

std::vector<std::string> hardRussianWords(const Layout& ru) {
    HardWordOptions options;
    // The typo benchmark runs 3 * 2000 iterations to correct each word three times; change both
    // together.
    options.count = 2000;
    options.seed = 20260701;
    return hardWords(ru, options);
}

std::vector<std::string> hardEnglishWords(const Layout& en) {
    HardWordOptions options;
    options.count = 1000;
    options.seed = 20260702;
    return hardWords(en, options);
}

}  // namespace klv::bench
