/*
 * Checks the command-line parser against one table of argument lists. Each row gives the
 * arguments, the command expected and either the options they should produce or a piece of the
 * error message. A single test walks the table, and it compares the options only for rows that
 * expect no error and are not for help. The joined arguments are printed with a failure, since the
 * rows have no names.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace klv::cli {
namespace {

// The default member values double as the expected defaults of the parser: the row with "fix"
// alone checks that the active layout is "en", the second "ru", both corrections on, and no
// exceptions file or layouts set.
struct ParseCase {
    std::vector<std::string_view> args;
    Command command;
    const char* errorMentions;  // nullptr: no error
    const char* active = "en";
    const char* second = "ru";
    bool autoEnabled = true;
    bool spellEnabled = true;
    // A null pointer means the option was not given, while "" means it was given with an empty
    // value, as in "--exceptions=".
    const char* exceptionsFile = nullptr;
    std::vector<std::string> layouts = {};
};

// Help wins even over an unknown option before it. A bad option after a valid command still
// reports that command, but an option in the command's place gives none. Values are
// case-sensitive, so "EN" is refused. A layouts list needs at least two different known names and
// no trailing comma, and it must hold the active layout: "ru,uk" alone fails on "--active" because
// the default "en" is not in it. The convert command refuses "--active", "--no-auto" and
// "--layouts".
const ParseCase parseCases[] = {
    {{"fix"}, Command::fix, nullptr},
    {{"convert"}, Command::convert, nullptr},
    {{"--help"}, Command::help, nullptr},
    {{"fix", "--bogus", "--help"}, Command::help, nullptr},
    {{"-h"}, Command::help, nullptr},
    {{"fix", "--active", "ru", "--second", "uk", "--no-auto", "--no-spell", "--exceptions", "words.txt"},
     Command::fix,
     nullptr,
     "ru",
     "uk",
     false,
     false,
     "words.txt"},
    {{"fix", "--active=uk", "--second=uk", "--exceptions="}, Command::fix, nullptr, "uk", "uk", true, true, ""},
    {{"convert", "--second", "uk", "--exceptions", "x"}, Command::convert, nullptr, "en", "uk", true, true, "x"},
    {{}, Command::none, "command"},
    {{"repair"}, Command::none, "repair"},
    {{"--active", "ru"}, Command::none, "--active"},
    {{"fix", "--active", "de"}, Command::fix, "--active"},
    {{"fix", "--active=EN"}, Command::fix, "--active"},
    {{"fix", "--second", "en"}, Command::fix, "--second"},
    {{"fix", "--second"}, Command::fix, "--second"},
    {{"fix", "--exceptions"}, Command::fix, "--exceptions"},
    {{"fix", "--no-autocorrect"}, Command::fix, "--no-autocorrect"},
    {{"fix", "extra"}, Command::fix, "extra"},
    {{"convert", "--no-auto"}, Command::convert, "--no-auto"},
    {{"convert", "--active", "ru"}, Command::convert, "--active"},
    {{"fix", "--layouts", "en,ru,uk", "--active", "uk"},
     Command::fix,
     nullptr,
     "uk",
     "ru",
     true,
     true,
     nullptr,
     {"en", "ru", "uk"}},
    {{"fix", "--layouts=ru,uk", "--active=ru"}, Command::fix, nullptr, "ru", "ru", true, true, nullptr, {"ru", "uk"}},
    {{"fix", "--layouts", "en"}, Command::fix, "--layouts"},
    {{"fix", "--layouts", "en,en"}, Command::fix, "--layouts"},
    {{"fix", "--layouts", "en,de"}, Command::fix, "--layouts"},
    {{"fix", "--layouts", "en,ru,"}, Command::fix, "--layouts"},
    {{"fix", "--layouts", "ru,uk"}, Command::fix, "--active"},
    {{"convert", "--layouts", "en,ru,uk"}, Command::convert, "--layouts"},
};

TEST(ParseArguments, ReadsTheCommandAndItsOptionsOrNamesTheBadArgument) {
    for (const ParseCase& c : parseCases) {
        std::string joined;
        for (auto a : c.args) joined += std::string(a) + " ";
        ParseResult r = parseArguments(c.args);
        EXPECT_EQ(r.options.command, c.command) << joined;
        // For a bad argument only the command and the message count: the message must name the
        // culprit and stay on one line. The options are not looked at.
        if (c.errorMentions) {
            EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << joined << " " << r.error;
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
            continue;
        }
        EXPECT_EQ(r.error, "") << joined;
        // For help the parse must succeed, but the values of the options are left open.
        if (c.command == Command::help) continue;
        EXPECT_EQ(r.options.active, c.active) << joined;
        EXPECT_EQ(r.options.second, c.second) << joined;
        EXPECT_EQ(r.options.autoEnabled, c.autoEnabled) << joined;
        EXPECT_EQ(r.options.spellEnabled, c.spellEnabled) << joined;
        EXPECT_EQ(r.options.layouts, c.layouts) << joined;
        // Presence is compared apart from the value, as an empty file name and no file name are
        // different answers.
        EXPECT_EQ(r.options.exceptionsFile.has_value(), c.exceptionsFile != nullptr) << joined;
        if (c.exceptionsFile) {
            EXPECT_EQ(*r.options.exceptionsFile, c.exceptionsFile) << joined;
        }
    }
}

}  // namespace
}  // namespace klv::cli
