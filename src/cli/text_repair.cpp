/*
 * Repairs a text as if its words had been typed one after another in the active layout. fixText
 * cuts the text into tokens, turns a word back into keys, asks decideWordFix about them and joins
 * the tokens again; white space passes through unchanged. Short words left alone wait, since a
 * later switch in the same line can take them along.
 */
#include "cli/text_repair.h"

#include <vector>

#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "lang/word_boundary.h"
#include "lang/word_run.h"

namespace klv::cli {
namespace {

bool endsLine(std::string_view space) {
    return space.find('\n') != std::string_view::npos;
}

}  // namespace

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
    // Each line is a run: short words wait in it for the word after them.
    std::vector<std::string> tokens = splitTokens(text);
    std::vector<std::vector<Key>> waiting;
    // Runs parallel to waiting: the index in tokens of the word at the same place, so both must
    // change together.
    std::vector<std::size_t> waitingTokens;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        std::string& token = tokens[t];
        std::size_t pos = 0;
        if (isWhiteSpace(decodeUtf8(token, pos))) {
            if (endsLine(token)) {
                waiting.clear();
                waitingTokens.clear();
            }
            continue;
        }
        const auto keys = keysOf(*context.current, token);
        std::optional<WordFix> fix;
        // A word without keys, or with more than keyBufLimit, stays as typed.
        if (keys && keys->size() <= keyBufLimit) fix = decideWordFix(*keys, context);
        if (fix) {
            if (fix->switchTo != SwitchTarget::none) {
                const std::size_t joining = wordsJoiningSwitch(waiting, *context.current, *context.other, exceptions);
                // The joining words are the last ones: with 3 waiting and 2 joining, entries 1 and
                // 2 are retyped in the other layout.
                for (std::size_t w = waiting.size() - joining; w < waiting.size(); ++w)
                    tokens[waitingTokens[w]] = Text(*context.other, waiting[w]);
            }
            token = fix->fixed;
            waiting.clear();
            waitingTokens.clear();
        } else if (keys && waitsInRun(*keys)) {
            if (waiting.size() == runWaitingLimit) {
                waiting.erase(waiting.begin());
                waitingTokens.erase(waitingTokens.begin());
            }
            waiting.push_back(*keys);
            waitingTokens.push_back(t);
        } else {
            // A word that neither changes nor waits ends the run, so a later switch cannot reach
            // back across it.
            waiting.clear();
            waitingTokens.clear();
        }
    }
    std::string out;
    // Half as much again, since a Latin letter of one byte may become a Cyrillic one of two.
    out.reserve(text.size() + text.size() / 2);
    for (const std::string& token : tokens) out += token;
    return out;
}

}  // namespace klv::cli
