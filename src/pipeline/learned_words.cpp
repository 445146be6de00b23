#include "pipeline/learned_words.h"

#include <algorithm>
#include <mutex>

#include "lang/unicode.h"
#include "persistence/file_replacing.h"
#include "persistence/settings.h"

namespace klv {

namespace {

// Code point order, except that the letters Unicode puts after я sit beside
// the letter they follow in the Russian and Ukrainian alphabets.
std::uint64_t collationWeight(char32_t cp) {
    const char32_t lower = toLower(cp);
    const auto after = [](char32_t base, unsigned step) { return (std::uint64_t{base} << 3) + step; };
    switch (lower) {
        case U'ё':
        case U'є':
            return after(U'е', 1);
        case U'ґ':
            return after(U'г', 1);
        case U'і':
            return after(U'и', 1);
        case U'ї':
            return after(U'и', 2);
        default:
            return after(lower, 0);
    }
}

}  // namespace

bool alphabeticallyBefore(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::uint64_t x = collationWeight(decodeUtf8(a, i)), y = collationWeight(decodeUtf8(b, j));
        if (x != y) return x < y;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;  // same letters: a fixed order all the same
}

std::vector<std::string> learnedWords(Pipeline& p) {
    std::vector<std::string> words;
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        words.assign(p.settings.exceptions.begin(), p.settings.exceptions.end());
    }
    std::sort(words.begin(), words.end(), alphabeticallyBefore);
    return words;
}

void learnWord(Pipeline& p, std::string_view word) {
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        p.settings.exceptions.insert(lowerCase(word));
    }
    // The file keeps the word as the user typed it.
    saveException(p.settings, word);
}

ForgetResult forgetWord(Pipeline& p, std::string_view word) {
    {
        std::lock_guard<std::mutex> lock(p.stateMu);
        p.settings.exceptions.erase(lowerCase(word));
    }
    return forgetException(p.settings, word) ? ForgetResult::forgotten : ForgetResult::fileUnchanged;
}

}  // namespace klv
