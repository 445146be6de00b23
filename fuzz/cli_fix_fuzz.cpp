// klavorant-cli fix on any input, with every combination of options.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/text_repair.h"
#include "fuzz_support.h"
#include "lang/text_conversion.h"
#include "lang/unicode.h"

using namespace klv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    klv::fuzz::loadAllLists();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    cli::Options options;
    options.command = cli::Command::fix;
    options.second = (flags & 1) ? "uk" : "ru";
    options.active = (flags & 2) ? "en" : options.second;
    options.autoEnabled = (flags & 4) != 0;
    options.spellEnabled = (flags & 8) != 0;
    const Layout& en = fuzz::loadedEN();
    const Layout& alt = options.second == "uk" ? fuzz::loadedUK() : fuzz::loadedRU();
    const Layout& current = options.active == "en" ? en : alt;
    WordSet exceptions;
    if (flags & 16)
        for (const char* word : {"ghbdtn", "rjhjdf", "nhfdf"}) exceptions.insert(word);

    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string what = "flags " + std::to_string(flags) + " " + fuzz::quoted(text);
    const std::string out =
        cli::fixText(text, cli::textLayouts(options, en, fuzz::loadedRU(), fuzz::loadedUK()), options, exceptions);
    const std::string clean = sanitizeUtf8(text);
    if (!options.autoEnabled && !options.spellEnabled) FUZZ_CHECK(out == clean, what);

    // Words are fixed one by one: white space stays, a word that the active
    // layout cannot type stays, and a switched word keeps its length unless
    // it was corrected as well.
    const std::vector<std::string> in = splitTokens(text);
    const std::vector<std::string> got = splitTokens(out);
    FUZZ_CHECK(in.size() == got.size(), what + " -> " + fuzz::quoted(out));
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::string detail = what + " word " + fuzz::quoted(in[i]) + " -> " + fuzz::quoted(got[i]);
        std::size_t pos = 0;
        const bool space = isWhiteSpace(decodeUtf8(in[i], pos));
        const std::optional<std::vector<Key>> keys = keysOf(current, in[i]);
        if (space || !keys) FUZZ_CHECK(got[i] == in[i], detail);
        if (!options.spellEnabled && got[i] != in[i])
            FUZZ_CHECK(got[i] == Text(current.Name == "en" ? alt : en, keys.value_or(std::vector<Key>{})), detail);
        if (!options.autoEnabled && got[i] != in[i]) {
            // Only a typo correction of the core; the edge punctuation stays.
            const SplitResult before = SplitCore(current, in[i]);
            const SplitResult after = SplitCore(current, got[i]);
            FUZZ_CHECK(before.tail == after.tail, detail);
        }
    }
    return 0;
}
