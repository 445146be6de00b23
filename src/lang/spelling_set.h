// The word forms a spelling dictionary accepts, as a minimal acyclic automaton
// made at build time and read in place: typo correction leaves a correctly
// spelled word alone even when the frequency list does not hold it.
//
// The set is a flat byte string: a header, the alphabet (the code points of
// the words, ascending), the arcs, every integer four bytes little-endian,
// and the dictionary's suggestion rules as text (see spelling_suggestions.h),
// their length in the header's last field.
// It is read byte by byte, so any machine reads it as written, at any
// alignment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace klv {

struct Layout;

inline constexpr std::uint32_t spellingSetVersion = 2;

// An opened set: views into its bytes. An arc holds the letter's number in
// its low 8 bits, whether a word ends with it (bit 8), whether it is the last
// arc of its state (bit 9) and above those the first arc of the state it
// leads to, 0 for a state without arcs. The arcs of a state lie side by side
// in the order of their letters.
// The dictionary's suggestion rules (its .aff's REP, MAP, KEY and TRY), read
// once when the set is opened: a typo correction asks for them at every
// word it would change.
struct SuggestionRules {
    std::vector<std::pair<std::u32string, std::u32string>> rep;  // an underscore's two words left out
    std::vector<std::u32string> map;
    std::u32string key = U"qwertyuiop|asdfghjkl|zxcvbnm";  // the rows when the .aff gives none
    std::u32string tryLetters;
};

struct SpellingSet {
    static constexpr std::uint32_t maxLetters = 255;
    static constexpr std::uint32_t maxArcs = std::uint32_t(1) << 22;

    std::span<const unsigned char> letters;  // u32 code points, ascending
    std::span<const unsigned char> arcs;     // u32 arcs; arc 0 is never used
    std::uint32_t root = 0;                  // the first arc of the start state
    std::uint32_t words = 0;
    std::string_view suggestionRules;  // UTF-8 lines, empty when none were carried
    SuggestionRules rules;             // those lines, read
    // The numbers of the code points below its size, 0xFF for none: the
    // letters of the dictionaries' scripts without a search, read once a
    // letter for every candidate the suggestions try.
    std::vector<std::uint8_t> lowLetterNumbers;

    // Where a walk over the letters of a word has got to: the state reached
    // and whether the letters so far are a word. A walk that has left the
    // set stays out of it.
    struct Walk {
        std::uint32_t state = 0;
        bool final = false;
        bool inSet = false;
    };
    static constexpr std::uint32_t noLetterNumber = 0xFFFFFFFF;

    bool present() const { return !arcs.empty(); }
    // The word exactly as given, capitals included; false for an empty word
    // or bytes that are not UTF-8.
    bool contains(std::string_view word) const;
    // The walk before any letter.
    Walk start() const { return Walk{root, false, root != 0}; }
    // The number of a code point in the set's alphabet; noLetterNumber for
    // one no word of the set holds.
    std::uint32_t letterNumber(char32_t cp) const;
    // The walk one letter (by its number) further.
    Walk step(Walk walk, std::uint32_t letter) const;
};

// The set of the words given (UTF-8, sorted by bytes, no repeats, none empty),
// ready to be written to a file with the suggestion rules after them; the
// same words and rules always give the same bytes.
// Empty, with the reason in whyNot, when they do not fit the format: more
// than 255 distinct code points, more than 4 million arcs, an empty word,
// bytes that are not UTF-8, words out of order or repeated.
std::string buildSpellingSet(const std::vector<std::string>& sortedWords, std::string& whyNot,
                             std::string_view suggestionRules = {});

// The set the bytes hold, read in place; nullopt when they are no set of this
// version. The bytes must outlive what is returned.
std::optional<SpellingSet> openSpellingSet(std::span<const unsigned char> bytes);

}  // namespace klv
