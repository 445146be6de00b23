// core and SplitCore of the three layouts on any text.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lang/unicode.h"

using namespace klv;
using klv::fuzz::quoted;

namespace {

const Layout& layoutOf(std::uint8_t selector) {
    static const Layout en = MakeEN(), ru = MakeRU(), uk = MakeUK();
    switch (selector % 3) {
        case 0:
            return en;
        case 1:
            return ru;
        default:
            return uk;
    }
}

bool isEdge(const Layout& layout, char32_t cp) {
    return layout.edgePunct.find(cp) != std::u32string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Layout& layout = layoutOf(data[0]);
    const std::string_view word(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string what = layout.Name + " " + quoted(word);
    const std::string clean = sanitizeUtf8(word);

    const CoreResult c = core(layout, word);
    const std::u32string coreCps = toCodePoints(c.core);
    // The core is a piece of the word, never ends in edge punctuation, and in
    // English never starts with an apostrophe when the word did.
    FUZZ_CHECK(clean.find(c.core) != std::string::npos, what);
    FUZZ_CHECK(coreCps.empty() || !isEdge(layout, coreCps.back()), what);
    if (layout.Name == "en" && !clean.empty() && clean[0] == '\'')
        FUZZ_CHECK(coreCps.empty() || coreCps.front() != U'\'', what);
    bool letters = true;
    for (char32_t cp : coreCps) letters = letters && (isLetter(cp) || cp == U'\'' || cp == U'-');
    FUZZ_CHECK(c.lettersOnly == letters, what);
    // Cutting again cuts nothing.
    FUZZ_CHECK(core(layout, c.core).core == c.core, what);

    const SplitResult s = SplitCore(layout, word);
    if (s.core + s.tail == clean && clean.compare(0, c.core.size(), c.core) == 0) {
        FUZZ_CHECK(s.core == c.core, what);
        for (char32_t cp : toCodePoints(s.tail)) FUZZ_CHECK(isEdge(layout, cp), what);
    } else {
        FUZZ_CHECK(s.core == clean && s.tail.empty(), what);
    }
    return 0;
}
