// Correct on misspellings of listed words and on arbitrary words, against a
// plain reading of the correction rules that searches every bucket with
// wdist and none of the shortcuts of the real search.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lang/plain_typo_search.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"

using namespace klv;

namespace {

std::u32string lettersOf(const Layout& layout) {
    std::u32string letters = U"'";
    for (const auto& [vk, cp] : layout.lower.entries())
        if (isLetter(cp)) letters.push_back(cp);
    return letters;
}

// A listed word with a few typing slips, or a word of the layout's letters.
std::u32string makeWord(FuzzedDataProvider& in, const Layout& layout, const std::u32string& letters) {
    std::u32string w;
    if (in.ConsumeBool()) {
        const auto line = in.ConsumeIntegralInRange<std::size_t>(0, layout.dict.lines() - 1);
        w = toCodePoints(layout.dict.line(line));
        const auto edits = in.ConsumeIntegralInRange<int>(0, 3);
        for (int i = 0; i < edits && !w.empty(); ++i) {
            const auto at = in.ConsumeIntegralInRange<std::size_t>(0, w.size() - 1);
            const char32_t letter = letters[in.ConsumeIntegralInRange<std::size_t>(0, letters.size() - 1)];
            switch (in.ConsumeIntegralInRange<int>(0, 4)) {
                case 0:
                    w.erase(at, 1);
                    break;
                case 1:
                    w.insert(at, 1, letter);
                    break;
                case 2:
                    w[at] = letter;
                    break;
                case 3:
                    w.insert(at, 1, w[at]);
                    break;
                default:
                    if (at + 1 < w.size()) std::swap(w[at], w[at + 1]);
            }
        }
    } else {
        const auto n = in.ConsumeIntegralInRange<std::size_t>(0, 32);
        while (w.size() < n && in.remaining_bytes() > 0) {
            const auto pick = in.ConsumeIntegral<std::uint8_t>();
            w.push_back(pick < 250 ? letters[pick % letters.size()] : U'-');
        }
    }
    // Capitals: none, the first, or anywhere.
    const auto capitals = in.ConsumeIntegralInRange<int>(0, 3);
    if (capitals == 1 && !w.empty()) w[0] = toUpper(w[0]);
    if (capitals == 2 && !w.empty()) {
        const auto at = in.ConsumeIntegralInRange<std::size_t>(0, w.size() - 1);
        w[at] = toUpper(w[at]);
    }
    if (capitals == 3)
        for (char32_t& cp : w) cp = toUpper(cp);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    klv::fuzz::loadAllLists();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u32string letters[] = {lettersOf(fuzz::loadedEN()), lettersOf(fuzz::loadedRU()),
                                             lettersOf(fuzz::loadedUK())};
    FuzzedDataProvider in(data, size);
    const auto which = in.ConsumeIntegralInRange<int>(0, 2);
    const Layout& layout = which == 0 ? fuzz::loadedEN() : which == 1 ? fuzz::loadedRU() : fuzz::loadedUK();
    const bool excludeIt = in.ConsumeBool();
    // The plain search visits every candidate and is a hundred times slower
    // than Correct: it checks one input in four.
    const bool compare = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    const std::string word = toUtf8(makeWord(in, layout, letters[which]));
    const std::string what = layout.Name + " " + fuzz::quoted(word);
    WordSet exceptions;
    if (excludeIt) exceptions.insert(lowerCase(word));

    const std::optional<std::string> got = Correct(layout, word, exceptions);
    if (got) {
        FUZZ_CHECK(!excludeIt, what);
        // A correction is a listed candidate word other than the word itself.
        const std::string lowerResult = lowerCase(*got);
        const std::int64_t r = layout.dict.find(lowerResult);
        FUZZ_CHECK(r >= 0 && r < bucketRankLimit, what + " -> " + fuzz::quoted(*got));
        FUZZ_CHECK(lowerResult != lowerCase(word), what);
    }
    if (!compare) return 0;
    const std::optional<std::string> want = testing::plainCorrect(layout, word, exceptions);
    FUZZ_CHECK(got == want,
               what + " -> " + fuzz::quoted(got.value_or("")) + ", the rules give " + fuzz::quoted(want.value_or("")));
    return 0;
}
