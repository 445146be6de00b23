/*
 * Rewrites text typed in the wrong one of two layouts. The text is cut into space and non-space
 * tokens, each word is mapped back to keys, and ShouldSwitch judges those keys in either
 * direction. If no word switches, the script of most letters picks one direction for the whole
 * text. The tokens are then joined in order, white space included.
 */
#include "lang/text_conversion.h"

#include "lang/unicode.h"

namespace klv {

std::vector<std::string> splitTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::string current;
    bool currentSpace = false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = decodeUtf8(text, pos);
        bool space = isWhiteSpace(cp);
        if (!current.empty() && space != currentSpace) {
            tokens.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared before reuse.
            current.clear();
        }
        currentSpace = space;
        appendUtf8(current, cp);
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

namespace {

// The index into direct is itself the key code, so the lowest code wins when several keys give cp;
// overflow is searched only after that.
bool findKey(const KeyTable& table, char32_t cp, std::uint16_t& vk) {
    for (std::size_t k = 0; k < table.direct.size(); ++k) {
        if (table.direct[k] == cp) {
            vk = static_cast<std::uint16_t>(k);
            return true;
        }
    }
    for (const auto& [key, c] : table.overflow) {
        if (c == cp) {
            vk = key;
            return true;
        }
    }
    return false;
}

// Testing the first code point is enough, since splitTokens never mixes the two kinds in a token.
bool isSpaceToken(std::string_view token) {
    std::size_t pos = 0;
    return !token.empty() && isWhiteSpace(decodeUtf8(token, pos));
}

}  // namespace

std::optional<std::vector<Key>> keysOf(const Layout& layout, std::string_view token) {
    std::vector<Key> keys;
    for (std::size_t pos = 0; pos < token.size();) {
        char32_t cp = decodeUtf8(token, pos);
        std::uint16_t vk = 0;
        // A character present in both tables is taken from lower, with the flag false.
        if (findKey(layout.lower, cp, vk)) {
            keys.push_back({vk, false});
        } else if (findKey(layout.upper, cp, vk)) {
            keys.push_back({vk, true});
        } else {
            return std::nullopt;
        }
    }
    return keys;
}

std::string convertText(const Layout& en, const Layout& alt, const WordSet& exceptions, std::string_view text) {
    std::vector<std::string> tokens = splitTokens(text);
    bool changed = false;
    for (std::string& token : tokens) {
        if (isSpaceToken(token)) continue;
        if (const auto s = keysOf(en, token); s && ShouldSwitch(*s, en, alt, exceptions)) {
            token = Text(alt, *s);
            changed = true;
        } else if (const auto t = keysOf(alt, token); t && ShouldSwitch(*t, alt, en, exceptions)) {
            token = Text(en, *t);
            changed = true;
        }
    }
    // Letters below 128 count +1, others -1: "ab где" gives 2 - 3 = -1, so it is read as alt. A
    // tie, or text without letters, gives 0 and also reads as alt.
    if (!changed) {
        long balance = 0;
        for (std::size_t pos = 0; pos < text.size();) {
            char32_t cp = decodeUtf8(text, pos);
            if (!isLetter(cp)) continue;
            balance += cp < 128 ? 1 : -1;
        }
        const Layout& from = balance < 1 ? alt : en;
        const Layout& to = balance < 1 ? en : alt;
        for (std::string& token : tokens) {
            if (isSpaceToken(token)) continue;
            // A token with a character that from lacks stays as typed.
            if (const auto s = keysOf(from, token)) token = Text(to, *s);
        }
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (const std::string& token : tokens) out += token;
    return out;
}

bool endsInSecondLanguage(std::string_view text) {
    // Zero stands for no letter seen, which makes the answer false.
    char32_t lastLetter = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = decodeUtf8(text, pos);
        if (isLetter(cp)) lastLetter = cp;
    }
    return lastLetter >= 0x80;
}

}  // namespace klv
