// The statistics of a word list as a flat, read-only index made at build time,
// so that a process starts with the finished tables in its image: nothing to
// inflate, hash or allocate, and a page is touched only when a word on it is
// looked up.
//
// The index is position independent (offsets, no pointers), its integers are
// fixed-width little-endian and its doubles are the bits `load` computed. It
// stores every line once, one letter number per code point, with the typo
// candidates of a bucket side by side, so the typo search reads them as it
// reads the index `load` builds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace klv {

struct Layout;

inline constexpr std::uint32_t statisticsIndexVersion = 1;

// A built index as the engine reads it: views into the bytes of the index.
struct StatisticsIndex {
    static constexpr std::uint8_t noLetter = 0xFF;
    // A slot holds a word's line number plus one in its low lineBits bits and a
    // tag of the word's hash above them.
    static constexpr int lineBits = 20;
    static constexpr std::uint32_t maxLines = (std::uint32_t(1) << lineBits) - 2;
    static constexpr std::uint32_t maxLineLetters = 255;
    static constexpr std::uint32_t maxLetters = std::uint32_t(1) << 24;
    // Letter numbers 0 and 1 are the trigram markers "^" and "$".
    static constexpr std::uint32_t maxAlphabet = 63;
    static constexpr char32_t numberedBelow = 0x800;

    struct Bucket {
        std::uint32_t first;
        std::uint32_t n;
        std::uint32_t begin;  // entries
        std::uint32_t end;
        std::uint32_t letters;  // offset in words of the first entry's letters
    };
    struct Entry {
        std::uint32_t rank;
        std::uint32_t letterMask;  // bit (number & 31) of every letter of the word
    };

    std::span<const std::uint8_t> words;     // every line as letter numbers
    std::span<const std::uint32_t> lineRef;  // a line's offset in words << 8 | its length
    std::span<const std::uint32_t> slots;    // tag << lineBits | (line + 1), 0 = empty
    std::span<const std::uint32_t> triKeys;  // packed letter numbers | 1 << 31, 0 = empty
    std::span<const double> triValues;
    std::span<const Bucket> buckets;         // sorted by (first, n)
    std::span<const Entry> entries;          // rank order inside a bucket
    std::span<const std::uint8_t> numberOf;  // code point below numberedBelow to letter number
    std::span<const std::uint32_t> codePointOf;
    std::uint32_t distinct = 0;
    std::uint32_t trigrams = 0;

    // An opened index always has its table of letter numbers.
    bool present() const { return !numberOf.empty(); }
    std::size_t lines() const { return lineRef.size(); }
    std::uint8_t number(char32_t cp) const { return cp < numberOf.size() ? numberOf[cp] : noLetter; }
    static std::uint32_t packTrigram(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return (std::uint32_t(1) << 31) | (a << 12) | (b << 6) | c;
    }
    std::span<const std::uint8_t> line(std::size_t n) const {
        return words.subspan(lineRef[n] >> 8, lineRef[n] & 0xFF);
    }
    // The line of a word given as letter numbers, or -1.
    std::int64_t find(std::span<const std::uint8_t> word) const;
    // The value of a trigram, or nullptr.
    const double* findTrigram(std::uint32_t key) const;
    const Bucket* findBucket(char32_t first, std::uint32_t n) const;
};

// rank and score (word_statistics.h) of a layout read from an index.
std::int64_t indexedRank(const StatisticsIndex& index, std::string_view word);
double indexedScore(const StatisticsIndex& index, double triDef, std::string_view word);

// The index of a layout's loaded statistics, ready to be written to a file.
// Empty, with the reason in whyNot, when the list does not fit the format:
// more than 63 distinct code points with the markers, a code point from
// U+0800 on, bytes that are not UTF-8, a line of more than 255 code points,
// more than a million lines or 16 million code points.
std::string buildStatisticsIndex(const Layout& loaded, std::string& whyNot);

// Points the layout's statistics at an index, read in place. False, leaving
// the layout as it was, when the bytes are no index of this version, are not
// aligned for reading in place or the machine does not read them as written
// (not little-endian, no IEEE doubles). The bytes must outlive the layout.
bool openStatisticsIndex(Layout& layout, std::span<const unsigned char> bytes);

// The index built from a word list carried inside the program ("en.txt.gz",
// "ru.txt.gz", "uk.txt.gz"); nullopt for any other name. Implemented once per
// platform: linked-in data natively, resources in the Windows executable.
std::optional<std::span<const unsigned char>> embeddedStatisticsIndex(std::string_view listName);

// Points the layout's statistics at the embedded index of a list; false, with
// the layout as it was, when there is none or it cannot be read in place (a
// caller that carries the lists builds the statistics with `load` then).
// Defined by klv_statistics_index, with the indexes.
bool openEmbeddedStatistics(Layout& layout, std::string_view listName);

}  // namespace klv
