#include "lang/statistics_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"

namespace klv {
namespace {

// The file: a header, a table of sections, the sections. Every offset is
// from the start of the index and a multiple of 8.
//   0  magic "KLVSTATS"        24  triDef, the bits of the double
//   8  u32 format version      32  u32 distinct words
//  12  u32 number of sections  36  u32 distinct trigrams
//  16  u64 size of the index   40  u64 reserved, 0
//  48  per section: u64 offset, u64 size in bytes
constexpr char magic[8] = {'K', 'L', 'V', 'S', 'T', 'A', 'T', 'S'};
constexpr std::size_t headerBytes = 48;
enum Section : std::size_t {
    words,
    lineRef,
    slots,
    triKeys,
    triValues,
    buckets,
    entries,
    numberOf,
    codePointOf,
    sectionCount
};
constexpr std::size_t tableBytes = headerBytes + sectionCount * 16;
// The records are read in place: their layout is the file's.
static_assert(sizeof(StatisticsIndex::Bucket) == 20 && alignof(StatisticsIndex::Bucket) == 4);
static_assert(sizeof(StatisticsIndex::Entry) == 8 && alignof(StatisticsIndex::Entry) == 4);

std::uint32_t slotOf(std::uint64_t hash, std::size_t slotCount) {
    return static_cast<std::uint32_t>((std::uint64_t(static_cast<std::uint32_t>(hash)) * slotCount) >> 32);
}
std::uint32_t tagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> (64 - (32 - StatisticsIndex::lineBits)));
}
std::size_t trigramSlotOf(std::uint32_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}
std::uint64_t hashLetters(std::span<const std::uint8_t> word) {
    return hashBytes({reinterpret_cast<const char*>(word.data()), word.size()});
}

// ---- writing ----

void putU32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putU64(std::string& out, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void appendU32(std::string& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    putU32(out, out.size() - 4, v);
}
void appendU64(std::string& out, std::uint64_t v) {
    out.resize(out.size() + 8);
    putU64(out, out.size() - 8, v);
}

// Letter numbers in order of first sight, the markers first.
struct Alphabet {
    std::vector<std::uint8_t> numberOf =
        std::vector<std::uint8_t>(StatisticsIndex::numberedBelow, StatisticsIndex::noLetter);
    std::vector<std::uint32_t> codePointOf;
    // False when the code point cannot have a number.
    bool add(char32_t cp) {
        if (cp >= StatisticsIndex::numberedBelow) return false;
        if (numberOf[cp] != StatisticsIndex::noLetter) return true;
        if (codePointOf.size() >= StatisticsIndex::maxAlphabet) return false;
        numberOf[cp] = static_cast<std::uint8_t>(codePointOf.size());
        codePointOf.push_back(cp);
        return true;
    }
};

}  // namespace

std::string buildStatisticsIndex(const Layout& loaded, std::string& whyNot) {
    const WordDict& dict = loaded.dict;
    const BucketIndex& index = loaded.buckets;
    const std::size_t lines = dict.lines();
    if (lines > StatisticsIndex::maxLines) {
        whyNot = "more lines than the index holds";
        return {};
    }
    Alphabet alphabet;
    alphabet.add(U'^');
    alphabet.add(U'$');

    // Every line in letter numbers, in list order first.
    std::vector<std::uint8_t> encoded;
    std::vector<std::uint32_t> encodedStart(lines + 1, 0);
    for (std::size_t n = 0; n < lines; ++n) {
        const std::string_view line = dict.line(n);
        const std::u32string cps = toCodePoints(line);
        if (toUtf8(cps) != line) {
            whyNot = "line " + std::to_string(n) + " is not UTF-8";
            return {};
        }
        if (cps.size() > StatisticsIndex::maxLineLetters) {
            whyNot = "line " + std::to_string(n) + " is too long";
            return {};
        }
        for (char32_t cp : cps) {
            if (!alphabet.add(cp)) {
                whyNot = "line " + std::to_string(n) + " has a code point without a letter number";
                return {};
            }
            encoded.push_back(alphabet.numberOf[cp]);
        }
        encodedStart[n + 1] = static_cast<std::uint32_t>(encoded.size());
        if (encoded.size() >= StatisticsIndex::maxLetters) {
            whyNot = "more code points than the index holds";
            return {};
        }
    }
    auto encodedLine = [&](std::size_t n) {
        return std::span<const std::uint8_t>(encoded.data() + encodedStart[n], encodedStart[n + 1] - encodedStart[n]);
    };

    // The words of each bucket side by side, in bucket order; then every line
    // that is in no bucket, in list order.
    std::string wordsOut, lineRefOut(lines * 4, '\0'), bucketsOut, entriesOut;
    std::vector<bool> placed(lines, false);
    auto place = [&](std::size_t n) {
        const std::span<const std::uint8_t> w = encodedLine(n);
        putU32(lineRefOut, n * 4, static_cast<std::uint32_t>(wordsOut.size() << 8 | w.size()));
        wordsOut.append(reinterpret_cast<const char*>(w.data()), w.size());
        placed[n] = true;
    };
    for (const BucketIndex::Bucket& b : index.buckets) {
        appendU32(bucketsOut, b.first);
        appendU32(bucketsOut, b.n);
        appendU32(bucketsOut, b.begin);
        appendU32(bucketsOut, b.end);
        appendU32(bucketsOut, static_cast<std::uint32_t>(wordsOut.size()));
        for (std::uint32_t e = b.begin; e < b.end; ++e) {
            const std::uint32_t r = index.entries[e].rank;
            std::uint32_t mask = 0;
            for (std::uint8_t letter : encodedLine(r)) mask |= std::uint32_t(1) << (letter & 31);
            appendU32(entriesOut, r);
            appendU32(entriesOut, mask);
            place(r);
        }
    }
    for (std::size_t n = 0; n < lines; ++n)
        if (!placed[n]) place(n);

    // Word to line, for the first occurrence of each word.
    const std::size_t slotCount = dict.size() + dict.size() / 3 + 16;
    std::vector<std::uint32_t> slotTable(slotCount, 0);
    for (std::size_t n = 0; n < lines; ++n) {
        if (dict.find(dict.line(n)) != static_cast<std::int64_t>(n)) continue;
        const std::uint64_t h = hashLetters(encodedLine(n));
        std::size_t i = slotOf(h, slotCount);
        while (slotTable[i] != 0) i = i + 1 == slotCount ? 0 : i + 1;
        slotTable[i] = tagOf(h) << StatisticsIndex::lineBits | static_cast<std::uint32_t>(n + 1);
    }
    std::string slotsOut;
    for (std::uint32_t s : slotTable) appendU32(slotsOut, s);

    // Trigrams keyed by their letter numbers; the values keep load's bits.
    const std::size_t triCount = loaded.tri.size();
    const std::size_t triSlots = std::bit_ceil(triCount + triCount / 2 + 16);
    std::vector<std::uint32_t> keys(triSlots, 0);
    std::vector<std::uint64_t> values(triSlots, 0);
    for (std::size_t i = 0; i < loaded.tri.keys.size(); ++i) {
        const std::uint64_t packed = loaded.tri.keys[i];
        if (packed == 0) continue;
        const char32_t cps[3] = {static_cast<char32_t>((packed >> 42) & 0x1FFFFF),
                                 static_cast<char32_t>((packed >> 21) & 0x1FFFFF),
                                 static_cast<char32_t>(packed & 0x1FFFFF)};
        std::uint32_t numbers[3];
        for (int k = 0; k < 3; ++k) {
            numbers[k] =
                cps[k] < StatisticsIndex::numberedBelow ? alphabet.numberOf[cps[k]] : StatisticsIndex::noLetter;
            if (numbers[k] == StatisticsIndex::noLetter) {
                whyNot = "a trigram has a code point of no line";
                return {};
            }
        }
        const std::uint32_t key = StatisticsIndex::packTrigram(numbers[0], numbers[1], numbers[2]);
        std::size_t slot = trigramSlotOf(key, triSlots - 1);
        while (keys[slot] != 0) slot = (slot + 1) & (triSlots - 1);
        keys[slot] = key;
        values[slot] = std::bit_cast<std::uint64_t>(loaded.tri.values[i]);
    }
    std::string triKeysOut, triValuesOut;
    for (std::size_t i = 0; i < triSlots; ++i) {
        appendU32(triKeysOut, keys[i]);
        appendU64(triValuesOut, values[i]);
    }

    std::string numberOfOut(alphabet.numberOf.begin(), alphabet.numberOf.end()), codePointOfOut;
    for (std::uint32_t cp : alphabet.codePointOf) appendU32(codePointOfOut, cp);

    const std::string* sections[sectionCount] = {&wordsOut,   &lineRefOut, &slotsOut,    &triKeysOut,    &triValuesOut,
                                                 &bucketsOut, &entriesOut, &numberOfOut, &codePointOfOut};
    std::string out(tableBytes, '\0');
    std::memcpy(out.data(), magic, sizeof magic);
    putU32(out, 8, statisticsIndexVersion);
    putU32(out, 12, sectionCount);
    putU64(out, 24, std::bit_cast<std::uint64_t>(loaded.triDef));
    putU32(out, 32, static_cast<std::uint32_t>(dict.size()));
    putU32(out, 36, static_cast<std::uint32_t>(triCount));
    for (std::size_t s = 0; s < sectionCount; ++s) {
        out.resize((out.size() + 7) / 8 * 8, '\0');
        putU64(out, headerBytes + s * 16, out.size());
        putU64(out, headerBytes + s * 16 + 8, sections[s]->size());
        out += *sections[s];
    }
    out.resize((out.size() + 7) / 8 * 8, '\0');
    putU64(out, 16, out.size());
    return out;
}

// ---- reading ----

namespace {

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
    if (offset % 8 != 0 || offset > bytes.size() || size > bytes.size() - offset || size % sizeof(T) != 0) return false;
    out = {reinterpret_cast<const T*>(bytes.data() + offset), static_cast<std::size_t>(size / sizeof(T))};
    return true;
}

}  // namespace

bool openStatisticsIndex(Layout& layout, std::span<const unsigned char> bytes) {
    // Read in place, the arrays must be what this machine reads them as.
    if constexpr (std::endian::native != std::endian::little || !std::numeric_limits<double>::is_iec559) return false;
    if (bytes.size() < tableBytes || reinterpret_cast<std::uintptr_t>(bytes.data()) % 8 != 0) return false;
    const unsigned char* p = bytes.data();
    if (std::memcmp(p, magic, sizeof magic) != 0 || readU32(p + 8) != statisticsIndexVersion ||
        readU32(p + 12) != sectionCount || readU64(p + 16) != bytes.size())
        return false;
    StatisticsIndex x;
    if (!sectionOf(bytes, words, x.words) || !sectionOf(bytes, lineRef, x.lineRef) ||
        !sectionOf(bytes, slots, x.slots) || !sectionOf(bytes, triKeys, x.triKeys) ||
        !sectionOf(bytes, triValues, x.triValues) || !sectionOf(bytes, buckets, x.buckets) ||
        !sectionOf(bytes, entries, x.entries) || !sectionOf(bytes, numberOf, x.numberOf) ||
        !sectionOf(bytes, codePointOf, x.codePointOf))
        return false;
    x.distinct = readU32(p + 32);
    x.trigrams = readU32(p + 36);
    // What the readers rely on without checking it per look-up; the cheap
    // part of it, so that opening touches no page of the tables.
    if (x.numberOf.size() != StatisticsIndex::numberedBelow || x.codePointOf.size() > StatisticsIndex::maxAlphabet ||
        x.triKeys.size() != x.triValues.size() || !std::has_single_bit(x.triKeys.size()) ||
        x.trigrams >= x.triKeys.size() || x.distinct >= x.slots.size() || x.lineRef.size() > StatisticsIndex::maxLines)
        return false;
    for (const StatisticsIndex::Bucket& b : x.buckets)
        if (b.begin > b.end || b.end > x.entries.size() || b.letters > x.words.size() ||
            std::uint64_t(b.end - b.begin) * b.n > x.words.size() - b.letters)
            return false;
    layout.dict.clear();
    layout.tri = {};
    layout.buckets.clear();
    layout.index = x;
    layout.triDef = std::bit_cast<double>(readU64(p + 24));
    return true;
}

std::int64_t StatisticsIndex::find(std::span<const std::uint8_t> word) const {
    if (slots.empty()) return -1;
    const std::uint64_t h = hashLetters(word);
    const std::uint32_t tag = tagOf(h);
    const std::size_t count = slots.size();
    for (std::size_t i = slotOf(h, count);; i = i + 1 == count ? 0 : i + 1) {
        const std::uint32_t s = slots[i];
        if (s == 0) return -1;
        if (s >> lineBits == tag) {
            const std::uint32_t n = (s & ((std::uint32_t(1) << lineBits) - 1)) - 1;
            const std::span<const std::uint8_t> candidate = line(n);
            if (candidate.size() == word.size() && std::equal(candidate.begin(), candidate.end(), word.begin()))
                return n;
        }
    }
}

const double* StatisticsIndex::findTrigram(std::uint32_t key) const {
    const std::size_t mask = triKeys.size() - 1;
    for (std::size_t i = trigramSlotOf(key, mask);; i = (i + 1) & mask) {
        if (triKeys[i] == key) return &triValues[i];
        if (triKeys[i] == 0) return nullptr;
    }
}

const StatisticsIndex::Bucket* StatisticsIndex::findBucket(char32_t first, std::uint32_t n) const {
    auto it = std::lower_bound(buckets.begin(), buckets.end(), std::make_pair(first, n),
                               [](const Bucket& b, const std::pair<char32_t, std::uint32_t>& k) {
                                   return b.first != k.first ? b.first < k.first : b.n < k.second;
                               });
    if (it == buckets.end() || it->first != first || it->n != n) return nullptr;
    return &*it;
}

std::int64_t indexedRank(const StatisticsIndex& index, std::string_view word) {
    std::uint8_t letters[StatisticsIndex::maxLineLetters];
    std::size_t count = 0;
    for (std::size_t p = 0; p < word.size();) {
        const std::uint8_t letter = index.number(toLower(decodeUtf8(word, p)));
        // A code point without a number is in no line, and no line is longer.
        if (letter == StatisticsIndex::noLetter || count == StatisticsIndex::maxLineLetters) return noRank;
        letters[count++] = letter;
    }
    const std::int64_t r = index.find({letters, count});
    return r < 0 ? noRank : r;
}

double indexedScore(const StatisticsIndex& index, double triDef, std::string_view word) {
    // "^" + word + "$" in letter numbers, a trigram at a time; a trigram with a
    // code point that has no number is in no line.
    constexpr std::uint32_t none = StatisticsIndex::noLetter;
    std::uint32_t a = none, b = index.number(U'^');
    std::size_t count = 0;
    double sum = 0.0;
    auto next = [&](std::uint32_t c) {
        if (count >= 2) {
            const double* v = a != none && b != none && c != none
                                  ? index.findTrigram(StatisticsIndex::packTrigram(a, b, c))
                                  : nullptr;
            sum += v ? *v : triDef;
        }
        a = b;
        b = c;
    };
    for (std::size_t p = 0; p < word.size();) {
        ++count;
        next(index.number(toLower(decodeUtf8(word, p))));
    }
    if (count == 0) return triDef;
    ++count;
    next(index.number(U'$'));
    return sum / static_cast<double>(count - 1);
}

}  // namespace klv
