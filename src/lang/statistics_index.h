// The statistics of a word list as a flat, read-only index. The build makes
// one per carried list, so that a process starts with the finished tables in
// its image: nothing to inflate, hash or allocate, and a page is touched only
// when a word on it is looked up. `load` makes the same index in memory.
//
// The index is position independent (offsets, no pointers), its integers are
// fixed-width in the byte order it was written in (little-endian in a file)
// and its doubles are the bits the counting computed. It stores every line
// once, one letter number per code point, with the typo candidates of a
// bucket side by side, so the typo search reads them front to back. A line
// the letter numbers cannot spell (a code point without a number, bytes that
// are not UTF-8, more than 254 code points) is kept as its bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/unicode.h"

namespace klv {

struct Layout;

// decodeUtf8 with the two forms of the lists' letters inline: every look-up
// of a word reads it a code point at a time.
inline char32_t nextCodePoint(std::string_view word, std::size_t& p) {
    const auto b = static_cast<unsigned char>(word[p]);
    if (b < 0x80) {
        ++p;
        return b;
    }
    if (b >= 0xC2 && b <= 0xDF && p + 1 < word.size() && (static_cast<unsigned char>(word[p + 1]) & 0xC0) == 0x80) {
        const char32_t cp = (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(word[p + 1]) & 0x3F);
        p += 2;
        return cp;
    }
    return decodeUtf8(word, p);
}

inline constexpr std::uint32_t statisticsIndexVersion = 2;

inline constexpr std::uint8_t noLetter = 0xFF;

// Word to rank: every line of the list, by its 0-based line number.
struct IndexedWords {
    // A slot holds a word's line number plus one in its low lineBits bits and
    // a tag of the word's hash above them; lineBits is 20 unless the list has
    // more lines than that holds.
    static constexpr std::uint32_t minLineBits = 20;
    static constexpr std::uint32_t maxLineLetters = 254;
    static constexpr std::uint8_t unspelt = 0xFF;  // length of a line kept as bytes
    static constexpr std::uint32_t maxLetters = std::uint32_t(1) << 24;
    // Letter numbers 0 and 1 are the trigram markers "^" and "$".
    static constexpr std::uint32_t maxAlphabet = 63;
    static constexpr char32_t numberedBelow = 0x800;

    struct Unspelt {
        std::uint32_t line;
        std::uint32_t size;
        std::uint64_t offset;  // in text
    };

    std::span<const std::uint8_t> words;     // the spelt lines as letter numbers
    std::span<const std::uint32_t> lineRef;  // a spelt line's offset in words << 8 | its length, else unspelt
    std::span<const std::uint32_t> slots;    // tag << lineBits | (line + 1), 0 = empty
    std::span<const Unspelt> unspeltLines;   // by line
    std::span<const char> text;              // the bytes of the unspelt lines
    std::span<const std::uint8_t> numberOf;  // code point below numberedBelow to letter number
    std::span<const std::uint32_t> codePointOf;
    std::uint32_t lineBits = minLineBits;
    std::uint32_t distinct = 0;
    std::uint32_t speltAsBytes = 0;  // lines the letters could spell, kept as bytes once words was full

    std::size_t lines() const { return lineRef.size(); }
    std::size_t size() const { return distinct; }
    bool empty() const { return distinct == 0; }
    std::uint8_t number(char32_t cp) const { return cp < numberOf.size() ? numberOf[cp] : noLetter; }
    bool spelt(std::size_t n) const { return (lineRef[n] & 0xFF) != unspelt; }
    std::span<const std::uint8_t> letters(std::size_t n) const {
        return words.subspan(lineRef[n] >> 8, lineRef[n] & 0xFF);
    }
    // The bytes of a line kept as bytes.
    std::string_view bytes(std::size_t n) const;
    // Line n as read from the list, and as its code points.
    std::string line(std::size_t n) const;
    std::u32string codePoints(std::size_t n) const;
    // The first line of a word given as letter numbers, or -1.
    std::int64_t find(std::span<const std::uint8_t> word) const;
    // The first line that is exactly these bytes, or -1.
    std::int64_t find(std::string_view word) const;
    // The same for a line kept as bytes only.
    std::int64_t findUnspelt(std::string_view word) const;
};

// Trigram to natural-log probability. A trigram of three numbered code
// points is keyed by its letter numbers, any other by its code points.
struct IndexedTrigrams {
    std::span<const std::uint32_t> keys;  // packed letter numbers | 1 << 31, 0 = empty
    std::span<const double> values;
    std::span<const std::uint64_t> otherKeys;  // packed code points | 1 << 63, 0 = empty
    std::span<const double> otherValues;
    std::uint32_t count = 0;

    static std::uint32_t pack(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return (std::uint32_t(1) << 31) | (a << 12) | (b << 6) | c;
    }
    static std::uint64_t packCodePoints(char32_t a, char32_t b, char32_t c) {
        return (std::uint64_t(a) << 42) | (std::uint64_t(b) << 21) | std::uint64_t(c) | (std::uint64_t(1) << 63);
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // The value of a trigram, or nullptr.
    const double* find(std::uint32_t key) const;
    const double* findOther(std::uint64_t key) const;
};

// Candidate words for typo correction, grouped by (first code point, number
// of code points); inside a group the words are in rank order.
struct IndexedBuckets {
    static constexpr std::uint32_t unspelt = 0xFFFFFFFF;
    struct Bucket {
        std::uint32_t first;
        std::uint32_t n;
        std::uint32_t begin;  // entries
        std::uint32_t end;
        // Offset in words of the first entry's letters, the entries side by
        // side; unspelt when a word of the bucket is kept as bytes.
        std::uint32_t letters;
    };
    struct Entry {
        std::uint32_t rank;
        std::uint32_t letterMask;  // bit (number & 31) of every numbered letter of the word
    };
    std::span<const Bucket> buckets;  // sorted by (first, n)
    std::span<const Entry> entries;

    const Bucket* find(char32_t first, std::uint32_t n) const;
    std::size_t wordCount() const { return entries.size(); }
    std::size_t size() const { return buckets.size(); }
};

// The index of a gzip-compressed word list, with load's failure rules: empty
// when the list cannot be read at all. order is the byte order of its
// integers and doubles: little-endian for a file, the machine's own for an
// index read where it was built.
std::string buildStatisticsIndex(std::span<const unsigned char> gzipList, std::endian order = std::endian::little);

// Points the layout's statistics at an index, read in place. False, leaving
// the layout as it was, when the bytes are no index of this version, are not
// aligned for reading in place or the machine does not read them as written
// (another byte order, no IEEE doubles). The bytes must outlive the layout
// and its copies, unless owner keeps them.
bool openStatisticsIndex(Layout& layout, std::span<const unsigned char> bytes,
                         std::shared_ptr<const void> owner = nullptr);

}  // namespace klv
