#include "cli/text_repair.h"

#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "lang/word_boundary.h"

namespace klv::cli {

std::string fixText(std::string_view text, const Layout& en, const Layout& alt, const Options& options,
                    const WordSet& exceptions) {
    const bool englishActive = options.active == "en";
    WordContext context;
    context.current = englishActive ? &en : &alt;
    context.other = englishActive ? &alt : &en;
    context.en = &en;
    context.autoEnabled = options.autoEnabled;
    context.spellEnabled = options.spellEnabled;
    context.exceptions = &exceptions;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::string& token : splitTokens(text)) {
        std::size_t pos = 0;
        if (isWhiteSpace(decodeUtf8(token, pos))) {
            out += token;
            continue;
        }
        const auto keys = keysOf(*context.current, token);
        if (keys && keys->size() <= keyBufLimit) {
            if (auto fix = decideWordFix(*keys, context)) {
                out += fix->fixed;
                continue;
            }
        }
        out += token;
    }
    return out;
}

}  // namespace klv::cli
