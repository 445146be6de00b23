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

namespace {

// appendUtf8 with the forms of the three layouts' letters inline: every key of
// every reading goes through here.
inline void appendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char bytes[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 2);
    } else {
        appendUtf8(out, cp);
    }
}

// The one pass behind read and core: code points in, the text and the bounds
// of the word inside it out.
class ReadingBuilder {
public:
    explicit ReadingBuilder(const Layout& layout, std::size_t bytes)
        : edgePunct_(layout.edgePunct), leadingApostrophes_(layout.Name == "en") {
        reading_.text.reserve(bytes);
    }

    void add(char32_t cp) {
        // As appendUtf8 writes it, and so as a decoder reads it back.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacementChar;
        appendCodePoint(reading_.text, cp);
        const std::size_t i = reading_.length++;
        if (leadingApostrophes_ && cp == U'\'') {
            ++apostrophes_;
        } else {
            leadingApostrophes_ = false;
        }
        if (!isLetter(cp)) {
            reading_.allLetters = false;
            if (firstNonWord_ == none && cp != U'\'' && cp != U'-') firstNonWord_ = i;
        }
    }

    Reading done() {
        // The trailing edge punctuation, from the end back: a word ends in
        // one or two marks at most, so only they are looked up.
        const std::string& text = reading_.text;
        std::size_t coreEnd = reading_.length;
        std::size_t coreEndByte = text.size();
        while (coreEnd > 0) {
            std::size_t start = coreEndByte - 1;
            while ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
            std::size_t pos = start;
            if (edgePunct_.find(decodeUtf8(text, pos)) == std::u32string::npos) break;
            --coreEnd;
            coreEndByte = start;
        }
        reading_.coreEnd = coreEndByte;
        // Leading apostrophes are cut only up to the trailing punctuation; each
        // is one byte.
        reading_.coreBegin = std::min(apostrophes_, coreEnd);
        reading_.coreLength = coreEnd - reading_.coreBegin;
        // Nothing before the core's first code point is other than an apostrophe.
        reading_.lettersOnly = firstNonWord_ >= coreEnd;
        return std::move(reading_);
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    const std::u32string& edgePunct_;
    bool leadingApostrophes_;
    std::size_t apostrophes_ = 0;
    std::size_t firstNonWord_ = none;  // neither letter, apostrophe nor hyphen
    Reading reading_;
};

}  // namespace

std::string Text(const Layout& layout, std::span<const Key> keys) {
    std::string out;
    out.reserve(keys.size() * 2);
    for (const Key& key : keys) {
        char32_t cp = (key.Upper ? layout.upper : layout.lower).find(key.VK);
        if (cp != KeyTable::none) appendCodePoint(out, cp);
    }
    return out;
}

Reading read(const Layout& layout, std::span<const Key> keys) {
    ReadingBuilder builder(layout, keys.size() * 2);
    for (const Key& key : keys) {
        const char32_t cp = (key.Upper ? layout.upper : layout.lower).find(key.VK);
        if (cp != KeyTable::none) builder.add(cp);
    }
    return builder.done();
}

namespace {

// The text read back: its text is sanitizeUtf8(word).
Reading readText(const Layout& layout, std::string_view word) {
    ReadingBuilder builder(layout, word.size());
    for (std::size_t pos = 0; pos < word.size();) builder.add(nextCodePoint(word, pos));
    return builder.done();
}

}  // namespace

CoreResult core(const Layout& layout, std::string_view word) {
    Reading reading = readText(layout, word);
    CoreResult result;
    result.lettersOnly = reading.lettersOnly;
    result.core = std::move(reading.text);
    result.core.resize(reading.coreEnd);
    result.core.erase(0, reading.coreBegin);
    return result;
}

SplitResult SplitCore(const Layout& layout, std::string_view word) {
    // Compared on the decoded text so that a word with invalid bytes splits
    // the same way as its U+FFFD form.
    Reading reading = readText(layout, word);
    const std::string_view whole = reading.text;
    const std::string_view core = reading.core();
    if (whole.compare(0, core.size(), core) != 0) return {std::move(reading.text), ""};
    std::string tail(whole.substr(core.size()));
    reading.text.resize(core.size());
    return {std::move(reading.text), std::move(tail)};
}

}  // namespace klv
