// The spelling set against a plain std::set of the same words: every word is
// held, and a word one letter longer or shorter is held exactly when the plain
// set has it. The input bytes are also opened as a set as they are, which
// must answer (or be refused) without reading outside them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "lang/spelling_set.h"
#include "lang/unicode.h"

using namespace klv;

namespace {

// Few letters, so that words share beginnings and endings and the automaton
// merges states.
constexpr char32_t alphabet[] = {U'a', U'b', U'c', U'а', U'б', U'в', U'ї', U'\'', U'M', U'Я'};

std::string word(FuzzedDataProvider& in) {
    std::u32string w;
    const auto n = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    while (w.size() < n && in.remaining_bytes() > 0)
        w.push_back(alphabet[in.ConsumeIntegral<std::uint8_t>() % std::size(alphabet)]);
    return toUtf8(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const std::optional<SpellingSet> raw = openSpellingSet({data, size}))
        for (const char* w : {"a", "ab", "аб", "M'ї", "\xFF"}) (void)raw->contains(w);

    FuzzedDataProvider in(data, size);
    std::set<std::string> plain;
    const auto count = in.ConsumeIntegralInRange<std::size_t>(0, 64);
    for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        std::string w = word(in);
        if (!w.empty()) plain.insert(std::move(w));
    }
    const std::vector<std::string> words(plain.begin(), plain.end());
    std::string whyNot;
    const std::string bytes = buildSpellingSet(words, whyNot);
    if (bytes.empty()) std::abort();  // these words always fit the format
    const std::optional<SpellingSet> set =
        openSpellingSet({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    if (!set || set->words != words.size()) std::abort();
    for (const std::string& w : words) {
        if (!set->contains(w)) std::abort();
        std::u32string cps = toCodePoints(w);
        for (char32_t extra : alphabet) {
            const std::string longer = toUtf8(cps + extra);
            if (set->contains(longer) != (plain.count(longer) != 0)) std::abort();
        }
        const std::string shorter = toUtf8(cps.substr(0, cps.size() - 1));
        if (set->contains(shorter) != (plain.count(shorter) != 0)) std::abort();
    }
    return 0;
}
