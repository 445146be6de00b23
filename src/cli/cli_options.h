// Command line of klavorant-cli.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"
#include "persistence/program_rules.h"

namespace klv::cli {

enum class Command { none, help, fix, convert };

struct Options {
    Command command = Command::none;
    std::string active = "en";
    std::string second = "ru";
    // The languages whose layouts are installed; empty for English and the
    // second language, where a Cyrillic --active is read as the second one.
    std::vector<std::string> layouts;
    bool autoEnabled = true;
    bool spellEnabled = true;
    std::optional<std::string> exceptionsFile;  // none: no exceptions
    std::optional<std::string> program;         // fix as in this program's windows
    std::optional<std::string> rulesFile;       // none: the default rules
};

struct ParseResult {
    Options options;
    std::string error;  // one line naming the bad argument; empty on success
};

ParseResult parseArguments(const std::vector<std::string_view>& args);
std::string usage();

// Whether the layout of a language ("en", "ru", "uk") is installed: named by
// --layouts, or by default English and the second language.
bool layoutsInclude(const Options& options, std::string_view language);

// What the rules say for options.program, applied to the switches: "manual"
// and "off" fix nothing, "nospell" no misspelling. Without a program, nothing
// changes.
void applyProgramRule(Options& options, const ProgramRules& rules);

}  // namespace klv::cli
