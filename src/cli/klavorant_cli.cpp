// klavorant-cli: the language engine of Klavorant 2 on the command line.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/text_repair.h"
#include "lang/embedded/embedded_data.h"
#include "lang/keyboard_layout.h"
#include "lang/text_conversion.h"
#include "lang/unicode.h"
#include "persistence/file_handles.h"
#include "persistence/program_rules.h"
#include "persistence/settings.h"

int main(int argc, char** argv) {
    using namespace klv;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    cli::ParseResult parsed = cli::parseArguments(args);
    if (parsed.options.command == cli::Command::help) {
        std::fputs(cli::usage().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "klavorant-cli: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.program) {
        std::optional<std::string> rulesText = defaultRulesText();
        if (parsed.options.rulesFile) rulesText = readWhole(*parsed.options.rulesFile, rulesFileLimit);
        if (!rulesText) {
            std::fprintf(stderr, "klavorant-cli: cannot read rules file %s\n", parsed.options.rulesFile->c_str());
            return 1;
        }
        cli::applyProgramRule(parsed.options, parseProgramRules(*rulesText));
    }
    const cli::Options& options = parsed.options;

    // The exceptions file as the program and the addon read theirs.
    Settings files;
    if (options.exceptionsFile && !readExceptionsFile(files, *options.exceptionsFile)) {
        std::fprintf(stderr, "klavorant-cli: cannot read exceptions file %s\n", options.exceptionsFile->c_str());
        return 1;
    }
    const WordSet& exceptions = files.exceptions;

    // The built indexes are read in place, as the program and the addon read
    // theirs. Only the languages taking part are opened. Without its
    // statistics a language would leave every word alone, which would pass
    // for a text with nothing to fix.
    bool opened = true;
    const auto open = [&](Layout layout, const char* language) {
        if (!cli::layoutsInclude(options, language)) return layout;
        const std::string list = std::string(language) + ".txt.gz";
        if (!openEmbeddedStatistics(layout, list)) {
            std::fprintf(stderr, "klavorant-cli: the statistics of %s cannot be read on this machine\n", list.c_str());
            opened = false;
        }
        openEmbeddedSpellingSet(layout, language);
        return layout;
    };
    const Layout en = open(MakeEN(), "en");
    const Layout ru = open(MakeRU(), "ru");
    const Layout uk = open(MakeUK(), "uk");
    if (!opened) return 1;
    const cli::TextLayouts layouts = cli::textLayouts(options, en, ru, uk);

    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    input = sanitizeUtf8(input);
    std::string output = options.command == cli::Command::fix
                             ? cli::fixText(input, layouts, options, exceptions)
                             : convertText(en, *layouts.installed.preferred, exceptions, input);
    std::fwrite(output.data(), 1, output.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
