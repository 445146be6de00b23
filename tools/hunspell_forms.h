// The word forms of a Hunspell dictionary (.aff and .dic), and the set of
// those the Hunspell library accepts as correctly spelled. Used by
// make_spelling_set and by the test that holds the carried sets to the
// library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace klv::tools {

struct AffixRule {
    std::u32string strip;
    std::u32string add;
    // One element per position: the code points it allows (or, when
    // negated, does not allow); an empty set that is not negated is ".".
    struct Condition {
        std::u32string letters;
        bool negated = false;
        bool any = false;
    };
    std::vector<Condition> condition;
    std::vector<std::uint32_t> continuation;  // suffix flags on the affixed word
};

struct AffixClass {
    std::uint32_t flag = 0;
    bool suffix = false;
    bool crossProduct = false;
    std::vector<AffixRule> rules;
};

struct DictionaryEntry {
    std::u32string stem;
    std::vector<std::uint32_t> flags;
};

// A dictionary read into UTF-8 (as code points), whatever its SET.
struct HunspellDictionary {
    std::string encoding;  // the SET of the .aff, as written
    std::vector<AffixClass> classes;
    std::vector<DictionaryEntry> entries;
};

// Reads the two files; false with the reason in whyNot when they cannot be
// read or use what the expansion does not know (flag aliases, an encoding
// iconv cannot convert).
bool readHunspellDictionary(const std::string& affPath, const std::string& dicPath, HunspellDictionary& out,
                            std::string& whyNot);

// Every form the entry's affixes make, itself included: suffixes, prefixes,
// a prefix and a suffix together where both allow cross products, and the
// suffixes a suffix's continuation flags add. UTF-8, possibly repeated.
void entryForms(const HunspellDictionary& dictionary, const DictionaryEntry& entry, std::vector<std::string>& out);

// The words to put in a language's set: every form of the dictionary and
// every word of extraWords (UTF-8) that Hunspell::spell accepts, sorted and
// without repeats; extraAccepted, when given, gets the library's answer for
// each of extraWords. Runs the library on two threads. False with the reason
// in whyNot when the dictionary cannot be read.
bool acceptedForms(const std::string& affPath, const std::string& dicPath, const std::vector<std::string>& extraWords,
                   std::vector<std::string>& out, std::string& whyNot, std::vector<bool>* extraAccepted = nullptr);

// The suggestion tables of the .aff (REP, MAP, KEY and TRY), in UTF-8, one
// entry a line as the .aff writes it without the lines that count entries:
// what the carried set keeps for the suggestions made in the program.
bool suggestionRules(const std::string& affPath, std::string& out, std::string& whyNot);

// A Hunspell of the two files answering for UTF-8 words, whatever the SET of
// the dictionary: the test asks it about single words.
struct SpellChecker {
    SpellChecker(const std::string& affPath, const std::string& dicPath);
    ~SpellChecker();
    bool spell(const std::string& utf8Word);
    // The library's suggestions for a word, best first, in UTF-8.
    std::vector<std::string> suggest(const std::string& utf8Word);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace klv::tools
