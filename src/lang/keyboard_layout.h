// Keyboard layouts: what a sequence of typed keys produces in English, Russian
// or Ukrainian, and the word inside a piece of typed text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/spelling_set.h"
#include "lang/statistics_index.h"

namespace klv {

// One typed key: the Windows virtual-key code and whether the key produced the
// character of its shifted level.
struct Key {
    std::uint16_t VK = 0;
    bool Upper = false;

    friend bool operator==(const Key&, const Key&) = default;
};

// Key code to code point, for one level of a layout. Virtual-key codes of the
// keys a layout knows are below 256; anything else lives in the small overflow.
struct KeyTable {
    static constexpr char32_t none = 0xFFFFFFFF;
    std::array<char32_t, 256> direct;
    std::vector<std::pair<std::uint16_t, char32_t>> overflow;

    KeyTable() { direct.fill(none); }
    void set(std::uint16_t vk, char32_t cp);
    // none when the key has no entry.
    char32_t find(std::uint16_t vk) const {
        if (vk < direct.size()) return direct[vk];
        for (const auto& [k, cp] : overflow)
            if (k == vk) return cp;
        return none;
    }
    // Every (key, code point) entry, in key order.
    std::vector<std::pair<std::uint16_t, char32_t>> entries() const;
};

// One keyboard layout with the statistics of its word list: the tables of one
// statistics index, read in place from the bytes the program carries or
// built in memory by load. Empty tables and triDef 0 are a layout without
// statistics.
struct Layout {
    std::string Name;
    KeyTable lower;
    KeyTable upper;
    std::u32string edgePunct;
    IndexedWords dict;
    IndexedTrigrams tri;
    IndexedBuckets buckets;
    double triDef = 0;
    // The bytes of an index built in memory, shared by copies of the layout
    // so that the tables above stay valid; null for an index in the image.
    std::shared_ptr<const void> statisticsBytes;
    SpellingSet spelling;  // the words of the language's spelling dictionary, when carried
};

using KeyExtras = std::vector<std::pair<std::uint16_t, char32_t>>;

Layout newLayout(std::string_view name, std::string_view keyLetters, std::string_view keyChars,
                 const KeyExtras& lowerExtra, const KeyExtras& upperExtra, std::string_view edgePunct);
Layout MakeEN();
Layout MakeRU();
Layout MakeUK();

// The text the keys produce in the layout; keys without an entry add nothing.
std::string Text(const Layout& layout, std::span<const Key> keys);

struct CoreResult {
    std::string core;
    bool lettersOnly = true;  // only letters, apostrophes and hyphens
};
// The word without its trailing edge punctuation (and, in English, without
// leading apostrophes).
CoreResult core(const Layout& layout, std::string_view word);

// What keys type in a layout and the word inside it, found in one pass:
// text is Text(layout, keys) and core() is core(layout, text).core, so the
// switch decision reads each layout once however often it looks.
struct Reading {
    std::string text;
    std::size_t length = 0;     // code points of text
    std::size_t coreBegin = 0;  // bytes of text
    std::size_t coreEnd = 0;
    std::size_t coreLength = 0;  // code points of the core
    bool lettersOnly = true;     // of the core, as CoreResult
    bool allLetters = true;      // every code point of text is a letter

    std::string_view core() const { return std::string_view(text).substr(coreBegin, coreEnd - coreBegin); }
};
Reading read(const Layout& layout, std::span<const Key> keys);

struct SplitResult {
    std::string core;
    std::string tail;
};
SplitResult SplitCore(const Layout& layout, std::string_view word);

}  // namespace klv
