/*
 * Answers questions about single code points (case, letter, white space) and converts text between
 * UTF-8, code points and UTF-16. A property query below directLimit reads a table built on first
 * use; one above it runs a binary search over the sorted arrays in klv::ucd. The UTF-8 readers
 * walk the text through decodeUtf8, which moves pos by at least one byte a call, so their loops
 * end on malformed input too. UTF-8 is written through appendUtf8, which replaces what cannot be
 * encoded.
 */
#include "lang/unicode.h"

#include <algorithm>
#include <array>

#include "lang/unicode_tables.h"

namespace klv {
namespace {

// Needs ranges sorted by first and not overlapping: upper_bound finds the first range starting
// after cp, so only the one before it can hold cp. When cp lies below the first range there is no
// such range, and the it != ranges test keeps it - 1 in bounds.
bool inRanges(const ucd::CodeRange* ranges, std::size_t count, char32_t cp) {
    const ucd::CodeRange* end = ranges + count;
    const ucd::CodeRange* it =
        std::upper_bound(ranges, end, cp, [](char32_t c, const ucd::CodeRange& r) { return c < r.first; });
    return it != ranges && cp <= (it - 1)->last;
}

// Needs pairs sorted by from. A code point without a pair maps to itself, so callers need no
// separate test for letters without case.
char32_t mapPairs(const ucd::CasePair* pairs, std::size_t count, char32_t cp) {
    const ucd::CasePair* end = pairs + count;
    const ucd::CasePair* it =
        std::lower_bound(pairs, end, cp, [](const ucd::CasePair& p, char32_t c) { return p.from < c; });
    return (it != end && it->from == cp) ? it->to : cp;
}

// Typing is ASCII, Latin-1 and Cyrillic almost always: a direct table for the
// first 0x500 code points keeps case mapping and classification off the
// binary searches in the hot paths (rank, score, core at every word).
constexpr char32_t directLimit = 0x500;
enum : std::uint8_t { flagLetter = 1, flagUpper = 2, flagSpace = 4 };

// Indexed by code point. A zero in lower or upper means that no mapping is stored, and the lookup
// falls back to the pair search.
struct DirectTable {
    std::array<char16_t, directLimit> lower{};
    std::array<char16_t, directLimit> upper{};
    std::array<std::uint8_t, directLimit> flags{};
};

// Fills the table from the same searches that serve the higher code points, so both paths agree on
// either side of directLimit.
DirectTable buildDirect() {
    DirectTable t;
    for (char32_t cp = 0; cp < directLimit; ++cp) {
        char32_t lo = mapPairs(ucd::toLowerPairs, ucd::toLowerPairsCount, cp);
        char32_t up = mapPairs(ucd::toUpperPairs, ucd::toUpperPairsCount, cp);
        // Mappings that leave the direct range (none in Unicode 15 below 0x500
        // but for a few Latin letters) stay on the slow path.
        t.lower[cp] = lo < 0x10000 ? static_cast<char16_t>(lo) : u'\0';
        t.upper[cp] = up < 0x10000 ? static_cast<char16_t>(up) : u'\0';
        std::uint8_t f = 0;
        if (inRanges(ucd::letterRanges, ucd::letterRangesCount, cp)) f |= flagLetter;
        if (inRanges(ucd::upperLetterRanges, ucd::upperLetterRangesCount, cp)) f |= flagUpper;
        if (inRanges(ucd::whiteSpaceRanges, ucd::whiteSpaceRangesCount, cp)) f |= flagSpace;
        t.flags[cp] = f;
    }
    return t;
}

// The local static is built on the first call, and C++ makes threads that arrive meanwhile wait
// until it is complete.
const DirectTable& direct() {
    static const DirectTable table = buildDirect();
    return table;
}

}  // namespace

char32_t toLower(char32_t cp) {
    if (cp < directLimit) {
        char16_t m = direct().lower[cp];
        // U+0000 maps to itself, so its zero is a real answer and not the mark for a missing
        // mapping.
        if (m != 0 || cp == 0) return m;
    }
    return mapPairs(ucd::toLowerPairs, ucd::toLowerPairsCount, cp);
}

char32_t toUpper(char32_t cp) {
    if (cp < directLimit) {
        char16_t m = direct().upper[cp];
        if (m != 0 || cp == 0) return m;
    }
    return mapPairs(ucd::toUpperPairs, ucd::toUpperPairsCount, cp);
}

bool isLetter(char32_t cp) {
    if (cp < directLimit) return (direct().flags[cp] & flagLetter) != 0;
    return inRanges(ucd::letterRanges, ucd::letterRangesCount, cp);
}

bool isUpperLetter(char32_t cp) {
    if (cp < directLimit) return (direct().flags[cp] & flagUpper) != 0;
    return inRanges(ucd::upperLetterRanges, ucd::upperLetterRangesCount, cp);
}

bool isWhiteSpace(char32_t cp) {
    if (cp < directLimit) return (direct().flags[cp] & flagSpace) != 0;
    return inRanges(ucd::whiteSpaceRanges, ucd::whiteSpaceRangesCount, cp);
}

// The caller must ensure pos < text.size(), as the first byte is read unchecked. For E2 82 AC,
// need is 2 and cp goes 0x2, 0x82, 0x20AC; pos moves by three.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        ++pos;
        return replacementChar;
    }
    // The lead byte counts among the bytes left, so need + 1 are required: with need 2 and two
    // bytes left the sequence is truncated.
    if (text.size() - pos <= need) {
        ++pos;
        return replacementChar;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        unsigned char b = byte(pos + i);
        unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
        // Only the lead byte is consumed on a mismatch, so the next call looks at the following
        // byte afresh: E2 82 41 gives U+FFFD, U+FFFD, then A.
        if (b < l || b > h) {
            ++pos;
            return replacementChar;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += need + 1;
    return cp;
}

// Surrogates and values above U+10FFFF have no UTF-8 form and are written as U+FFFD, which keeps
// the appended bytes valid.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string toCodePoints(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound and the string
    // does not grow in the loop.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(decodeUtf8(text, pos));
    return out;
}

std::string toUtf8(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) appendUtf8(out, cp);
    return out;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) decodeUtf8(text, pos);
    return n;
}

// The result can be longer than the input: one invalid byte becomes the three bytes of U+FFFD.
std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) appendUtf8(out, decodeUtf8(text, pos));
    return out;
}

std::string lowerCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) appendUtf8(out, toLower(decodeUtf8(text, pos)));
    return out;
}

// Only the first code point is decoded and written anew; the rest is copied as it stands, invalid
// bytes included.
std::string upperFirst(std::string_view text) {
    if (text.empty()) return {};
    std::size_t pos = 0;
    char32_t first = decodeUtf8(text, pos);
    std::string out;
    appendUtf8(out, toUpper(first));
    out.append(text.substr(pos));
    return out;
}

std::string trimWhiteSpace(std::string_view text) {
    std::u32string cps = toCodePoints(text);
    std::size_t b = 0, e = cps.size();
    while (b < e && isWhiteSpace(cps[b])) ++b;
    while (e > b && isWhiteSpace(cps[e - 1])) --e;
    // Re-slice the original bytes so that what is kept stays byte for byte.
    std::size_t pos = 0, startByte = 0, endByte = text.size();
    // Decodes a second time to turn the indexes b and e into byte offsets. When nothing is trimmed
    // at the end, i never reaches e and endByte keeps text.size().
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (i == b) startByte = pos;
        if (i == e) {
            endByte = pos;
            break;
        }
        decodeUtf8(text, pos);
    }
    if (b == cps.size()) return {};
    return std::string(text.substr(startByte, endByte - startByte));
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = decodeUtf8(text, pos);
        // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give D83D, the lower ten
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The terminator is an element of the string, so size() is one more than the text's units. A NUL
// inside would end the text early for a reader that stops at the first one.
std::optional<std::u16string> u16(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    std::u16string units = toUtf16(text);
    units.push_back(u'\0');
    return units;
}

std::string fromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        // A high surrogate counts only with a low one right after it; the extra ++i then skips
        // that second unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, replacementChar);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace klv
