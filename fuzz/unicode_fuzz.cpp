// UTF-8 decoding and encoding, and UTF-16 both ways (the clipboard's form,
// lone surrogates and embedded NULs included), against an independent
// reading of the two encodings.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lang/unicode.h"

using namespace klv;
using klv::fuzz::quoted;

namespace {

// Strict UTF-8: the code point of the well-formed sequence at pos, or U+FFFD
// and one byte. Works out the value first and then rejects overlong forms,
// surrogates and values above U+10FFFF, unlike the decoder under test.
char32_t referenceDecode(std::string_view s, std::size_t& pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 1) {
        ++pos;
        return b0;
    }
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return replacementChar;
    }
    char32_t cp = b0 & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return replacementChar;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return replacementChar;
    }
    pos += len;
    return cp;
}

// UTF-16 units to code points: a high surrogate followed by a low one is a
// pair, any other surrogate is U+FFFD.
std::u32string referenceFromUnits(std::u16string_view units) {
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(replacementChar);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::u16string referenceToUnits(std::u32string_view cps) {
    std::u16string out;
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::u32string expected;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t before = pos;
        char32_t want = referenceDecode(text, pos);
        std::size_t got = before;
        char32_t cp = decodeUtf8(text, got);
        FUZZ_CHECK(cp == want && got == pos, "decodeUtf8 at byte " + std::to_string(before) + " of " + quoted(text));
        expected.push_back(cp);
    }
    const std::u32string cps = toCodePoints(text);
    FUZZ_CHECK(cps == expected, quoted(text));
    FUZZ_CHECK(codePointCount(text) == cps.size(), quoted(text));

    // Encoding the decoded text gives the sanitized text, which is a fixed point.
    const std::string clean = sanitizeUtf8(text);
    FUZZ_CHECK(toUtf8(cps) == clean, quoted(text));
    FUZZ_CHECK(sanitizeUtf8(clean) == clean, quoted(text));
    FUZZ_CHECK(toCodePoints(clean) == cps, quoted(text));

    // UTF-8 to UTF-16 and back.
    const std::u16string units = toUtf16(text);
    FUZZ_CHECK(units == referenceToUnits(cps), quoted(text));
    FUZZ_CHECK(fromUtf16(units) == clean, quoted(text));

    // The same bytes read as UTF-16 units, as clipboard text may hold them.
    std::u16string raw(size / 2, u'\0');
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::string fromRaw = fromUtf16(raw);
    const std::u32string rawCps = referenceFromUnits(raw);
    FUZZ_CHECK(toCodePoints(fromRaw) == rawCps, quoted(text));
    FUZZ_CHECK(sanitizeUtf8(fromRaw) == fromRaw, quoted(text));
    FUZZ_CHECK(toUtf16(fromRaw) == referenceToUnits(rawCps), quoted(text));

    // Case mapping is one code point for one; trimming cuts only white space
    // at the two ends.
    FUZZ_CHECK(codePointCount(lowerCase(text)) == cps.size(), quoted(text));
    FUZZ_CHECK(codePointCount(upperFirst(text)) == cps.size(), quoted(text));
    const std::u32string trimmed = toCodePoints(trimWhiteSpace(text));
    FUZZ_CHECK(cps.find(trimmed) != std::u32string::npos, quoted(text));
    if (!trimmed.empty()) FUZZ_CHECK(!isWhiteSpace(trimmed.front()) && !isWhiteSpace(trimmed.back()), quoted(text));
    std::size_t firstKept = 0;
    while (firstKept < cps.size() && isWhiteSpace(cps[firstKept])) ++firstKept;
    FUZZ_CHECK(trimmed.empty() == (firstKept == cps.size()), quoted(text));
    return 0;
}
