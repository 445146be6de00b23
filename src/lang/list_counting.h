// A word list as it is counted, before it becomes a statistics index: only
// the making of an index (and the tests of the counting) use these.
//
// A list has up to 400,000 words, so the words live in one buffer (the
// inflated list itself) and the tables hold offsets and line numbers, not a
// string object per word.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

std::uint64_t hashBytes(std::string_view bytes);

// Word to rank: the 0-based line of its first occurrence in the list.
struct WordDict {
    std::string text;                       // the whole list as inflated
    std::vector<std::uint32_t> lineStart;   // byte offset of every line in text
    std::vector<std::uint16_t> lineLength;  // bytes, line feed and CR dropped
    // Open addressing: high 32 bits a hash tag, low 32 bits line + 1 (0 = empty).
    std::vector<std::uint64_t> slots;
    std::size_t distinct = 0;

    std::size_t lines() const { return lineStart.size(); }
    std::string_view line(std::size_t n) const { return {text.data() + lineStart[n], lineLength[n]}; }
    // -1 when absent.
    std::int64_t find(std::string_view word) const;
    std::size_t size() const { return distinct; }
};

// Trigram (three code points packed 21 bits each) to natural-log probability.
struct TrigramTable {
    std::vector<std::uint64_t> keys;  // 0 = empty slot; a packed trigram is never 0
    std::vector<double> values;

    static std::uint64_t pack(char32_t a, char32_t b, char32_t c) {
        return (std::uint64_t(a) << 42) | (std::uint64_t(b) << 21) | std::uint64_t(c) | (std::uint64_t(1) << 63);
    }
    // The slot of the key, or of the empty slot where it would go.
    std::size_t slotOf(std::uint64_t key) const {
        std::size_t mask = keys.size() - 1;
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (keys[i] != 0 && keys[i] != key) i = (i + 1) & mask;
        return i;
    }
};

// Candidate words for typo correction, grouped by (first code point, number of
// code points); inside a group the words are in rank order. The index spells
// the words of a bucket out side by side from these.
struct BucketIndex {
    struct Entry {
        std::uint32_t rank;
    };
    struct Bucket {
        char32_t first;
        std::uint32_t n;
        std::uint32_t begin;
        std::uint32_t end;
    };
    std::vector<Entry> entries;
    std::vector<Bucket> buckets;  // sorted by (first, n)

    std::size_t wordCount() const { return entries.size(); }
    std::size_t size() const { return buckets.size(); }
    void clear() {
        entries.clear();
        buckets.clear();
    }
};

struct CountedList {
    WordDict dict;
    TrigramTable tri;
    BucketIndex buckets;
    double triDef = 0;
};

// Counts a gzip-compressed list with load's rules. False, with nothing
// counted, when the list cannot be read at all.
bool countList(CountedList& list, std::span<const unsigned char> gzipBytes);
// The statistics index of a counted list, its integers and doubles in the
// given byte order.
std::string indexOf(const CountedList& list, std::endian order);

}  // namespace klv
