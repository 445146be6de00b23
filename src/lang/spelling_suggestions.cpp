#include "lang/spelling_suggestions.h"

#include <algorithm>
#include <utility>

#include "lang/unicode.h"

namespace klv {
namespace {

// How far the library moves or swaps a letter.
constexpr std::size_t maxCharDistance = 4;
struct Collector {
    const SpellingSet& set;
    std::size_t limit;
    std::string_view sought;  // stop once it is found; empty: never
    std::vector<std::string> found;
    std::string text;  // reused for every candidate

    bool full() const { return found.size() >= limit || (!found.empty() && found.back() == sought); }
    void test(const std::u32string& candidate) {
        if (full() || candidate.empty()) return;
        text.clear();
        for (const char32_t cp : candidate) appendUtf8(text, cp);
        if (!set.contains(text) || std::find(found.begin(), found.end(), text) != found.end()) return;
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
            std::u32string candidate = word;
            candidate.replace(at, pattern.size(), to);
            c.test(candidate);
        }
    }
}

void related(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        for (const std::u32string& group : rules.map) {
            if (group.find(word[i]) == std::u32string::npos) continue;
            for (const char32_t other : group) {
                if (other == word[i]) continue;
                std::u32string candidate = word;
                candidate[i] = other;
                c.test(candidate);
            }
        }
}

void swaps(Collector& c, const std::u32string& word) {
    std::u32string candidate = word;
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        std::swap(candidate[i], candidate[i + 1]);
        c.test(candidate);
        std::swap(candidate[i], candidate[i + 1]);
    }
    // Two swaps in a short word: ahev is have, owudl would.
    const std::size_t n = word.size();
    if (n == 4 || n == 5) {
        candidate = word;
        candidate[0] = word[1], candidate[1] = word[0], candidate[2] = word[2];
        candidate[n - 2] = word[n - 1], candidate[n - 1] = word[n - 2];
        c.test(candidate);
        if (n == 5) {
            candidate[0] = word[0], candidate[1] = word[2], candidate[2] = word[1];
            c.test(candidate);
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
            c.test(candidate);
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
                c.test(candidate);
            }
            if (at + 1 < key.size() && key[at + 1] != U'|') {
                candidate[i] = key[at + 1];
                c.test(candidate);
            }
        }
        candidate[i] = word[i];
    }
}

void extraLetters(Collector& c, const std::u32string& word) {
    for (std::size_t i = word.size(); i-- > 0;) {
        std::u32string candidate = word;
        candidate.erase(i, 1);
        c.test(candidate);
    }
}

void forgottenLetters(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    for (const char32_t letter : rules.tryLetters) {
        // A capital in a word typed in lower case makes no word the set holds
        // in lower case; the library tries them all the same, to no effect.
        if (isUpperLetter(letter)) continue;
        if (c.full()) return;
        for (std::size_t i = 0; i <= word.size(); ++i) {
            std::u32string candidate = word;
            candidate.insert(word.size() - i, 1, letter);
            c.test(candidate);
        }
    }
}

void movedLetters(Collector& c, const std::u32string& word) {
    for (std::size_t p = 0; p < word.size(); ++p) {
        std::u32string candidate = word;
        for (std::size_t q = p + 1; q < word.size() && q - p < maxCharDistance; ++q) {
            std::swap(candidate[q], candidate[q - 1]);
            if (q - p < 2) continue;
            c.test(candidate);
        }
    }
    for (std::size_t p = word.size(); p-- > 0;) {
        std::u32string candidate = word;
        for (std::size_t q = p; q-- > 0 && p - q < maxCharDistance;) {
            std::swap(candidate[q], candidate[q + 1]);
            if (p - q < 2) continue;
            c.test(candidate);
        }
    }
}

void wrongLetters(Collector& c, const SuggestionRules& rules, const std::u32string& word) {
    std::u32string candidate = word;
    for (const char32_t letter : rules.tryLetters) {
        if (isUpperLetter(letter)) continue;
        if (c.full()) return;
        for (std::size_t i = word.size(); i-- > 0;) {
            if (word[i] == letter) continue;
            candidate[i] = letter;
            c.test(candidate);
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
            std::u32string candidate = word.substr(0, i - 1) + word.substr(i + 1);
            c.test(candidate);
            state = 0;
        }
    }
}

}  // namespace

std::vector<std::string> spellingSuggestions(const SpellingSet& set, std::string_view word, std::size_t limit,
                                             std::string_view sought) {
    Collector c{set, limit, sought, {}, {}};
    if (!set.present() || word.empty()) return {};
    const SuggestionRules& rules = set.rules;
    const std::u32string w = toCodePoints(word);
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
