// make_spelling_set LANGUAGE AFF DIC OUT: the spelling set of a language
// ("en", "ru", "uk"): every form of the Hunspell dictionary AFF/DIC and every
// word of the language's carried word list that the Hunspell library accepts,
// written as a spelling set with the suggestion tables of AFF after it. Run
// by the build; the native and the Windows binaries carry what it writes.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "build_output.h"
#include "hunspell_forms.h"
#include "lang/embedded/embedded_data.h"
#include "lang/keyboard_layout.h"
#include "lang/spelling_set.h"
#include "lang/word_statistics.h"

int main(int argc, char** argv) {
    using namespace klv;
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_spelling_set LANGUAGE AFF DIC OUT\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string language = argv[1];
    const std::string list = language + ".txt.gz";
    if (!embeddedWordList(list)) {
        std::fprintf(stderr, "make_spelling_set: no list %s is carried\n", list.c_str());
        return 1;
    }
    std::vector<std::string> listWords;
    {
        auto layout = std::make_unique<Layout>(language == "ru" ? MakeRU() : language == "uk" ? MakeUK() : MakeEN());
        load(*layout, list);
        for (std::size_t i = 0; i < layout->dict.lines(); ++i) listWords.emplace_back(layout->dict.line(i));
    }
    std::vector<std::string> words;
    std::string whyNot;
    if (!tools::acceptedForms(argv[2], argv[3], listWords, words, whyNot)) {
        std::fprintf(stderr, "make_spelling_set: %s\n", whyNot.c_str());
        return 1;
    }
    std::string rules;
    if (!tools::suggestionRules(argv[2], rules, whyNot)) {
        std::fprintf(stderr, "make_spelling_set: %s\n", whyNot.c_str());
        return 1;
    }
    const std::string set = buildSpellingSet(words, whyNot, rules);
    if (set.empty()) {
        std::fprintf(stderr, "make_spelling_set: %s: %s\n", language.c_str(), whyNot.c_str());
        return 1;
    }
    if (!tools::writeBuildOutput("make_spelling_set", argv[4], set)) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %zu words, %zu bytes of spelling set, %.1f s\n", language.c_str(), words.size(), set.size(),
                seconds);
    return 0;
}
