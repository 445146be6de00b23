/*
 * Writes counted word and trigram statistics as one flat byte string and reads them back in place.
 * indexOf numbers the letters, spells the lines in those numbers and lays out words, buckets and
 * hash tables as sections behind a header. openStatisticsIndex checks the header and the ranges,
 * then points the layout's tables into the bytes. The look-ups turn text into letter numbers and
 * probe those tables, falling back to raw bytes or code points where a letter has no number. Both
 * sides share the hash, slot and tag helpers, so changing one of these changes the format.
 */
#include "lang/statistics_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/list_counting.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv {
namespace {

// The index: a header, a table of sections, the sections. Every offset is
// from the start of the index and a multiple of 8.
//   0  magic "KLVSTATS"        24  triDef, the bits of the double
//   8  u32 format version      32  u32 distinct words
//  12  u32 number of sections  36  u32 distinct trigrams
//  16  u64 size of the index   40  u32 lineBits
//                              44  u32 lines spelt as bytes once words was full
//  48  per section: u64 offset, u64 size in bytes
constexpr char magic[8] = {'K', 'L', 'V', 'S', 'T', 'A', 'T', 'S'};
constexpr std::size_t headerBytes = 48;
// The values are positions in the header's table, so reordering them or adding one changes the
// format.
enum Section : std::size_t {
    words,
    lineRef,
    slots,
    unspeltLines,
    text,
    triKeys,
    triValues,
    otherTriKeys,
    otherTriValues,
    buckets,
    entries,
    numberOf,
    codePointOf,
    sectionCount
};
// An offset and a size take 16 bytes per section: 48 + 13 * 16 = 256.
constexpr std::size_t tableBytes = headerBytes + sectionCount * 16;
// The records are read in place: their layout is the index's.
static_assert(sizeof(IndexedBuckets::Bucket) == 20 && alignof(IndexedBuckets::Bucket) == 4);
static_assert(sizeof(IndexedBuckets::Entry) == 8 && alignof(IndexedBuckets::Entry) == 4);
static_assert(sizeof(IndexedWords::Unspelt) == 16 && alignof(IndexedWords::Unspelt) == 8);

// Scales the low 32 bits of the hash to the range 0 to slotCount - 1, so the count need not be a
// power of two. With 16 slots, a low half of 0x80000000 gives slot 8.
std::uint32_t slotOf(std::uint64_t hash, std::size_t slotCount) {
    return static_cast<std::uint32_t>((std::uint64_t(static_cast<std::uint32_t>(hash)) * slotCount) >> 32);
}
// The bits of a slot above the line: none when the line takes all 32.
std::uint32_t tagOf(std::uint64_t hash, std::uint32_t lineBits) {
    // Taken from the top of the hash, which slotOf does not use, so words that meet in one slot
    // can still differ in their tags. With 20 line bits the tag is the top 12 bits. At 32 the
    // shift would be by 64, which is undefined.
    return lineBits >= 32 ? 0 : static_cast<std::uint32_t>(hash >> (32 + lineBits));
}
std::uint32_t slotTag(std::uint32_t slot, std::uint32_t lineBits) {
    return lineBits >= 32 ? 0 : slot >> lineBits;
}
std::uint32_t slotLine(std::uint32_t slot, std::uint32_t lineBits) {
    return (lineBits >= 32 ? slot : slot & ((std::uint32_t(1) << lineBits) - 1)) - 1;
}
// The first line, among the slots a hash probes, that matches; -1 at the
// first empty slot.
template <typename Matches>
std::int64_t probeLines(std::span<const std::uint32_t> slots, std::uint32_t lineBits, std::uint64_t hash,
                        Matches matches) {
    // An equal tag only makes a line a candidate; matches decides. The table must not be empty and
    // must have a free slot, or the search for a missing word would never end.
    const std::uint32_t tag = tagOf(hash, lineBits);
    const std::size_t count = slots.size();
    for (std::size_t i = slotOf(hash, count);; i = i + 1 == count ? 0 : i + 1) {
        const std::uint32_t s = slots[i];
        if (s == 0) return -1;
        if (slotTag(s, lineBits) == tag) {
            const std::uint32_t n = slotLine(s, lineBits);
            if (matches(n)) return n;
        }
    }
}
// mask is the table size less one, and the size must be a power of two. The product wraps at 64
// bits, and its top 24 bits choose the slot.
std::size_t trigramSlotOf(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}
// Hashes letter numbers, not text, so the result differs from the hash of the same word's UTF-8
// bytes. Writer and readers must pick the same one for a line.
std::uint64_t hashLetters(std::span<const std::uint8_t> word) {
    return hashBytes({reinterpret_cast<const char*>(word.data()), word.size()});
}

// ---- writing ----

struct Writer {
    // The byte order the numbers are written in, which may differ from that of the machine doing
    // the writing.
    std::endian order;
    // Overwrites size bytes that must already exist in out; the append functions grow the string
    // first.
    void put(std::string& out, std::size_t at, std::uint64_t v, int size) const {
        // Copying the first bytes of v gives its low bytes only where the least significant byte
        // comes first.
        if (order == std::endian::native && std::endian::native == std::endian::little) {
            std::memcpy(out.data() + at, &v, static_cast<std::size_t>(size));
            return;
        }
        // 0x01020304 in four bytes becomes 01 02 03 04 in big-endian order and 04 03 02 01 in
        // little-endian.
        const bool big = order == std::endian::big;
        for (int i = 0; i < size; ++i)
            out[at + static_cast<std::size_t>(big ? size - 1 - i : i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void u32(std::string& out, std::size_t at, std::uint32_t v) const { put(out, at, v, 4); }
    void u64(std::string& out, std::size_t at, std::uint64_t v) const { put(out, at, v, 8); }
    void append32(std::string& out, std::uint32_t v) const {
        out.resize(out.size() + 4);
        u32(out, out.size() - 4, v);
    }
    void append64(std::string& out, std::uint64_t v) const {
        out.resize(out.size() + 8);
        u64(out, out.size() - 8, v);
    }
};

// Letter numbers in order of first sight, the markers first.
struct Alphabet {
    std::vector<std::uint8_t> numberOf = std::vector<std::uint8_t>(IndexedWords::numberedBelow, noLetter);
    std::vector<std::uint32_t> codePointOf;
    // False when the code point cannot have a number.
    bool add(char32_t cp) {
        if (cp >= IndexedWords::numberedBelow) return false;
        // Tested before the limit, so letters that have a number keep working once the alphabet is
        // full.
        if (numberOf[cp] != noLetter) return true;
        if (codePointOf.size() >= IndexedWords::maxAlphabet) return false;
        numberOf[cp] = static_cast<std::uint8_t>(codePointOf.size());
        codePointOf.push_back(cp);
        return true;
    }
    // Never adds a letter, so masks and trigrams cannot extend the alphabet the lines were spelt
    // with.
    std::uint8_t number(char32_t cp) const { return cp < numberOf.size() ? numberOf[cp] : noLetter; }
};

}  // namespace

// The order of the passes matters: encoding the lines completes the alphabet, which the masks and
// trigrams then use, and the hash table needs to know which lines could be spelt.
std::string indexOf(const CountedList& list, std::endian order) {
    const Writer w{order};
    const WordDict& dict = list.dict;
    const std::size_t lines = dict.lines();
    Alphabet alphabet;
    // The markers are added before any line is read, so they have the numbers 0 and 1 whatever the
    // list holds.
    alphabet.add(U'^');
    alphabet.add(U'$');

    // Every line the letters can spell, in letter numbers, in list order.
    std::vector<std::uint8_t> encoded;
    encoded.reserve(dict.text.size());
    // Line n runs from encodedStart[n] to encodedStart[n + 1]; a line that cannot be spelt has an
    // empty range.
    std::vector<std::uint32_t> encodedStart(lines + 1, 0);
    std::vector<bool> spelt(lines, false);
    std::uint32_t speltAsBytes = 0;
    for (std::size_t n = 0; n < lines; ++n) {
        const std::string_view line = dict.line(n);
        const std::size_t start = encoded.size();
        bool ok = true;
        std::size_t count = 0;
        for (std::size_t p = 0; p < line.size() && ok; ++count) {
            // A code point from U+0800 on has no number, nor has the U+FFFD
            // that bytes which are not UTF-8 decode to: such a line is kept
            // as its bytes.
            const char32_t cp = decodeUtf8(line, p);
            // The length is tested first, so a letter past the limit gets no number on account of
            // this line. Letters numbered before a line fails keep their numbers.
            ok = count < IndexedWords::maxLineLetters && alphabet.add(cp);
            if (ok) encoded.push_back(alphabet.numberOf[cp]);
        }
        // All letters of this line have numbers, so a look-up cannot tell from the word alone that
        // it was kept as bytes. The count tells it to search there too.
        if (ok && encoded.size() >= IndexedWords::maxLetters) {
            ok = false;
            ++speltAsBytes;
        }
        // Takes back the letters of a line that was given up, so the next one starts in the right
        // place.
        if (!ok) encoded.resize(start);
        spelt[n] = ok;
        encodedStart[n + 1] = static_cast<std::uint32_t>(encoded.size());
    }
    auto encodedLine = [&](std::size_t n) {
        return std::span<const std::uint8_t>(encoded.data() + encodedStart[n], encodedStart[n + 1] - encodedStart[n]);
    };
    // Every numbered letter of a line, one bit each.
    auto maskOf = [&](std::size_t n) {
        // Numbers 32 apart share a bit: 3 and 35 both set bit 3. A clear bit proves a letter
        // absent, but a set bit does not prove it present.
        std::uint32_t mask = 0;
        if (spelt[n]) {
            for (std::uint8_t letter : encodedLine(n)) mask |= std::uint32_t(1) << (letter & 31);
        } else {
            for (char32_t cp : toCodePoints(dict.line(n)))
                if (const std::uint8_t letter = alphabet.number(cp); letter != noLetter)
                    mask |= std::uint32_t(1) << (letter & 31);
        }
        return mask;
    };

    // The words of each bucket side by side, in bucket order; then every
    // other spelt line, in list order; then the lines kept as bytes.
    std::string wordsOut, lineRefOut(lines * 4, '\0'), bucketsOut, entriesOut, unspeltOut, textOut;
    std::vector<bool> placed(lines, false);
    auto place = [&](std::size_t n) {
        const std::span<const std::uint8_t> letters = encodedLine(n);
        // The offset goes above the low byte, which holds the number of letters: 5 letters at
        // offset 10 give 10 << 8 | 5 = 2565.
        w.u32(lineRefOut, n * 4, static_cast<std::uint32_t>(wordsOut.size() << 8 | letters.size()));
        wordsOut.append(reinterpret_cast<const char*>(letters.data()), letters.size());
        placed[n] = true;
    };
    const BucketIndex& index = list.buckets;
    for (const BucketIndex::Bucket& b : index.buckets) {
        // One line kept as bytes is enough to leave the bucket without a block of letters, since
        // its words would no longer lie at even steps of n.
        bool allSpelt = true;
        for (std::uint32_t e = b.begin; e < b.end; ++e) allSpelt = allSpelt && spelt[index.entries[e].rank];
        w.append32(bucketsOut, b.first);
        w.append32(bucketsOut, b.n);
        w.append32(bucketsOut, b.begin);
        w.append32(bucketsOut, b.end);
        // Taken before the loop below places the words, so it is where the first of them will
        // start.
        w.append32(bucketsOut, allSpelt ? static_cast<std::uint32_t>(wordsOut.size()) : IndexedBuckets::unspelt);
        for (std::uint32_t e = b.begin; e < b.end; ++e) {
            const std::uint32_t r = index.entries[e].rank;
            w.append32(entriesOut, r);
            w.append32(entriesOut, maskOf(r));
            if (spelt[r]) place(r);
        }
    }
    // Going through the lines in order leaves the unspelt records ascending by line, which the
    // binary search in IndexedWords::bytes relies on.
    for (std::size_t n = 0; n < lines; ++n) {
        if (spelt[n]) {
            if (!placed[n]) place(n);
            continue;
        }
        const std::string_view line = dict.line(n);
        w.u32(lineRefOut, n * 4, IndexedWords::unspelt);
        w.append32(unspeltOut, static_cast<std::uint32_t>(n));
        w.append32(unspeltOut, static_cast<std::uint32_t>(line.size()));
        w.append64(unspeltOut, textOut.size());
        textOut += line;
    }

    // Word to line, for the first occurrence of each word.
    const std::uint32_t lineBits = std::max<std::uint32_t>(
        IndexedWords::minLineBits, static_cast<std::uint32_t>(std::bit_width(std::uint64_t(lines) + 1)));
    // A third more slots than words, and 16 on top, keeps probes short and leaves free slots even
    // for a tiny list: 300 words get 416.
    const std::size_t slotCount = dict.size() + dict.size() / 3 + 16;
    std::vector<std::uint32_t> slotTable(slotCount, 0);
    std::vector<bool> first(lines, false);
    // The low 32 bits of a dictionary slot hold the line plus one; 0 is an empty slot.
    for (const std::uint64_t s : dict.slots)
        if (s != 0) first[static_cast<std::uint32_t>(s) - 1] = true;
    // Filled in line order, so a search for one line passes only lines with lower numbers on its
    // way.
    for (std::size_t n = 0; n < lines; ++n) {
        if (!first[n]) continue;
        // Has to be the hash the look-ups compute: over letter numbers for a spelt line, over the
        // bytes for any other.
        const std::uint64_t h = spelt[n] ? hashLetters(encodedLine(n)) : hashBytes(dict.line(n));
        std::size_t i = slotOf(h, slotCount);
        while (slotTable[i] != 0) i = i + 1 == slotCount ? 0 : i + 1;
        const std::uint32_t tag = tagOf(h, lineBits);
        // With 32 line bits there is no room for a tag, and a shift by 32 would be undefined.
        slotTable[i] = (lineBits >= 32 ? 0 : tag << lineBits) | static_cast<std::uint32_t>(n + 1);
    }
    std::string slotsOut;
    for (std::uint32_t s : slotTable) w.append32(slotsOut, s);

    // Trigrams of three numbered code points keyed by their numbers, any
    // other by its code points; the values keep the counting's bits.
    struct Trigram {
        std::uint64_t key;
        std::uint64_t value;
    };
    std::vector<Trigram> numbered, other;
    for (std::size_t i = 0; i < list.tri.keys.size(); ++i) {
        // The counted key holds 21 bits for each code point, the first one highest; 0 marks an
        // empty slot.
        const std::uint64_t packed = list.tri.keys[i];
        if (packed == 0) continue;
        const std::uint8_t x = alphabet.number(static_cast<char32_t>((packed >> 42) & 0x1FFFFF));
        const std::uint8_t y = alphabet.number(static_cast<char32_t>((packed >> 21) & 0x1FFFFF));
        const std::uint8_t z = alphabet.number(static_cast<char32_t>(packed & 0x1FFFFF));
        const std::uint64_t value = std::bit_cast<std::uint64_t>(list.tri.values[i]);
        if (x != noLetter && y != noLetter && z != noLetter)
            numbered.push_back({IndexedTrigrams::pack(x, y, z), value});
        else
            other.push_back({packed, value});
    }
    // Linear probing with key 0 for an empty slot. The size must be a power of two, because size -
    // 1 serves as the mask. Keys and values go to separate sections, matched by position.
    auto tableOf = [&](const std::vector<Trigram>& trigrams, std::size_t size, int keyBytes, std::string& keysOut,
                       std::string& valuesOut) {
        std::vector<Trigram> table(size, Trigram{0, 0});
        for (const Trigram& t : trigrams) {
            std::size_t slot = trigramSlotOf(t.key, size - 1);
            while (table[slot].key != 0) slot = (slot + 1) & (size - 1);
            table[slot] = t;
        }
        for (const Trigram& t : table) {
            keysOut.resize(keysOut.size() + keyBytes);
            w.put(keysOut, keysOut.size() - keyBytes, t.key, keyBytes);
            w.append64(valuesOut, t.value);
        }
    };
    std::string triKeysOut, triValuesOut, otherKeysOut, otherValuesOut;
    // Half as many slots again plus 16, rounded up to a power of two: 100 trigrams ask for 166
    // slots and get 256. The free ones end the search for a missing key.
    tableOf(numbered, std::bit_ceil(numbered.size() + numbered.size() / 2 + 16), 4, triKeysOut, triValuesOut);
    // Without such trigrams both sections stay empty, and findOther returns at once.
    if (!other.empty())
        tableOf(other, std::bit_ceil(other.size() + other.size() / 2 + 16), 8, otherKeysOut, otherValuesOut);

    std::string numberOfOut(alphabet.numberOf.begin(), alphabet.numberOf.end()), codePointOfOut;
    for (std::uint32_t cp : alphabet.codePointOf) w.append32(codePointOfOut, cp);

    // Must follow the order of the Section enum, since a position here becomes the section's
    // number in the table.
    const std::string* sections[sectionCount] = {
        &wordsOut,     &lineRefOut,     &slotsOut,   &unspeltOut, &textOut,     &triKeysOut,    &triValuesOut,
        &otherKeysOut, &otherValuesOut, &bucketsOut, &entriesOut, &numberOfOut, &codePointOfOut};
    std::string out(tableBytes, '\0');
    std::memcpy(out.data(), magic, sizeof magic);
    w.u32(out, 8, statisticsIndexVersion);
    w.u32(out, 12, sectionCount);
    w.u64(out, 24, std::bit_cast<std::uint64_t>(list.triDef));
    w.u32(out, 32, static_cast<std::uint32_t>(dict.size()));
    // Counts both tables together; opening compares it with their combined size.
    w.u32(out, 36, static_cast<std::uint32_t>(numbered.size() + other.size()));
    w.u32(out, 40, lineBits);
    w.u32(out, 44, speltAsBytes);
    for (std::size_t s = 0; s < sectionCount; ++s) {
        // Rounds up to a multiple of 8, so 13 becomes 16, and 8-byte records can be read in place.
        // The size stored in the table leaves this padding out.
        out.resize((out.size() + 7) / 8 * 8, '\0');
        w.u64(out, headerBytes + s * 16, out.size());
        w.u64(out, headerBytes + s * 16 + 8, sections[s]->size());
        out += *sections[s];
    }
    out.resize((out.size() + 7) / 8 * 8, '\0');
    // Known only once the last padding is in; opening demands exactly this number of bytes.
    w.u64(out, 16, out.size());
    return out;
}

// ---- reading ----

namespace {

// Reads in the machine's own byte order, as the sections are read too; memcpy puts no demand on
// alignment.
std::uint32_t readU32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint64_t readU64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A section as an array of T, or false when it lies outside the index or
// does not hold whole elements.
template <typename T>
bool sectionOf(std::span<const unsigned char> bytes, Section s, std::span<const T>& out) {
    const std::uint64_t offset = readU64(bytes.data() + headerBytes + s * 16);
    const std::uint64_t size = readU64(bytes.data() + headerBytes + s * 16 + 8);
    // The size is compared with what is left after the offset, because offset + size could wrap
    // around. The test before it keeps the subtraction from going below zero.
    if (offset % 8 != 0 || offset > bytes.size() || size > bytes.size() - offset || size % sizeof(T) != 0) return false;
    out = {reinterpret_cast<const T*>(bytes.data() + offset), static_cast<std::size_t>(size / sizeof(T))};
    return true;
}

}  // namespace

// The layout is changed only after the last check, so a refused index leaves it as it was. The
// tables point into bytes, and owner is stored beside them in the layout.
bool openStatisticsIndex(Layout& layout, std::span<const unsigned char> bytes, std::shared_ptr<const void> owner) {
    // Read in place, the doubles must be what this machine reads them as; a
    // version written in the other byte order reads as another number.
    if constexpr (!std::numeric_limits<double>::is_iec559) return false;
    // The header and the table must be complete before a field is read. The start must be a
    // multiple of 8, or offsets that are multiples of 8 would not give aligned records.
    if (bytes.size() < tableBytes || reinterpret_cast<std::uintptr_t>(bytes.data()) % 8 != 0) return false;
    const unsigned char* p = bytes.data();
    if (std::memcmp(p, magic, sizeof magic) != 0 || readU32(p + 8) != statisticsIndexVersion ||
        readU32(p + 12) != sectionCount || readU64(p + 16) != bytes.size())
        return false;
    IndexedWords dict;
    IndexedTrigrams tri;
    IndexedBuckets index;
    if (!sectionOf(bytes, words, dict.words) || !sectionOf(bytes, lineRef, dict.lineRef) ||
        !sectionOf(bytes, slots, dict.slots) || !sectionOf(bytes, unspeltLines, dict.unspeltLines) ||
        !sectionOf(bytes, text, dict.text) || !sectionOf(bytes, numberOf, dict.numberOf) ||
        !sectionOf(bytes, codePointOf, dict.codePointOf) || !sectionOf(bytes, triKeys, tri.keys) ||
        !sectionOf(bytes, triValues, tri.values) || !sectionOf(bytes, otherTriKeys, tri.otherKeys) ||
        !sectionOf(bytes, otherTriValues, tri.otherValues) || !sectionOf(bytes, buckets, index.buckets) ||
        !sectionOf(bytes, entries, index.entries))
        return false;
    dict.distinct = readU32(p + 32);
    tri.count = readU32(p + 36);
    dict.lineBits = readU32(p + 40);
    dict.speltAsBytes = readU32(p + 44);
    // What the readers rely on without checking it per look-up; the cheap
    // part of it, so that opening touches no page of the big tables.
    if (dict.numberOf.size() != IndexedWords::numberedBelow || dict.codePointOf.size() > IndexedWords::maxAlphabet ||
        tri.keys.size() != tri.values.size() || !std::has_single_bit(tri.keys.size()) ||
        tri.otherKeys.size() != tri.otherValues.size() ||
        (!tri.otherKeys.empty() && !std::has_single_bit(tri.otherKeys.size())) ||
        tri.count >= tri.keys.size() + tri.otherKeys.size() || dict.distinct >= dict.slots.size() ||
        dict.lineBits < IndexedWords::minLineBits || dict.lineBits > 32 ||
        std::uint64_t(dict.lineRef.size()) + 1 >= (std::uint64_t(1) << dict.lineBits))
        return false;
    // A bucket's entries must lie within the entries, and its block of n letters per word within
    // the words. The product is taken in 64 bits so that it cannot wrap.
    for (const IndexedBuckets::Bucket& b : index.buckets)
        if (b.begin > b.end || b.end > index.entries.size() ||
            (b.letters != IndexedBuckets::unspelt &&
             (b.letters > dict.words.size() || std::uint64_t(b.end - b.begin) * b.n > dict.words.size() - b.letters)))
            return false;
    // bytes() builds its view from these records without testing them again.
    for (const IndexedWords::Unspelt& u : dict.unspeltLines)
        if (u.line >= dict.lineRef.size() || u.offset > dict.text.size() || u.size > dict.text.size() - u.offset)
            return false;
    layout.dict = dict;
    layout.tri = tri;
    layout.buckets = index;
    layout.triDef = std::bit_cast<double>(readU64(p + 24));
    layout.statisticsBytes = std::move(owner);
    return true;
}

// A binary search by line number; a line spelt in letters has no record here and gives an empty
// view.
std::string_view IndexedWords::bytes(std::size_t n) const {
    auto it = std::lower_bound(unspeltLines.begin(), unspeltLines.end(), n,
                               [](const Unspelt& u, std::size_t line) { return u.line < line; });
    if (it == unspeltLines.end() || it->line != n) return {};
    return {text.data() + it->offset, it->size};
}

std::u32string IndexedWords::codePoints(std::size_t n) const {
    if (!spelt(n)) return toCodePoints(bytes(n));
    std::u32string out;
    for (std::uint8_t letter : letters(n)) out.push_back(codePointOf[letter]);
    return out;
}

// A line kept as bytes comes back byte for byte, even if it is not UTF-8.
std::string IndexedWords::line(std::size_t n) const {
    return spelt(n) ? toUtf8(codePoints(n)) : std::string(bytes(n));
}

// Takes letter numbers, not text. std::equal looks only at the candidate's length, so the lengths
// must be compared before it runs.
std::int64_t IndexedWords::find(std::span<const std::uint8_t> word) const {
    if (slots.empty()) return -1;
    return probeLines(slots, lineBits, hashLetters(word), [&](std::uint32_t n) {
        // A line kept as bytes has the length unspelt, which no word has.
        if ((lineRef[n] & 0xFF) != word.size()) return false;
        const std::span<const std::uint8_t> candidate = letters(n);
        return std::equal(candidate.begin(), candidate.end(), word.begin());
    });
}

// Hashes the bytes, as indexOf did for these lines, and passes over spelt lines that happen to
// share the tag.
std::int64_t IndexedWords::findUnspelt(std::string_view word) const {
    if (slots.empty() || unspeltLines.empty()) return -1;
    return probeLines(slots, lineBits, hashBytes(word), [&](std::uint32_t n) { return !spelt(n) && bytes(n) == word; });
}

// Looks for the word exactly as given, while rank lower-cases it first.
std::int64_t IndexedWords::find(std::string_view word) const {
    std::uint8_t letters[maxLineLetters];
    std::size_t count = 0;
    for (std::size_t p = 0; p < word.size();) {
        const std::uint8_t letter = number(nextCodePoint(word, p));
        // Tested before the letter is stored, so the array cannot overflow. A word this long, or
        // with such a letter, can only be among the lines kept as bytes.
        if (letter == noLetter || count == maxLineLetters) return findUnspelt(word);
        letters[count++] = letter;
    }
    const std::int64_t r = find({letters, count});
    // A word of numbered letters may still have been kept as bytes when the words section was
    // full, so a miss is final only if that never happened.
    return r < 0 && speltAsBytes != 0 ? findUnspelt(word) : r;
}

// Opening demands a power of two for the number of keys, so the table is never empty and the mask
// is valid. The probe ends at the key or at the first empty slot.
const double* IndexedTrigrams::find(std::uint32_t key) const {
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = trigramSlotOf(key, mask);; i = (i + 1) & mask) {
        if (keys[i] == key) return &values[i];
        if (keys[i] == 0) return nullptr;
    }
}

const double* IndexedTrigrams::findOther(std::uint64_t key) const {
    if (otherKeys.empty()) return nullptr;
    const std::size_t mask = otherKeys.size() - 1;
    for (std::size_t i = trigramSlotOf(key, mask);; i = (i + 1) & mask) {
        if (otherKeys[i] == key) return &otherValues[i];
        if (otherKeys[i] == 0) return nullptr;
    }
}

// Needs the buckets sorted by first and then by n. The pointer returned leads into the index
// itself, so it is good only as long as those bytes are.
const IndexedBuckets::Bucket* IndexedBuckets::find(char32_t first, std::uint32_t n) const {
    auto it = std::lower_bound(buckets.begin(), buckets.end(), std::make_pair(first, n),
                               [](const Bucket& b, const std::pair<char32_t, std::uint32_t>& k) {
                                   return b.first != k.first ? b.first < k.first : b.n < k.second;
                               });
    if (it == buckets.end() || it->first != first || it->n != n) return nullptr;
    return &*it;
}

// The readers of the statistics, beside the look-ups they inline.

std::int64_t rank(const Layout& layout, std::string_view word) {
    const IndexedWords& dict = layout.dict;
    std::uint8_t letters[IndexedWords::maxLineLetters];
    std::size_t count = 0;
    bool spelt = true;
    for (std::size_t p = 0; p < word.size();) {
        const std::uint8_t letter = dict.number(toLower(nextCodePoint(word, p)));
        if (letter == noLetter || count == IndexedWords::maxLineLetters) {
            spelt = false;
            break;
        }
        letters[count++] = letter;
    }
    std::int64_t r = -1;
    if (spelt) r = dict.find({letters, count});
    // A word the letters cannot spell is found, if at all, among the lines
    // kept as bytes.
    if (r < 0 && (!spelt || dict.speltAsBytes != 0) && !dict.unspeltLines.empty())
        r = dict.findUnspelt(lowerCase(word));
    return r < 0 ? noRank : r;
}

// One letter without a number sends the whole trigram to the table keyed by code points, the same
// split indexOf makes. Nothing is lower-cased here, and nullptr means the trigram was not counted.
const double* trigramValue(const Layout& layout, char32_t a, char32_t b, char32_t c) {
    const std::uint8_t x = layout.dict.number(a), y = layout.dict.number(b), z = layout.dict.number(c);
    if (x != noLetter && y != noLetter && z != noLetter) return layout.tri.find(IndexedTrigrams::pack(x, y, z));
    return layout.tri.findOther(IndexedTrigrams::packCodePoints(a, b, c));
}

// The mean of the trigram values over the word and its markers. "cat" gives ^ca, cat and at$,
// three values for three letters; a trigram that was not counted adds triDef.
double score(const Layout& layout, std::string_view word) {
    // "^" + word + "$", a trigram at a time: by letter numbers, or by code
    // points when a letter has no number.
    const IndexedWords& dict = layout.dict;
    const IndexedTrigrams& tri = layout.tri;
    const double triDef = layout.triDef;
    // The window starts with the opening marker as its newest letter. The values before it are
    // shifted out before a trigram is looked up.
    char32_t pa = 0, pb = U'^';
    std::uint32_t a = noLetter, b = dict.number(U'^');
    std::size_t count = 0;
    double sum = 0.0;
    auto next = [&](char32_t pc) {
        const std::uint32_t c = dict.number(pc);
        // With the first letter the window holds only two symbols, so the first look-up comes with
        // the second letter, or with the closing marker after a single one.
        if (count >= 2) {
            // Letter numbers are below 64; noLetter has the high bit.
            const double* v = ((a | b | c) & 0x80) == 0 ? tri.find(IndexedTrigrams::pack(a, b, c))
                              : tri.otherKeys.empty()   ? nullptr
                                                        : tri.findOther(IndexedTrigrams::packCodePoints(pa, pb, pc));
            sum += v ? *v : triDef;
        }
        // Code points and numbers move along together, because a letter without a number affects
        // each trigram it is part of, and those are looked up by code points.
        pa = pb;
        pb = pc;
        a = b;
        b = c;
    };
    for (std::size_t p = 0; p < word.size();) {
        ++count;
        next(toLower(nextCodePoint(word, p)));
    }
    // An empty word has no trigram, and the division below would be by zero.
    if (count == 0) return triDef;
    // Counts the closing marker, so count - 1 is the number of letters and also of trigrams added.
    ++count;
    next(U'$');
    return sum / static_cast<double>(count - 1);
}

}  // namespace klv
