#include "cli/text_repair.h"

#include <vector>

#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "lang/word_run.h"

namespace klv::cli {
namespace {

bool endsLine(std::string_view space) {
    return space.find('\n') != std::string_view::npos;
}

}  // namespace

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
    if (!context.current) return std::string(text);
    // Each line is a run: short words wait in it for the word after them.
    std::vector<std::string> tokens = splitTokens(text);
    std::vector<std::vector<Key>> waiting;
    std::vector<std::size_t> waitingTokens;
    const auto endRun = [&] {
        waiting.clear();
        waitingTokens.clear();
    };
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        std::string& token = tokens[t];
        std::size_t pos = 0;
        if (isWhiteSpace(decodeUtf8(token, pos))) {
            if (endsLine(token)) endRun();
            continue;
        }
        const auto keys = keysOf(*context.current, token);
        std::optional<WordFix> fix;
        if (keys && keys->size() <= keyBufLimit) fix = decideWordFix(*keys, context);
        if (fix) {
            // The short words go to the layout the switched word went to,
            // which with three layouts need not be context.other.
            const Layout* to = fix->to ? fix->to : context.other;
            if (fix->switchTo != SwitchTarget::none && to) {
                const std::size_t joining = wordsJoiningSwitch(waiting, *context.current, *to, exceptions);
                for (std::size_t w = waiting.size() - joining; w < waiting.size(); ++w)
                    tokens[waitingTokens[w]] = Text(*to, waiting[w]);
            }
            context.recent = recentAfter(context.recent, fix->to, context.en);
            token = fix->fixed;
            endRun();
            continue;
        }
        if (keys && keys->size() >= 2 && keys->size() <= keyBufLimit)
            context.recent = recentAfter(context.recent, context.current, context.en);
        if (keys && waitsInRun(*keys)) {
            if (waiting.size() == runWaitingLimit) {
                waiting.erase(waiting.begin());
                waitingTokens.erase(waitingTokens.begin());
            }
            waiting.push_back(*keys);
            waitingTokens.push_back(t);
        } else {
            endRun();
        }
    }
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const std::string& token : tokens) out += token;
    return out;
}

}  // namespace klv::cli
