// splitTokens and convertText on any text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lang/text_conversion.h"
#include "lang/unicode.h"

using namespace klv;

namespace {

// Judges a token by its first code point alone. That is enough for the caller, which first checks
// that the token is not empty and then that its other code points agree.
bool spaceToken(const std::string& token) {
    std::size_t pos = 0;
    return isWhiteSpace(decodeUtf8(token, pos));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    klv::fuzz::loadAllLists();
    return 0;
}

// The first byte holds the options and the rest is the text: 3 picks the Ukrainian layout and
// makes "ghbdtn" an exception. One byte alone tests the empty text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Layout& en = fuzz::loadedEN();
    const Layout& alt = (data[0] & 1) ? fuzz::loadedUK() : fuzz::loadedRU();
    WordSet exceptions;
    if (data[0] & 2) exceptions.insert("ghbdtn");
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string what = alt.Name + " " + fuzz::quoted(text);
    // The reference for the comparisons below, since invalid UTF-8 in the input cannot be expected
    // to come back byte for byte.
    const std::string clean = sanitizeUtf8(text);

    // Tokens: non-empty, each of one white-space class, alternating, and
    // together the text.
    const std::vector<std::string> tokens = splitTokens(text);
    std::string joined;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        FUZZ_CHECK(!tokens[i].empty(), what);
        const bool space = spaceToken(tokens[i]);
        for (char32_t cp : toCodePoints(tokens[i])) FUZZ_CHECK(isWhiteSpace(cp) == space, what);
        // Without this, a run cut into two tokens of the same class would pass, because the pieces
        // still join to the same text.
        if (i > 0) FUZZ_CHECK(spaceToken(tokens[i - 1]) != space, what);
        joined += tokens[i];
    }
    FUZZ_CHECK(joined == clean, what);

    // Conversion changes tokens in place: white space and tokens that no
    // layout can type stay, the rest keep their length and come from the keys
    // of one layout read in the other.
    const std::string out = convertText(en, alt, exceptions, text);
    const std::vector<std::string> outTokens = splitTokens(out);
    // Must come before the loop, which reads outTokens at the indexes of tokens. A failed check
    // aborts, so the loop never runs with unequal counts.
    FUZZ_CHECK(outTokens.size() == tokens.size(), what + " -> " + fuzz::quoted(out));
    bool anyTypable = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& from = tokens[i];
        const std::string& to = outTokens[i];
        const std::string detail = what + " token " + fuzz::quoted(from) + " -> " + fuzz::quoted(to);
        if (spaceToken(from)) {
            FUZZ_CHECK(to == from, detail);
            continue;
        }
        const std::optional<std::vector<Key>> inEn = keysOf(en, from);
        const std::optional<std::vector<Key>> inAlt = keysOf(alt, from);
        anyTypable = anyTypable || inEn || inAlt;
        if (!inEn && !inAlt) {
            FUZZ_CHECK(to == from, detail);
        } else if (to != from) {
            // Counted in code points because bytes differ between scripts: "ghbdtn" read in the
            // Russian layout is "привет", six code points in both but 6 bytes against 12.
            FUZZ_CHECK(codePointCount(to) == codePointCount(from), detail);
            // Either direction is accepted, since a token may be typable in both layouts. An
            // unchanged token passes without reaching this check.
            FUZZ_CHECK((inEn && to == Text(alt, *inEn)) || (inAlt && to == Text(en, *inAlt)), detail);
        }
    }
    // Stronger than the checks by token: with nothing to convert, the whole output must equal the
    // sanitized text.
    if (!anyTypable) FUZZ_CHECK(out == clean, what);
    return 0;
}
