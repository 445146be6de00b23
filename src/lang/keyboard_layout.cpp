#include "lang/keyboard_layout.h"

#include <algorithm>

#include "lang/unicode.h"

namespace klv {

void KeyTable::set(std::uint16_t vk, char32_t cp) {
    if (vk < direct.size()) {
        direct[vk] = cp;
        return;
    }
    for (auto& [k, c] : overflow) {
        if (k == vk) {
            c = cp;
            return;
        }
    }
    overflow.emplace_back(vk, cp);
}

std::vector<std::pair<std::uint16_t, char32_t>> KeyTable::entries() const {
    std::vector<std::pair<std::uint16_t, char32_t>> out;
    for (std::size_t vk = 0; vk < direct.size(); ++vk)
        if (direct[vk] != none) out.emplace_back(static_cast<std::uint16_t>(vk), direct[vk]);
    auto rest = overflow;
    std::sort(rest.begin(), rest.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Layout newLayout(std::string_view name, std::string_view keyLetters, std::string_view keyChars,
                 const KeyExtras& lowerExtra, const KeyExtras& upperExtra, std::string_view edgePunct) {
    Layout layout;
    layout.Name = std::string(name);
    layout.edgePunct = toCodePoints(edgePunct);
    std::u32string letters = toCodePoints(keyLetters);
    std::u32string chars = toCodePoints(keyChars);
    for (std::size_t i = 0; i < letters.size() && i < chars.size(); ++i) {
        auto vk = static_cast<std::uint16_t>(toUpper(letters[i]));
        layout.lower.set(vk, chars[i]);
        layout.upper.set(vk, toUpper(chars[i]));
    }
    // The minus key types the same in every layout; as part of the word it
    // lets a hyphenated word be judged and converted whole.
    constexpr std::uint16_t minusKey = 0xBD;  // VK_OEM_MINUS
    layout.lower.set(minusKey, U'-');
    layout.upper.set(minusKey, U'_');
    for (const auto& [vk, cp] : lowerExtra) layout.lower.set(vk, cp);
    for (const auto& [vk, cp] : upperExtra) layout.upper.set(vk, cp);
    return layout;
}

namespace {

// The nine punctuation keys (VK_OEM_*) in the order 186 188 190 191 192 219 220 221 222.
constexpr std::uint16_t oemKeys[9] = {186, 188, 190, 191, 192, 219, 220, 221, 222};

KeyExtras oemTable(const char32_t (&chars)[9]) {
    KeyExtras table;
    for (std::size_t i = 0; i < 9; ++i) table.emplace_back(oemKeys[i], chars[i]);
    return table;
}

}  // namespace

Layout MakeEN() {
    return newLayout("en", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz",
                     oemTable({U';', U',', U'.', U'/', U'`', U'[', U'\\', U']', U'\''}),
                     oemTable({U':', U'<', U'>', U'?', U'~', U'{', U'|', U'}', U'"'}), ",.;:'\"?!<>/[]{}`~\\|");
}

Layout MakeRU() {
    return newLayout("ru", "qwertyuiopasdfghjklzxcvbnm", "йцукенгшщзфывапролдячсмить",
                     oemTable({U'ж', U'б', U'ю', U'.', U'ё', U'х', U'\\', U'ъ', U'э'}),
                     oemTable({U'Ж', U'Б', U'Ю', U',', U'Ё', U'Х', U'/', U'Ъ', U'Э'}), ".,\\/");
}

Layout MakeUK() {
    return newLayout("uk", "qwertyuiopasdfghjklzxcvbnm", "йцукенгшщзфівапролдячсмить",
                     oemTable({U'ж', U'б', U'ю', U'.', U'\'', U'х', U'ґ', U'ї', U'є'}),
                     oemTable({U'Ж', U'Б', U'Ю', U',', U'\u20B4', U'Х', U'Ґ', U'Ї', U'Є'}), ".,");
}

std::string Text(const Layout& layout, std::span<const Key> keys) {
    std::string out;
    out.reserve(keys.size() * 2);
    for (const Key& key : keys) {
        char32_t cp = (key.Upper ? layout.upper : layout.lower).find(key.VK);
        if (cp != KeyTable::none) appendUtf8(out, cp);
    }
    return out;
}

CoreResult core(const Layout& layout, std::string_view word) {
    std::u32string cps = toCodePoints(word);
    std::size_t end = cps.size();
    while (end > 0 && layout.edgePunct.find(cps[end - 1]) != std::u32string::npos) --end;
    std::size_t begin = 0;
    if (layout.Name == "en" && !cps.empty() && cps[0] == U'\'') {
        while (begin < end && cps[begin] == U'\'') ++begin;
    }
    CoreResult result;
    for (std::size_t i = begin; i < end; ++i) {
        char32_t cp = cps[i];
        if (!(isLetter(cp) || cp == U'\'' || cp == U'-')) result.lettersOnly = false;
        appendUtf8(result.core, cp);
    }
    return result;
}

SplitResult SplitCore(const Layout& layout, std::string_view word) {
    CoreResult c = core(layout, word);
    // Compared on the decoded text so that a word with invalid bytes splits
    // the same way as its U+FFFD form.
    std::string whole = sanitizeUtf8(word);
    if (whole.compare(0, c.core.size(), c.core) == 0) return {c.core, whole.substr(c.core.size())};
    return {whole, ""};
}

}  // namespace klv
