/*
 * Expands the affix rules of a Hunspell dictionary into candidate word forms and keeps those the
 * Hunspell library accepts. readHunspellDictionary turns the two files into rules and entries held
 * as code points, entryForms applies the rules to one entry, and acceptedForms puts each result to
 * a SpellChecker. The expansion looks only at affix flags, so it can make words the dictionary
 * forbids; the library's answer decides. Text crosses encodings through convert, while flags stay
 * unconverted numbers that must be parsed the same way from both files. suggestionRules stands
 * apart and reads the .aff again for its own tables.
 */
#include "hunspell_forms.h"

#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <hunspell/hunspell.hxx>
#include <sstream>
#include <thread>

#include "lang/unicode.h"

namespace klv::tools {
namespace {

// An empty name counts as UTF-8, so a dictionary read without a SET line is taken unconverted.
bool isUtf8Name(std::string_view encoding) {
    return encoding.empty() || encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
}

// The text converted between two encodings; false when a byte has no
// counterpart.
bool convert(const std::string& in, const std::string& from, const std::string& to, std::string& out) {
    // Cleared before in is read, so in and out must be different strings; after a failure out is
    // empty.
    out.clear();
    // UTF-8 to UTF-8 is a plain copy: malformed bytes pass through without failing.
    if (isUtf8Name(from) && isUtf8Name(to)) {
        out = in;
        return true;
    }
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string src = in;
    char* inPtr = src.data();
    std::size_t inLeft = src.size();
    // Sized so one call is enough: 5 Cyrillic letters in a one-byte encoding get 4 * 5 + 16 = 36
    // bytes and use 10 in UTF-8, which leaves outLeft at 26 and a result of 36 - 26 = 10 bytes.
    // Running out of room would also return -1 and count as a failure.
    std::string buffer(4 * src.size() + 16, '\0');
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

enum class FlagType { byte, utf8, twoBytes, number };

std::vector<std::uint32_t> parseFlags(std::string_view text, FlagType type) {
    std::vector<std::uint32_t> flags;
    switch (type) {
        case FlagType::byte:
            // Through unsigned char, or a byte such as 0xE9 could be sign-extended to a huge value
            // instead of 233.
            for (char c : text) flags.push_back(static_cast<unsigned char>(c));
            break;
        case FlagType::utf8:
            // The loop has no step of its own: it ends because decodeUtf8 moves pos forward.
            for (std::size_t pos = 0; pos < text.size();) flags.push_back(decodeUtf8(text, pos));
            break;
        case FlagType::twoBytes:
            // "AaBb" gives 0x4161 and 0x4262; an odd last byte is dropped.
            for (std::size_t i = 0; i + 1 < text.size(); i += 2)
                flags.push_back(std::uint32_t(static_cast<unsigned char>(text[i])) << 8 |
                                static_cast<unsigned char>(text[i + 1]));
            break;
        // "101,7" gives 101 and 7. The digits mark keeps empty items out, so "12,,5" gives two
        // flags and not a zero between them.
        case FlagType::number: {
            std::uint32_t value = 0;
            bool digits = false;
            for (char c : text) {
                if (c >= '0' && c <= '9') {
                    value = value * 10 + static_cast<std::uint32_t>(c - '0');
                    digits = true;
                } else if (c == ',') {
                    if (digits) flags.push_back(value);
                    value = 0;
                    digits = false;
                }
            }
            if (digits) flags.push_back(value);
            break;
        }
    }
    return flags;
}

std::vector<AffixRule::Condition> parseCondition(std::u32string_view text) {
    std::vector<AffixRule::Condition> out;
    // No elements means no demand on the word, so the rule fits whatever its strip allows.
    if (text == U".") return out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        AffixRule::Condition c;
        if (text[i] == U'.') {
            c.any = true;
        } else if (text[i] == U'[') {
            // One bracket group becomes one element: "[^ab]c" gives a negated "ab" and then "c".
            // The inner loop stops on the closing bracket, and the outer loop's increment steps
            // over it.
            ++i;
            if (i < text.size() && text[i] == U'^') {
                c.negated = true;
                ++i;
            }
            while (i < text.size() && text[i] != U']') c.letters.push_back(text[i++]);
        } else {
            c.letters.push_back(text[i]);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// An element with no letters that is neither any nor negated allows nothing, because the search in
// an empty set fails.
bool allows(const AffixRule::Condition& c, char32_t cp) {
    if (c.any) return true;
    const bool listed = c.letters.find(cp) != std::u32string::npos;
    return c.negated ? !listed : listed;
}

// The condition is tested on the word before anything is stripped, lined up with its end. For
// "city" with strip "y" and condition "[^aeiou]y", start is 4 - 2 = 2, so "t" and "y" are checked.
bool suffixApplies(const AffixRule& rule, std::u32string_view word) {
    if (word.size() < rule.strip.size() || word.substr(word.size() - rule.strip.size()) != rule.strip) return false;
    // Must come before the subtraction below, which would wrap around for a word shorter than the
    // condition.
    if (word.size() < rule.condition.size()) return false;
    const std::size_t start = word.size() - rule.condition.size();
    for (std::size_t i = 0; i < rule.condition.size(); ++i)
        if (!allows(rule.condition[i], word[start + i])) return false;
    return true;
}

bool prefixApplies(const AffixRule& rule, std::u32string_view word) {
    if (word.size() < rule.strip.size() || word.substr(0, rule.strip.size()) != rule.strip) return false;
    if (word.size() < rule.condition.size()) return false;
    for (std::size_t i = 0; i < rule.condition.size(); ++i)
        if (!allows(rule.condition[i], word[i])) return false;
    return true;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field) fields.push_back(field);
    return fields;
}

// A lone "0" is how an affix file writes empty text. ok is only ever lowered, so the caller can
// pass one flag through many calls and check it once at the end.
std::u32string affixText(const std::string& field, const std::string& encoding, bool& ok) {
    if (field == "0") return {};
    std::string utf8;
    ok = ok && convert(field, encoding, "UTF-8", utf8);
    return toCodePoints(utf8);
}

// The same flag may name both a prefix and a suffix class, so the kind is part of the key. Null is
// an ordinary result: flags with other meanings have no class.
const AffixClass* findClass(const HunspellDictionary& d, std::uint32_t flag, bool suffix) {
    for (const AffixClass& c : d.classes)
        if (c.flag == flag && c.suffix == suffix) return &c;
    return nullptr;
}

}  // namespace

// out is reset first, but a failure later on can leave it partly filled; use it only after true.
bool readHunspellDictionary(const std::string& affPath, const std::string& dicPath, HunspellDictionary& out,
                            std::string& whyNot) {
    out = HunspellDictionary{};
    std::ifstream aff(affPath, std::ios::binary);
    if (!aff) {
        whyNot = "cannot read " + affPath;
        return false;
    }
    // The directives that decide how the rest reads come first.
    std::vector<std::string> lines;
    FlagType flagType = FlagType::byte;
    for (std::string line; std::getline(aff, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = splitFields(line);
        if (f.size() >= 2 && f[0] == "SET") out.encoding = f[1];
        if (f.size() >= 2 && f[0] == "FLAG") {
            if (f[1] == "UTF-8") flagType = FlagType::utf8;
            if (f[1] == "long") flagType = FlagType::twoBytes;
            if (f[1] == "num") flagType = FlagType::number;
        }
        // With aliases the flag fields hold indexes into a table, which parseFlags would take for
        // the flags themselves.
        if (!f.empty() && f[0] == "AF") {
            whyNot = "flag aliases (AF) are not supported";
            return false;
        }
        lines.push_back(std::move(line));
    }
    bool ok = true;
    // Tried on one letter up front, so that an unknown encoding is reported as such and not as a
    // bad affix.
    if (!isUtf8Name(out.encoding)) {
        std::string probe;
        if (!convert("a", out.encoding, "UTF-8", probe)) {
            whyNot = "cannot convert from " + out.encoding;
            return false;
        }
    }
    for (const std::string& line : lines) {
        const std::vector<std::string> f = splitFields(line);
        if (f.size() < 4 || (f[0] != "PFX" && f[0] != "SFX")) continue;
        const std::vector<std::uint32_t> flag = parseFlags(f[1], flagType);
        if (flag.size() != 1) continue;
        const bool suffix = f[0] == "SFX";
        // Points into out.classes, which only grows on the path that leaves this iteration, so the
        // pointer stays valid while the rule is added.
        AffixClass* cls = nullptr;
        for (AffixClass& c : out.classes)
            if (c.flag == flag[0] && c.suffix == suffix) cls = &c;
        if (cls == nullptr) {
            // The header of a class: flag, cross product, number of rules.
            out.classes.push_back({flag[0], suffix, f[2] == "Y", {}});
            continue;
        }
        if (f.size() < 5) continue;
        AffixRule rule;
        rule.strip = affixText(f[2], out.encoding, ok);
        std::string add = f[3];
        // Cut before converting: the flags must stay raw, and "0/S" has to become "0" to be read
        // as empty text.
        if (const std::size_t slash = add.find('/'); slash != std::string::npos) {
            rule.continuation = parseFlags(std::string_view(add).substr(slash + 1), flagType);
            add.resize(slash);
        }
        rule.add = affixText(add, out.encoding, ok);
        // Parsed from code points, so that one element stands for one letter even where UTF-8
        // needs several bytes.
        rule.condition = parseCondition(affixText(f[4], out.encoding, ok));
        cls->rules.push_back(std::move(rule));
    }
    if (!ok) {
        whyNot = "an affix that does not convert from " + out.encoding;
        return false;
    }

    std::ifstream dic(dicPath, std::ios::binary);
    if (!dic) {
        whyNot = "cannot read " + dicPath;
        return false;
    }
    std::string line;
    std::getline(dic, line);  // the number of entries
    while (std::getline(dic, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // word[/flags][ morphology]; "\/" is a slash of the word.
        std::string word, flags;
        // "km\/h/S" gives the word "km/h" and the flags "S": the escaped slash is consumed as a
        // pair, so only a bare one ends the word.
        std::size_t i = 0;
        for (; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '/') {
                word.push_back('/');
                ++i;
            } else if (line[i] == '/' || line[i] == '\t' || line[i] == ' ') {
                break;
            } else {
                word.push_back(line[i]);
            }
        }
        if (i < line.size() && line[i] == '/') {
            const std::size_t end = line.find_first_of(" \t", i + 1);
            flags = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        }
        if (word.empty()) continue;
        std::string utf8;
        if (!convert(word, out.encoding, "UTF-8", utf8)) {
            whyNot = "a word that does not convert from " + out.encoding;
            return false;
        }
        out.entries.push_back({toCodePoints(utf8), parseFlags(flags, flagType)});
    }
    return true;
}

void entryForms(const HunspellDictionary& d, const DictionaryEntry& entry, std::vector<std::string>& out) {
    const std::u32string& stem = entry.stem;
    out.push_back(toUtf8(stem));
    // Forms from suffix classes that allow cross products, kept for the prefix pass below; forms
    // with a second suffix are not added.
    std::vector<std::u32string> crossSuffixed;
    for (std::uint32_t flag : entry.flags) {
        const AffixClass* cls = findClass(d, flag, true);
        if (cls == nullptr) continue;
        for (const AffixRule& rule : cls->rules) {
            if (!suffixApplies(rule, stem)) continue;
            // "city" with strip "y" and add "ies" gives "cit" + "ies" = "cities".
            std::u32string word = stem.substr(0, stem.size() - rule.strip.size()) + rule.add;
            out.push_back(toUtf8(word));
            // Only one further level is followed: the continuation flags of the second rule are
            // not looked at.
            for (std::uint32_t next : rule.continuation) {
                const AffixClass* second = findClass(d, next, true);
                if (second == nullptr) continue;
                for (const AffixRule& r2 : second->rules)
                    if (suffixApplies(r2, word))
                        out.push_back(toUtf8(word.substr(0, word.size() - r2.strip.size()) + r2.add));
            }
            // The move empties word, so it has to come after the continuation loop that still
            // reads it.
            if (cls->crossProduct) crossSuffixed.push_back(std::move(word));
        }
    }
    // Runs after all suffixes, since it needs crossSuffixed complete. The prefix condition is
    // checked on the stem alone; a suffixed form is checked only for the text to strip.
    for (std::uint32_t flag : entry.flags) {
        const AffixClass* cls = findClass(d, flag, false);
        if (cls == nullptr) continue;
        for (const AffixRule& rule : cls->rules) {
            if (!prefixApplies(rule, stem)) continue;
            out.push_back(toUtf8(rule.add + stem.substr(rule.strip.size())));
            if (!cls->crossProduct) continue;
            for (const std::u32string& word : crossSuffixed)
                if (word.size() >= rule.strip.size() && word.compare(0, rule.strip.size(), rule.strip) == 0)
                    out.push_back(toUtf8(rule.add + word.substr(rule.strip.size())));
        }
    }
}

bool suggestionRules(const std::string& affPath, std::string& out, std::string& whyNot) {
    out.clear();
    std::ifstream aff(affPath, std::ios::binary);
    if (!aff) {
        whyNot = "cannot read " + affPath;
        return false;
    }
    // Held back until the whole file is read, because SET may stand below a table.
    std::vector<std::vector<std::string>> kept;
    std::string encoding;
    for (std::string line; std::getline(aff, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = splitFields(line);
        if (f.size() >= 2 && f[0] == "SET") encoding = f[1];
        // A table's first line gives the number of its entries.
        const bool count = f.size() == 2 && f[1].find_first_not_of("0123456789") == std::string::npos;
        // "REP 90" and "MAP 4" are counts and are dropped; "REP f ph" and "TRY esian" are kept.
        if ((f.size() == 3 && f[0] == "REP") ||
            (f.size() == 2 && !count && (f[0] == "MAP" || f[0] == "KEY" || f[0] == "TRY")))
            kept.push_back(std::move(f));
    }
    for (const std::vector<std::string>& f : kept) {
        out += f[0];
        for (std::size_t i = 1; i < f.size(); ++i) {
            std::string field;
            // convert would take an empty name for UTF-8, so a file without SET is given its
            // encoding here.
            if (!convert(f[i], encoding.empty() ? "ISO8859-1" : encoding, "UTF-8", field)) {
                whyNot = "cannot convert from " + encoding;
                return false;
            }
            out += ' ';
            out += field;
        }
        out += '\n';
    }
    return true;
}

// Defined here so that users of the header do not need Hunspell's own.
struct SpellChecker::Impl {
    Hunspell hunspell;
    std::string encoding;
    Impl(const std::string& aff, const std::string& dic) : hunspell(aff.c_str(), dic.c_str()) {
        encoding = hunspell.get_dict_encoding();
    }
};

SpellChecker::SpellChecker(const std::string& affPath, const std::string& dicPath)
    : impl(std::make_unique<Impl>(affPath, dicPath)) {}

// Has to be defined where Impl is complete, or unique_ptr could not delete it.
SpellChecker::~SpellChecker() = default;

// A word the dictionary's encoding cannot express counts as misspelled.
bool SpellChecker::spell(const std::string& utf8Word) {
    if (isUtf8Name(impl->encoding)) return impl->hunspell.spell(utf8Word);
    std::string native;
    return convert(utf8Word, "UTF-8", impl->encoding, native) && impl->hunspell.spell(native);
}

std::vector<std::string> SpellChecker::suggest(const std::string& utf8Word) {
    const bool utf8 = isUtf8Name(impl->encoding);
    std::string native;
    if (!utf8 && !convert(utf8Word, "UTF-8", impl->encoding, native)) return {};
    std::vector<std::string> found = impl->hunspell.suggest(utf8 ? utf8Word : native);
    if (!utf8)
        for (std::string& w : found) {
            std::string back;
            // A suggestion that does not convert back stays in its place as an empty string.
            w = convert(w, impl->encoding, "UTF-8", back) ? back : std::string();
        }
    return found;
}

bool acceptedForms(const std::string& affPath, const std::string& dicPath, const std::vector<std::string>& extraWords,
                   std::vector<std::string>& out, std::string& whyNot, std::vector<bool>* extraAccepted) {
    HunspellDictionary dictionary;
    if (!readHunspellDictionary(affPath, dicPath, dictionary, whyNot)) return false;
    // Each thread its own library instance: one is not safe to share.
    constexpr std::size_t threads = 2;
    std::vector<std::vector<std::string>> kept(threads);
    // One byte per word, not vector<bool>: the two threads write side by side.
    std::vector<char> extraAnswers(extraWords.size(), 0);
    // Each part takes every second item: of 5 entries, part 0 does 0, 2 and 4, part 1 does 1 and
    // 3. A part writes only its own kept list and its own bytes of extraAnswers, so no lock is
    // needed.
    auto work = [&](std::size_t part) {
        SpellChecker checker(affPath, dicPath);
        std::vector<std::string> forms;
        for (std::size_t i = part; i < dictionary.entries.size(); i += threads) {
            forms.clear();
            entryForms(dictionary, dictionary.entries[i], forms);
            // Repeats within an entry are removed first, so the library is asked once for each
            // form.
            std::sort(forms.begin(), forms.end());
            forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
            for (std::string& form : forms)
                if (checker.spell(form)) kept[part].push_back(std::move(form));
        }
        for (std::size_t i = part; i < extraWords.size(); i += threads) {
            extraAnswers[i] = checker.spell(extraWords[i]) ? 1 : 0;
            if (extraAnswers[i] != 0) kept[part].push_back(extraWords[i]);
        }
    };
    // Parts 0 and 1 are started by hand; a larger threads constant needs more starts here, or the
    // entries of the other parts are left out.
    std::thread other(work, 1);
    work(0);
    // The second part's results may be read only after this.
    other.join();
    out = std::move(kept[0]);
    out.insert(out.end(), std::make_move_iterator(kept[1].begin()), std::make_move_iterator(kept[1].end()));
    // Different entries, and the extra words, can yield the same form, so repeats are removed
    // again across both parts; unique needs them adjacent.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (extraAccepted != nullptr) extraAccepted->assign(extraAnswers.begin(), extraAnswers.end());
    return true;
}

}  // namespace klv::tools
