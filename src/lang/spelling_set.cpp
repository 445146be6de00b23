/*
 * Turns a sorted word list into a minimal automaton stored as one flat byte string, and answers
 * membership questions straight from those bytes. Building first collects the alphabet, then adds
 * the words as letter numbers to a Builder that merges equal states as it goes, and last lays the
 * remaining states out as blocks of arcs. Opening checks the sizes, keeps views into the caller's
 * bytes and decodes only the suggestion rules and a small letter table. A look-up turns a code
 * point into its number and follows one arc per letter until the word ends or no arc fits.
 */
#include "lang/spelling_set.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <unordered_map>

#include "lang/unicode.h"

namespace klv {
namespace {

//  0  magic "KLVSPELL"      16  u32 arcs, arc 0 included
//  8  u32 format version    20  u32 the first arc of the start state
// 12  u32 letters           24  u32 words
//                           28  u32 reserved, 0
// 32  the letters, then the arcs
constexpr char magic[8] = {'K', 'L', 'V', 'S', 'P', 'E', 'L', 'L'};
constexpr std::size_t headerBytes = 32;
// Two flags above the 8 letter bits leave 22 bits for the target, which is why maxArcs is 1 << 22:
// the highest arc index still fits.
constexpr std::uint32_t finalBit = std::uint32_t(1) << 8;
constexpr std::uint32_t lastBit = std::uint32_t(1) << 9;
constexpr int targetShift = 10;
// No letter: the numbers go up to maxLetters - 1 only.
constexpr std::uint8_t noLowNumber = 0xFF;
static_assert(SpellingSet::maxLetters <= noLowNumber);

std::uint32_t readU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void appendU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// ---- building: the incremental construction of a minimal automaton from
// sorted words (Daciuk, Mihov, Watson and Watson 2000) ----

struct State {
    // Ascending by letter, because sorted words add them that way; only the last arc can still be
    // redirected.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> arcs;  // letter, state
    bool final = false;
};

// Holds the automaton while words arrive in sorted order. States on the path of the latest word
// may still change; a state that has left that path is registered and must stay as it is, since
// several arcs may lead to it.
struct Builder {
    std::vector<State> states{State{}};  // state 0 is the start state
    std::vector<std::uint32_t> freeStates;
    std::unordered_map<std::string, std::uint32_t> registered;
    struct Unchecked {
        std::uint32_t parent;
        std::uint32_t child;
    };
    std::vector<Unchecked> unchecked;  // the path of the last word not yet minimised

    // May grow the vector, so no reference into states survives a call; add looks up states[node]
    // anew each time.
    std::uint32_t newState() {
        if (!freeStates.empty()) {
            const std::uint32_t s = freeStates.back();
            freeStates.pop_back();
            states[s] = State{};
            return s;
        }
        states.emplace_back();
        return static_cast<std::uint32_t>(states.size() - 1);
    }

    // Two states are equal when they agree on being final and on their letters and target numbers.
    // Comparing numbers is enough because minimise works from the end of the path backwards: the
    // targets have already been replaced by the registered states.
    std::string signature(const State& s) const {
        std::string key(1, s.final ? '\1' : '\0');
        for (const auto& [letter, target] : s.arcs) {
            key.push_back(static_cast<char>(letter));
            appendU32(key, target);
        }
        return key;
    }

    // Replaces every state of the path below depth by an equal registered one.
    void minimise(std::size_t depth) {
        while (unchecked.size() > depth) {
            const Unchecked u = unchecked.back();
            unchecked.pop_back();
            std::string key = signature(states[u.child]);
            const auto [it, inserted] = registered.try_emplace(std::move(key), u.child);
            if (!inserted) {
                // The child hangs on the parent's newest arc, as a further arc is added only after
                // this path has been closed. No other arc leads to the child, so its number can be
                // reused.
                states[u.parent].arcs.back().second = it->second;
                states[u.child] = State{};
                freeStates.push_back(u.child);
            }
        }
    }

    // common must be the length of the prefix shared with the previous word. When "cat" follows
    // "car", common is 2: minimise closes the state after r, and the state after "ca" gets a
    // second arc for t.
    void add(const std::vector<std::uint8_t>& word, std::size_t common) {
        minimise(common);
        std::uint32_t node = unchecked.empty() ? 0 : unchecked.back().child;
        for (std::size_t i = common; i < word.size(); ++i) {
            const std::uint32_t next = newState();
            states[node].arcs.emplace_back(word[i], next);
            unchecked.push_back({node, next});
            node = next;
        }
        states[node].final = true;
    }
};

}  // namespace

std::string buildSpellingSet(const std::vector<std::string>& sortedWords, std::string& whyNot,
                             std::string_view suggestionRules) {
    // First the alphabet, then the words as letter numbers: UTF-8 byte order
    // is code point order, so they stay sorted as numbers.
    // Dictionaries use few letters, nearly all below U+0800.
    std::vector<bool> seenLow(0x800, false);
    std::set<char32_t> seenHigh;
    for (std::size_t i = 0; i < sortedWords.size(); ++i) {
        const std::string& word = sortedWords[i];
        if (word.empty()) {
            whyNot = "an empty word";
            return {};
        }
        // Strictly ascending, as the builder needs: it cannot reopen a state it has closed.
        if (i > 0 && !(sortedWords[i - 1] < word)) {
            whyNot = "words out of order or repeated at " + word;
            return {};
        }
        for (std::size_t pos = 0; pos < word.size();) {
            const char32_t cp = decodeUtf8(word, pos);
            // A word that really contains the replacement character is refused in the same way.
            if (cp == replacementChar) {
                whyNot = "bytes that are not UTF-8 in " + word;
                return {};
            }
            if (cp < seenLow.size())
                seenLow[cp] = true;
            else
                seenHigh.insert(cp);
        }
    }
    std::vector<char32_t> alphabet;
    for (char32_t cp = 0; cp < seenLow.size(); ++cp)
        if (seenLow[cp]) alphabet.push_back(cp);
    // The high letters come out of the set in order and start where the low table ends, so the
    // whole alphabet is ascending, as the binary searches need.
    alphabet.insert(alphabet.end(), seenHigh.begin(), seenHigh.end());
    if (alphabet.size() > SpellingSet::maxLetters) {
        whyNot = "more than 255 distinct code points";
        return {};
    }

    Builder builder;
    std::vector<std::uint8_t> previous, current;
    for (const std::string& word : sortedWords) {
        current.clear();
        for (std::size_t pos = 0; pos < word.size();) {
            const char32_t cp = decodeUtf8(word, pos);
            // The first pass collected every code point, so lower_bound lands on the exact one,
            // and its index fits a byte.
            current.push_back(
                static_cast<std::uint8_t>(std::lower_bound(alphabet.begin(), alphabet.end(), cp) - alphabet.begin()));
        }
        std::size_t common = 0;
        while (common < previous.size() && common < current.size() && previous[common] == current[common]) ++common;
        builder.add(current, common);
        std::swap(previous, current);
    }
    // Closes the path of the last word; without this its states would stay unmerged.
    builder.minimise(0);

    // Every state's arcs side by side, the states in the order a walk from
    // the start first reaches them, so that the arcs of one word lie close.
    const std::vector<State>& states = builder.states;
    // 0 means both not placed yet and no arcs to lead to, so real arcs are counted from 1.
    std::vector<std::uint32_t> first(states.size(), 0);
    std::uint32_t nextArc = 1;
    std::vector<std::uint32_t> order;
    // A state takes its whole block before its targets take theirs, and a state reached over
    // several arcs is placed once. The recursion goes no deeper than the longest word has letters.
    std::function<void(std::uint32_t)> place = [&](std::uint32_t s) {
        first[s] = nextArc;
        nextArc += static_cast<std::uint32_t>(states[s].arcs.size());
        order.push_back(s);
        for (const auto& arc : states[s].arcs)
            if (!states[arc.second].arcs.empty() && first[arc.second] == 0) place(arc.second);
    };
    if (!states[0].arcs.empty()) place(0);
    if (nextArc > SpellingSet::maxArcs) {
        whyNot = "more than 4 million arcs";
        return {};
    }

    std::string out(magic, sizeof magic);
    appendU32(out, spellingSetVersion);
    appendU32(out, static_cast<std::uint32_t>(alphabet.size()));
    appendU32(out, nextArc);
    appendU32(out, states[0].arcs.empty() ? 0 : first[0]);
    appendU32(out, static_cast<std::uint32_t>(sortedWords.size()));
    // openSpellingSet reads this length back to check the total size.
    appendU32(out, static_cast<std::uint32_t>(suggestionRules.size()));
    for (char32_t cp : alphabet) appendU32(out, static_cast<std::uint32_t>(cp));
    // Arc 0 fills the place that no state may start at.
    appendU32(out, 0);
    // The order in which place gave out the blocks; any other would make the numbers in first
    // point to the wrong arcs.
    for (std::uint32_t s : order) {
        const auto& arcs = states[s].arcs;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            const State& target = states[arcs[i].second];
            // Letter 3 as the last arc of its state, leading to a final state without arcs, gives
            // 3 + 256 + 512 = 771.
            std::uint32_t v = arcs[i].first | (target.final ? finalBit : 0) | (i + 1 == arcs.size() ? lastBit : 0);
            v |= first[arcs[i].second] << targetShift;
            appendU32(out, v);
        }
    }
    out += suggestionRules;
    return out;
}

namespace {

// Lines without a space or with another name are skipped, and so is a REP line without a second
// field, such as "REP 12". REP and MAP lines add up, while a later KEY or TRY replaces an earlier
// one.
SuggestionRules readSuggestionRules(std::string_view text) {
    SuggestionRules rules;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its newline; the text then becomes empty and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, space), rest = line.substr(space + 1);
        if (name == "REP") {
            const std::size_t split = rest.find(' ');
            if (split == std::string_view::npos) continue;
            // An underscore in the replacement is a space: two words, never one of the set.
            std::u32string to = toCodePoints(rest.substr(split + 1));
            if (to.find(U'_') != std::u32string::npos) continue;
            rules.rep.emplace_back(toCodePoints(rest.substr(0, split)), std::move(to));
        } else if (name == "MAP") {
            rules.map.push_back(toCodePoints(rest));
        } else if (name == "KEY") {
            rules.key = toCodePoints(rest);
        } else if (name == "TRY") {
            rules.tryLetters = toCodePoints(rest);
        }
    }
    return rules;
}

}  // namespace

std::optional<SpellingSet> openSpellingSet(std::span<const unsigned char> bytes) {
    if (bytes.size() < headerBytes || std::memcmp(bytes.data(), magic, sizeof magic) != 0) return std::nullopt;
    const unsigned char* p = bytes.data();
    if (readU32(p + 8) != spellingSetVersion) return std::nullopt;
    const std::uint32_t letterCount = readU32(p + 12), arcCount = readU32(p + 16), root = readU32(p + 20);
    if (letterCount > SpellingSet::maxLetters || arcCount == 0 || arcCount > SpellingSet::maxArcs) return std::nullopt;
    const std::size_t rulesBytes = readU32(p + 28);
    // Both counts were bounded above, so the sum stays near 16 MB at most. The size must then
    // match exactly: missing bytes and trailing ones are both refused.
    const std::size_t arcsEnd = headerBytes + 4 * (std::size_t(letterCount) + arcCount);
    if (bytes.size() != arcsEnd + rulesBytes) return std::nullopt;
    if (root >= arcCount) return std::nullopt;
    SpellingSet set;
    set.letters = bytes.subspan(headerBytes, 4 * std::size_t(letterCount));
    set.arcs = bytes.subspan(headerBytes + set.letters.size(), 4 * std::size_t(arcCount));
    set.suggestionRules = std::string_view(reinterpret_cast<const char*>(bytes.data()) + arcsEnd, rulesBytes);
    // Strictly ascending, or the binary search in letterNumber could miss a letter.
    for (std::uint32_t i = 1; i < letterCount; ++i)
        if (readU32(set.letters.data() + 4 * (i - 1)) >= readU32(set.letters.data() + 4 * i)) return std::nullopt;
    set.root = root;
    set.words = readU32(p + 24);
    set.rules = readSuggestionRules(set.suggestionRules);
    // Latin, Greek and Cyrillic lie below it.
    constexpr char32_t tabledBelow = 0x530;
    set.lowLetterNumbers.assign(tabledBelow, noLowNumber);
    for (std::uint32_t i = 0; i < letterCount; ++i)
        if (const std::uint32_t cp = readU32(set.letters.data() + 4 * i); cp < tabledBelow)
            set.lowLetterNumbers[cp] = static_cast<std::uint8_t>(i);
    return set;
}

// Low code points come from the table, the others from a binary search for the first letter not
// below cp.
std::uint32_t SpellingSet::letterNumber(char32_t cp) const {
    if (cp < lowLetterNumbers.size())
        return lowLetterNumbers[cp] == noLowNumber ? noLetterNumber : lowLetterNumbers[cp];
    const std::size_t letterCount = letters.size() / 4;
    std::size_t lo = 0, hi = letterCount;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (readU32(letters.data() + 4 * mid) < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == letterCount || readU32(letters.data() + 4 * lo) != cp) return noLetterNumber;
    return static_cast<std::uint32_t>(lo);
}

// Scans the state's arcs from its first one. They are ordered by letter, so the first larger
// letter ends the scan, as does the arc marked last. State 0 has no arcs, so nothing can follow
// it.
SpellingSet::Walk SpellingSet::step(Walk walk, std::uint32_t letter) const {
    const Walk out{};
    if (!walk.inSet || walk.state == 0 || letter == noLetterNumber) return out;
    const std::size_t arcCount = arcs.size() / 4;
    for (std::uint32_t a = walk.state;; ++a) {
        // Opening does not check the arcs' targets, so the bound is tested here at every arc.
        if (a >= arcCount) return out;
        const std::uint32_t v = readU32(arcs.data() + 4 * std::size_t(a));
        const std::uint32_t arcLetter = v & 0xFF;
        if (arcLetter == letter) return Walk{v >> targetShift, (v & finalBit) != 0, true};
        if (arcLetter > letter || (v & lastBit) != 0) return out;
    }
}

// Being on a path is not enough: with only "cart" in the set, "car" stays in the set but is not
// final, so it is no word.
bool SpellingSet::contains(std::string_view word) const {
    if (word.empty()) return false;
    Walk walk = start();
    std::size_t pos = 0;
    while (pos < word.size() && walk.inSet) walk = step(walk, letterNumber(decodeUtf8(word, pos)));
    return walk.inSet && walk.final;
}

}  // namespace klv
