// Unicode character properties and UTF-8 / UTF-16 conversion.
//
// Everything here answers the same on every platform: no locale, no C library
// classification. Bytes that are not valid UTF-8 decode to U+FFFD, one per byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

inline constexpr char32_t replacementChar = 0xFFFD;

// Simple (one-to-one) case mappings of UnicodeData.txt.
char32_t toLower(char32_t cp);
char32_t toUpper(char32_t cp);
// General category L (any letter) and Lu (upper-case letter).
bool isLetter(char32_t cp);
bool isUpperLetter(char32_t cp);
// The White_Space property.
bool isWhiteSpace(char32_t cp);

// Decodes one code point starting at text[pos] and advances pos past it. An
// invalid or truncated sequence yields U+FFFD and advances by one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t cp);

std::u32string toCodePoints(std::string_view text);
std::string toUtf8(std::u32string_view cps);
std::size_t codePointCount(std::string_view text);
// The text with every invalid byte replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

std::string lowerCase(std::string_view text);
std::string upperFirst(std::string_view text);
// Cuts leading and trailing White_Space.
std::string trimWhiteSpace(std::string_view text);

// UTF-16 at the Windows boundary: code points above U+FFFF become surrogate
// pairs; a lone surrogate unit decodes to U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view units);
// A NUL-terminated UTF-16 copy of the text; nullopt when the text holds a NUL.
std::optional<std::u16string> u16(std::string_view text);

}  // namespace klv
