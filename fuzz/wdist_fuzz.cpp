// wdist against the full weighted distance table, worked out without any
// early exit.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lang/typo_correction.h"
#include "lang/unicode.h"

using namespace klv;

namespace {

// Letters that exercise every cost: vowels and consonant pairs of the
// near-substitution table, the signs and the apostrophe, and letters with no
// pair at all.
constexpr char32_t alphabet[] = {U'a', U'e', U'o', U'c', U'k', U's', U'z', U'x', U'\'', U'а', U'о',
                                 U'б', U'п', U'ь', U'ъ', U'ш', U'щ', U'ч', U'і', U'й',  U'и', U'м'};

std::u32string word(FuzzedDataProvider& in) {
    std::u32string w;
    const auto n = in.ConsumeIntegralInRange<std::size_t>(0, 14);
    while (w.size() < n && in.remaining_bytes() > 0) {
        const auto pick = in.ConsumeIntegral<std::uint8_t>();
        // Repeating the previous letter is what the doubled-letter cost is about.
        if (pick >= 230 && !w.empty())
            w.push_back(w.back());
        else
            w.push_back(alphabet[pick % std::size(alphabet)]);
    }
    return w;
}

double gap(const std::u32string& w, std::size_t i) {
    if (i > 0 && w[i - 1] == w[i]) return 0.5;
    if (i + 1 < w.size() && w[i + 1] == w[i]) return 0.5;
    if (w[i] == U'\'' || w[i] == U'ъ' || w[i] == U'ь') return 0.5;
    return 1;
}

double exactDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::vector<double>> d(a.size() + 1, std::vector<double>(b.size() + 1, 0));
    for (std::size_t k = 1; k <= b.size(); ++k) d[0][k] = d[0][k - 1] + gap(b, k - 1);
    for (std::size_t j = 1; j <= a.size(); ++j) {
        d[j][0] = d[j - 1][0] + gap(a, j - 1);
        for (std::size_t k = 1; k <= b.size(); ++k) {
            const char32_t x = a[j - 1], y = b[k - 1];
            const double sub = x == y ? 0 : isSimilarPair(x, y) ? 0.5 : 1;
            double v = std::min({d[j - 1][k - 1] + sub, d[j - 1][k] + gap(a, j - 1), d[j][k - 1] + gap(b, k - 1)});
            if (j > 1 && k > 1 && a[j - 1] == b[k - 2] && a[j - 2] == b[k - 1]) v = std::min(v, d[j - 2][k - 2] + 1);
            d[j][k] = v;
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const double limit = in.ConsumeIntegralInRange<int>(0, 8) * 0.5;
    const std::u32string a = word(in);
    const std::u32string b = word(in);
    const std::string what =
        fuzz::quoted(toUtf8(a)) + " " + fuzz::quoted(toUtf8(b)) + " limit " + std::to_string(limit);

    const double exact = exactDistance(a, b);
    const double got = wdist(a, b, limit);
    FUZZ_CHECK((exact == 0) == (a == b), what);
    if (exact <= limit)
        FUZZ_CHECK(got == exact, what + " exact " + std::to_string(exact) + " got " + std::to_string(got));
    else
        FUZZ_CHECK(got > limit, what + " exact " + std::to_string(exact) + " got " + std::to_string(got));
    // Deleting from one word costs what inserting into the other does.
    FUZZ_CHECK((wdist(b, a, limit) <= limit) == (exact <= limit), what);
    return 0;
}
