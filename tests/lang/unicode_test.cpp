/*
 * Fixes the character rules that the rest of the language code builds on: case mapping and letter
 * classes for single code points, white space, and conversion between UTF-8, code points and
 * UTF-16. Input that is not valid is never refused; what cannot be decoded or encoded becomes
 * U+FFFD. The text helpers work by code point and not by byte, so they hold for Cyrillic as well
 * as for ASCII.
 */
#include "lang/unicode.h"

#include <gtest/gtest.h>

namespace klv {
namespace {

struct CaseRow {
    char32_t cp, lower, upper;
    bool letter, upperLetter;
};

// One code point maps to exactly one, so the mappings cannot always be undone: U+1E9E lowers to ß,
// but ß has no single capital and stays itself.
constexpr CaseRow caseRows[] = {
    {U'A', U'a', U'A', true, true},
    {U'z', U'z', U'Z', true, false},
    {U'Ё', U'ё', U'Ё', true, true},
    {U'ё', U'ё', U'Ё', true, false},
    {U'Ґ', U'ґ', U'Ґ', true, true},
    {U'ї', U'ї', U'Ї', true, false},
    {U'ß', U'ß', U'ß', true, false},     // no simple upper case
    {0x1E9E, U'ß', 0x1E9E, true, true},  // capital sharp s
    {0x0130, U'i', 0x0130, true, true},  // dotted capital I lowers to a plain i
    {U'ÿ', U'ÿ', 0x0178, true, false},
    {0x01C5, 0x01C6, 0x01C4, true, false},  // title case: a letter, not an upper-case one
    {0x02B0, 0x02B0, 0x02B0, true, false},  // modifier letter
    {0x05D0, 0x05D0, 0x05D0, true, false},  // other letter
    {0x10400, 0x10428, 0x10400, true, true},
    {U'\'', U'\'', U'\'', false, false},
    {U'-', U'-', U'-', false, false},
    {U'1', U'1', U'1', false, false},
    {0x20B4, 0x20B4, 0x20B4, false, false},
    {0x0301, 0x0301, 0x0301, false, false},  // combining accent
};

// The code point is printed as a number because a char32_t has no readable stream output.
TEST(CaseMapping, UsesTheSimpleMappingsAndLetterCategories) {
    for (const CaseRow& row : caseRows) {
        EXPECT_EQ(toLower(row.cp), row.lower) << static_cast<unsigned>(row.cp);
        EXPECT_EQ(toUpper(row.cp), row.upper) << static_cast<unsigned>(row.cp);
        EXPECT_EQ(isLetter(row.cp), row.letter) << static_cast<unsigned>(row.cp);
        EXPECT_EQ(isUpperLetter(row.cp), row.upperLetter) << static_cast<unsigned>(row.cp);
    }
}

TEST(WhiteSpace, FollowsTheWhiteSpaceProperty) {
    for (char32_t cp : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                        0x205F, 0x3000})
        EXPECT_TRUE(isWhiteSpace(cp)) << static_cast<unsigned>(cp);
    // The separators 0x1C and 0x1F, the zero-width space, U+180E and the byte order mark may look
    // like spacing but lack the property, so they must not count as white space.
    for (char32_t cp : {0x00, 0x08, 0x1C, 0x1F, 0x200B, 0x180E, 0xFEFF, 0x41})
        EXPECT_FALSE(isWhiteSpace(cp)) << static_cast<unsigned>(cp);
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string codePoints;
};

const DecodeCase decodeCases[] = {
    {"ascii and cyrillic", "a\xD0\xBF", U"aп"},
    {"four-byte sequence", "\xF0\x9F\x98\x80", U"\U0001F600"},
    {"lone continuation byte", "\x80z", U"\uFFFDz"},
    {"overlong two-byte form", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"truncated at the end", "a\xD0", U"a\uFFFD"},
    {"truncated before ascii", "\xE2\x82z", U"\uFFFD\uFFFDz"},
    {"byte FF", "\xFF", U"\uFFFD"},
    {"empty", "", U""},
};

// Replacement goes byte by byte, not sequence by sequence: E2 82 before z lacks its third byte and
// gives two U+FFFD, then z. The count has to agree with the decoder on broken input too, and
// sanitizing must equal decoding followed by encoding.
TEST(Utf8, DecodesEveryInvalidByteAsOneReplacementCharacter) {
    for (const DecodeCase& c : decodeCases) {
        EXPECT_EQ(toCodePoints(c.bytes), c.codePoints) << c.name;
        EXPECT_EQ(codePointCount(c.bytes), c.codePoints.size()) << c.name;
        EXPECT_EQ(sanitizeUtf8(c.bytes), toUtf8(c.codePoints)) << c.name;
    }
}

// The four characters take one, two, three and four bytes. A surrogate and a value above U+10FFFF
// are encoded as U+FFFD, the bytes EF BF BD.
TEST(Utf8, EncodesEveryRangeAndReplacesWhatIsNoCodePoint) {
    EXPECT_EQ(toUtf8(U"a\u00E9\u20B4\U0001F600"), "a\xC3\xA9\xE2\x82\xB4\xF0\x9F\x98\x80");
    std::string out;
    appendUtf8(out, 0xD800);
    appendUtf8(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextHelpers, LowerTrimAndCapitaliseByCodePoint) {
    EXPECT_EQ(lowerCase("ПРИВЕТ Hello ÀÉ"), "привет hello àé");
    EXPECT_EQ(lowerCase("a\xFF"), "a\xEF\xBF\xBD");
    EXPECT_EQ(upperFirst("привет"), "Привет");
    EXPECT_EQ(upperFirst(""), "");
    EXPECT_EQ(trimWhiteSpace(" \t\u00A0Привет \r\n\u3000"), "Привет");
    EXPECT_EQ(trimWhiteSpace("a b"), "a b");
    EXPECT_EQ(trimWhiteSpace(" \u0085 "), "");
    EXPECT_EQ(trimWhiteSpace(""), "");
}

TEST(Utf16, RoundTripsAndReplacesLoneSurrogates) {
    const std::string text = "a\xD0\xBF\xF0\x9F\x98\x80";
    EXPECT_EQ(toUtf16(text), u"aп\U0001F600");
    EXPECT_EQ(fromUtf16(toUtf16(text)), text);
    // Built as an array because a string literal cannot name a lone surrogate; with no terminating
    // zero, the length has to be given.
    const char16_t lone[] = {0xD800, u'a', 0xDC00};
    // The expected literal is split before "a", which is a hex digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(fromUtf16(std::u16string_view(lone, 3)),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace klv
