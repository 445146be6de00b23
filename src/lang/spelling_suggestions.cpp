#include "lang/spelling_suggestions.h"

#include <algorithm>
#include <utility>

#include "lang/unicode.h"

namespace klv {
namespace {

// How far the library moves or swaps a letter.
constexpr std::size_t maxCharDistance = 4;
// Nearly every candidate of an edit is no word; most leave the set a letter
// or two after the edit. The walk over the word's own letters is kept for
// every prefix, so a candidate is walked only from where it differs.
struct Collector {
    const SpellingSet& set;
    std::size_t limit;
    std::string_view sought;  // stop once it is found; empty: never
    std::vector<std::string> found;
    std::vector<SpellingSet::Walk> prefixWalks;  // [i]: after the word's first i letters
    std::string text;                            // reused for every word found
    std::u32string scratch;                      // reused for every candidate an edit makes

    Collector(const SpellingSet& s, std::size_t l, std::string_view wanted, const std::u32string& word)
        : set(s), limit(l), sought(wanted) {
        prefixWalks.reserve(word.size() + 1);
        prefixWalks.push_back(set.start());
        for (const char32_t cp : word) {
            prefixWalks.push_back(set.step(prefixWalks.back(), set.letterNumber(cp)));
            if (!prefixWalks.back().inSet) break;
        }
    }

    bool full() const { return found.size() >= limit || (!found.empty() && found.back() == sought); }
    // same: how many leading letters the candidate surely shares with the word.
    void test(const std::u32string& candidate, std::size_t same) {
        if (full() || candidate.empty()) return;
        // A prefix of the word no word of the set begins with ends every
        // candidate that keeps it.
        if (same >= prefixWalks.size()) return;
        SpellingSet::Walk walk = prefixWalks[same];
        for (std::size_t i = same; i < candidate.size() && walk.inSet; ++i)
            walk = set.step(walk, set.letterNumber(candidate[i]));
        if (!walk.inSet || !walk.final) return;
        text.clear();
        for (const char32_t cp : candidate) appendUtf8(text, cp);
        if (std::find(found.begin(), found.end(), text) != found.end()) return;
        found.push_back(text);
    }
};

void replacements(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    for (const auto& [from, to] : rules.rep) {
        std::u32string pattern = from;
        bool atStart = false, atEnd = false;
        if (!pattern.empty() && pattern.front() == U'^') atStart = true, pattern.erase(0, 1);
        if (!pattern.empty() && pattern.back() == U'$') atEnd = true, pattern.pop_back();
        if (pattern.empty()) continue;
        for (std::size_t at = word.find(pattern); at != std::u32string::npos; at = word.find(pattern, at + 1)) {
            if (atStart && at != 0) break;
            if (atEnd && at + pattern.size() != word.size()) continue;
            c.scratch.assign(word).replace(at, pattern.size(), to);
            c.test(c.scratch, at);
        }
    }
}

void related(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        for (const std::u32string& group : rules.map) {
            if (group.find(word[i]) == std::u32string::npos) continue;
            for (const char32_t other : group) {
                if (other == word[i]) continue;
                c.scratch.assign(word)[i] = other;
                c.test(c.scratch, i);
            }
        }
}

void swaps(Collector& c, const std::u32string& word) {
    std::u32string candidate = word;
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        std::swap(candidate[i], candidate[i + 1]);
        c.test(candidate, i);
        std::swap(candidate[i], candidate[i + 1]);
    }
    // Two swaps in a short word: ahev is have, owudl would.
    const std::size_t n = word.size();
    if (n == 4 || n == 5) {
        candidate = word;
        candidate[0] = word[1], candidate[1] = word[0], candidate[2] = word[2];
        candidate[n - 2] = word[n - 1], candidate[n - 1] = word[n - 2];
        c.test(candidate, 0);
        if (n == 5) {
            candidate[0] = word[0], candidate[1] = word[2], candidate[2] = word[1];
            c.test(candidate, 1);
        }
    }
}

void longSwaps(Collector& c, const std::u32string& word) {
    std::u32string candidate = word;
    for (std::size_t p = 0; p < word.size(); ++p)
        for (std::size_t q = 0; q < word.size(); ++q) {
            const std::size_t distance = p > q ? p - q : q - p;
            if (distance < 2 || distance > maxCharDistance) continue;
            std::swap(candidate[p], candidate[q]);
            c.test(candidate, std::min(p, q));
            std::swap(candidate[p], candidate[q]);
        }
}

void neighbourKeys(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    std::u32string candidate = word;
    const std::u32string& key = rules.key;
    for (std::size_t i = 0; i < word.size(); ++i) {
        for (std::size_t at = key.find(word[i]); at != std::u32string::npos; at = key.find(word[i], at + 1)) {
            if (at > 0 && key[at - 1] != U'|') {
                candidate[i] = key[at - 1];
                c.test(candidate, i);
            }
            if (at + 1 < key.size() && key[at + 1] != U'|') {
                candidate[i] = key[at + 1];
                c.test(candidate, i);
            }
        }
        candidate[i] = word[i];
    }
}

void extraLetters(Collector& c, const std::u32string& word) {
    for (std::size_t i = word.size(); i-- > 0;) {
        c.scratch.assign(word).erase(i, 1);
        c.test(c.scratch, i);
    }
}

void forgottenLetters(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    for (const char32_t letter : rules.tryLetters) {
        // A capital in a word typed in lower case makes no word the set holds
        // in lower case; the library tries them all the same, to no effect.
        if (isUpperLetter(letter) || c.set.letterNumber(letter) == SpellingSet::noLetterNumber) continue;
        if (c.full()) return;
        for (std::size_t i = 0; i <= word.size(); ++i) {
            c.scratch.assign(word).insert(word.size() - i, 1, letter);
            c.test(c.scratch, word.size() - i);
        }
    }
}

void movedLetters(Collector& c, const std::u32string& word) {
    std::u32string& candidate = c.scratch;
    for (std::size_t p = 0; p < word.size(); ++p) {
        candidate.assign(word);
        for (std::size_t q = p + 1; q < word.size() && q - p < maxCharDistance; ++q) {
            std::swap(candidate[q], candidate[q - 1]);
            if (q - p < 2) continue;
            c.test(candidate, p);
        }
    }
    for (std::size_t p = word.size(); p-- > 0;) {
        candidate.assign(word);
        for (std::size_t q = p; q-- > 0 && p - q < maxCharDistance;) {
            std::swap(candidate[q], candidate[q + 1]);
            if (p - q < 2) continue;
            c.test(candidate, q);
        }
    }
}

void wrongLetters(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    std::u32string candidate = word;
    for (const char32_t letter : rules.tryLetters) {
        // A letter no word of the set holds makes none.
        if (isUpperLetter(letter) || c.set.letterNumber(letter) == SpellingSet::noLetterNumber) continue;
        if (c.full()) return;
        for (std::size_t i = word.size(); i-- > 0;) {
            if (word[i] == letter) continue;
            candidate[i] = letter;
            c.test(candidate, i);
            candidate[i] = word[i];
        }
    }
}

// vacacation is vacation: a pair of letters typed twice.
void doubledPairs(Collector& c, const std::u32string& word) {
    int state = 0;
    for (std::size_t i = 2; i < word.size(); ++i) {
        if (word[i] != word[i - 2]) {
            state = 0;
            continue;
        }
        ++state;
        if (state == 3 || (state == 2 && i >= 4)) {
            c.scratch.assign(word).erase(i - 1, 2);
            c.test(c.scratch, i - 1);
            state = 0;
        }
    }
}

}  // namespace

std::vector<std::string> spellingSuggestions(const SpellingSet& set, std::string_view word, std::size_t limit,
                                             std::string_view sought) {
    if (!set.present() || word.empty()) return {};
    const SuggestionRules& rules = set.rules;
    const std::u32string w = toCodePoints(word);
    Collector c(set, limit, sought, w);
    replacements(c, rules, w);
    related(c, rules, w);
    swaps(c, w);
    longSwaps(c, w);
    neighbourKeys(c, rules, w);
    extraLetters(c, w);
    if (!c.full()) forgottenLetters(c, rules, w);
    movedLetters(c, w);
    if (!c.full()) wrongLetters(c, rules, w);
    doubledPairs(c, w);
    return std::move(c.found);
}

}  // namespace klv
