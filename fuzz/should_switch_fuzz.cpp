// ShouldSwitch and the word-boundary decision on random key sequences.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "fuzz_support.h"
#include "lang/switch_decision.h"
#include "lang/unicode.h"
#include "lang/word_boundary.h"
#include "lang/word_statistics.h"

using namespace klv;

namespace {

// The 26 letter keys and the nine punctuation keys a recorded sequence holds.
// clang-format off
constexpr std::uint16_t recordedKeys[] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',
    'X', 'Y', 'Z', os::vkOem1, os::vkOemComma, os::vkOemPeriod, os::vkOem2, os::vkOem3, os::vkOem4, os::vkOem5,
    os::vkOem6, os::vkOem7};
// clang-format on

// The decision as its rules read, written apart from the real one: the
// guards first, then one row of the table of the two readings' ranks, each
// row's limits as plain numbers. The real code orders and names them its own
// way; the two only agree where both read the rules alike.
struct Readings {
    std::size_t keyCount;
    std::size_t n;  // code points of the alternative core
    std::int64_t curRank;
    std::int64_t altRank;
    double curScore;
    double altScore;
};

struct Row {
    bool curRanked;
    bool altRanked;
    bool (*answer)(const Readings&);
};

constexpr Row decisionTable[] = {
    {false, true,
     [](const Readings& r) { return r.n == 2   ? r.altRank < 400
                                    : r.n == 3 ? r.altRank < 20000
                                               : r.n >= 4; }},
    {true, true,
     [](const Readings& r) {
         if (r.n != r.keyCount || !(r.altRank < 1000)) return false;
         const std::int64_t needed = r.n == 2 ? 50 * r.altRank + 5000 : 25 * r.altRank + 2500;
         return r.curRank > needed;
     }},
    {true, false, [](const Readings&) { return false; }},
    {false, false, [](const Readings& r) { return r.n >= 4 && r.altScore - r.curScore > 1.6 && r.altScore > -9.5; }},
};

bool referenceShouldSwitch(const std::vector<Key>& keys, const Layout& cur, const Layout& alt,
                           const WordSet& exceptions) {
    if (keys.size() < 2) return false;
    const std::string curText = Text(cur, keys);
    if (exceptions.contains(lowerCase(curText))) return false;
    const CoreResult curCore = core(cur, curText);
    const CoreResult altCore = core(alt, Text(alt, keys));
    Readings r{};
    r.keyCount = keys.size();
    r.n = codePointCount(altCore.core);
    if (!altCore.lettersOnly || r.n < 2) return false;
    const bool curReadable = curCore.lettersOnly && !curCore.core.empty();
    r.curRank = curReadable ? rank(cur, curCore.core) : noRank;
    r.altRank = rank(alt, altCore.core);
    const bool curRanked = r.curRank != noRank;
    const bool altRanked = r.altRank != noRank && r.altRank <= 200000;
    if (!curRanked && !altRanked) {
        r.curScore = curReadable ? score(cur, curCore.core) : cur.triDef;
        r.altScore = score(alt, altCore.core);
    }
    for (const Row& row : decisionTable)
        if (row.curRanked == curRanked && row.altRanked == altRanked) return row.answer(r);
    return false;
}

std::string describe(const std::vector<Key>& keys, const Layout& cur, const Layout& alt) {
    std::string out = cur.Name + "->" + alt.Name + " keys";
    for (const Key& k : keys) out += " " + std::to_string(k.VK) + (k.Upper ? "^" : "");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    klv::fuzz::loadAllLists();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Layout* layouts[][2] = {{&fuzz::loadedEN(), &fuzz::loadedRU()},
                                  {&fuzz::loadedEN(), &fuzz::loadedUK()},
                                  {&fuzz::loadedRU(), &fuzz::loadedEN()},
                                  {&fuzz::loadedUK(), &fuzz::loadedEN()}};
    const auto pair = in.ConsumeIntegralInRange<int>(0, 3);
    const Layout& cur = *layouts[pair][0];
    const Layout& alt = *layouts[pair][1];
    const bool spell = in.ConsumeBool();
    const bool excludeTyped = in.ConsumeBool();
    const auto count = in.ConsumeIntegralInRange<std::size_t>(0, 45);
    std::vector<Key> keys;
    while (keys.size() < count && in.remaining_bytes() > 0) {
        const auto pick = in.ConsumeIntegral<std::uint8_t>();
        Key key;
        // Mostly recorded keys; now and then any code, which has no entry.
        key.VK = pick < 245 ? recordedKeys[pick % std::size(recordedKeys)] : in.ConsumeIntegral<std::uint16_t>();
        key.Upper = (pick & 0x40) != 0;
        keys.push_back(key);
    }
    const std::string what = describe(keys, cur, alt);

    WordSet exceptions;
    if (excludeTyped) exceptions.insert(lowerCase(Text(cur, keys)));
    const bool answer = ShouldSwitch(keys, cur, alt, exceptions);
    if (keys.size() < 2 || excludeTyped) FUZZ_CHECK(!answer, what);
    // The reference knows the rule for letters only: a key that is punctuation
    // on one of the layouts (b[ read as их, a hyphen) is left to the tables.
    const auto letterOnBoth = [&](const Key& k) {
        const std::string here = Text(cur, std::vector<Key>{k});
        const std::string there = Text(alt, std::vector<Key>{k});
        std::size_t i = 0, j = 0;
        return !here.empty() && !there.empty() && isLetter(decodeUtf8(here, i)) && isLetter(decodeUtf8(there, j));
    };
    if (std::all_of(keys.begin(), keys.end(), letterOnBoth))
        FUZZ_CHECK(answer == referenceShouldSwitch(keys, cur, alt, exceptions), what);

    // Shift on a letter key does not change the decision.
    std::vector<Key> flipped = keys;
    for (Key& k : flipped)
        if (k.VK >= os::vkA && k.VK <= os::vkZ) k.Upper = !k.Upper;
    FUZZ_CHECK(ShouldSwitch(flipped, cur, alt, exceptions) == answer, what);

    // The boundary decision agrees with it and only offers a change.
    WordContext context;
    context.current = &cur;
    context.other = &alt;
    context.en = &fuzz::loadedEN();
    context.spellEnabled = spell;
    context.exceptions = &exceptions;
    const auto fix = decideWordFix(keys, context);
    if (fix) {
        FUZZ_CHECK(fix->orig == Text(cur, keys), what);
        FUZZ_CHECK(fix->fixed != fix->orig, what);
        FUZZ_CHECK((fix->switchTo != SwitchTarget::none) == answer, what);
        if (answer) {
            const bool toEnglish = &alt == context.en;
            FUZZ_CHECK(fix->switchTo == (toEnglish ? SwitchTarget::toEnglish : SwitchTarget::toSecond), what);
            FUZZ_CHECK(fix->undoTo == (toEnglish ? SwitchTarget::toSecond : SwitchTarget::toEnglish), what);
        }
        if (!spell) FUZZ_CHECK(fix->fixed == Text(alt, keys), what);
    } else {
        FUZZ_CHECK(!answer || Text(alt, keys) == Text(cur, keys) || spell, what);
    }
    return 0;
}
