#include "cli/text_repair.h"

#include "lang/text_conversion.h"
#include "lang/unicode.h"

namespace klv::cli {

TextLayouts textLayouts(const Options& options, const Layout& en, const Layout& ru, const Layout& uk) {
    const auto installed = [&](std::string_view language, const Layout& layout) {
        return layoutsInclude(options, language) ? &layout : nullptr;
    };
    TextLayouts out;
    out.installed = installedLayouts(installed("en", en), installed("ru", ru), installed("uk", uk), options.second);
    if (options.active == "en")
        out.current = out.installed.en;
    else if (options.layouts.empty())
        // Two layouts, as the program had them: any Cyrillic layout was read
        // as the second language.
        out.current = out.installed.preferred;
    else
        out.current = options.active == "ru" ? out.installed.ru : out.installed.uk;
    return out;
}

std::string fixText(std::string_view text, const TextLayouts& layouts, const Options& options,
                    const WordSet& exceptions) {
    WordContext context;
    readWith(context, layouts.installed, layouts.current);
    context.autoEnabled = options.autoEnabled;
    context.spellEnabled = options.spellEnabled;
    context.exceptions = &exceptions;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    if (!context.current) return out.append(text);
    for (std::string& token : splitTokens(text)) {
        std::size_t pos = 0;
        if (isWhiteSpace(decodeUtf8(token, pos))) {
            out += token;
            continue;
        }
        const auto keys = keysOf(*context.current, token);
        if (keys && keys->size() <= keyBufLimit) {
            if (auto fix = decideWordFix(*keys, context)) {
                context.recent = recentAfter(context.recent, fix->to, context.en);
                out += fix->fixed;
                continue;
            }
            if (keys->size() >= 2) context.recent = recentAfter(context.recent, context.current, context.en);
        }
        out += token;
    }
    return out;
}

}  // namespace klv::cli
