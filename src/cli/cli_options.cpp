/*
 * Turns the command line into Options, or into one error line, and answers questions about the
 * result. parseArguments looks for help, reads the command from the first argument, walks the
 * options after it and last checks those that depend on one another. Its helpers report failure
 * through a bool, and the parser then returns at once with r.error set. layoutsInclude and
 * applyProgramRule work on the options so filled; applyProgramRule expects rules already parsed by
 * the caller.
 */
#include "cli/cli_options.h"

#include "lang/line_reading.h"
#include "lang/unicode.h"

namespace klv::cli {
namespace {

// Expects args[i] to have passed startsWithOption for the same name. "--second=uk" leaves i alone;
// "--second uk" moves i onto the value, so that the caller's loop steps past it. In the second
// form the next argument is taken whatever it looks like, even another option.
bool takeValue(const std::vector<std::string_view>& args, std::size_t& i, std::string_view name, std::string& value,
               std::string& error) {
    std::string_view arg = args[i];
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "missing value for " + std::string(name);
        return false;
    }
    value = std::string(args[++i]);
    return true;
}

bool isLanguage(std::string_view value) {
    return value == "en" || value == "ru" || value == "uk";
}

// en,ru,uk: two or more languages, each once.
bool parseLayouts(std::string_view value, std::vector<std::string>& layouts) {
    // "en,ru" gives en, loses its first three characters, then gives ru and stops for want of a
    // comma. A trailing comma leaves an empty name, which isLanguage refuses. After a false return
    // layouts may hold the names read so far.
    layouts.clear();
    for (;;) {
        const std::size_t comma = value.find(',');
        const std::string_view name = value.substr(0, comma);
        if (!isLanguage(name)) return false;
        for (const std::string& seen : layouts)
            if (seen == name) return false;
        layouts.emplace_back(name);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return layouts.size() >= 2;
}

// The '=' check keeps a longer word that merely begins with the name, such as "--secondary", from
// passing as the option.
bool startsWithOption(std::string_view arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=');
}

}  // namespace

std::string usage() {
    return "Usage:\n"
           "  klavorant-cli fix [--active en|ru|uk] [--second ru|uk] [--layouts LANGS] [--no-auto] [--no-spell]\n"
           "                    [--exceptions FILE] [--program NAME [--rules FILE]]\n"
           "      Reads UTF-8 text on standard input and writes it with every word repaired as\n"
           "      Klavorant 2 repairs it at a Space: typed in the wrong layout, or misspelt.\n"
           "      --active      language of the layout in the foreground (default en)\n"
           "      --second      second language besides English (default ru); with --layouts,\n"
           "                    the one preferred where the text cannot tell Russian from Ukrainian\n"
           "      --layouts     the installed layouts, such as en,ru,uk: each read as itself, and\n"
           "                    a word goes to whichever reads it best (default: en and --second,\n"
           "                    a Russian or Ukrainian --active read as --second)\n"
           "      --no-auto     no layout switching\n"
           "      --no-spell    no typo correction\n"
           "      --exceptions  file of words never touched, one a line\n"
           "      --program     fix as in the windows of this program (a file name such as\n"
           "                    Code.exe, or <console>), by its rule\n"
           "      --rules       the rules file to take that rule from (default: the rules a\n"
           "                    new programmy.txt holds)\n"
           "  klavorant-cli convert [--second ru|uk] [--exceptions FILE]\n"
           "      Converts the whole of standard input between the layouts, as a double\n"
           "      Shift converts selected text.\n"
           "  klavorant-cli --help\n";
}

ParseResult parseArguments(const std::vector<std::string_view>& args) {
    ParseResult r;
    Options& o = r.options;
    // Help wins over whatever else is on the line, even a wrong command or a missing value, so it
    // is looked for before anything is judged.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.command = Command::help;
            return r;
        }
    }
    if (args.empty()) {
        r.error = "missing command (fix or convert)";
        return r;
    }
    if (args[0] == "fix") {
        o.command = Command::fix;
    } else if (args[0] == "convert") {
        o.command = Command::convert;
    } else {
        r.error = "unknown command: " + std::string(args[0]);
        return r;
    }
    // The options that steer fixing are tested together with the command, so after convert they
    // fall through to the unknown-argument error; --second and --exceptions serve both commands. A
    // repeated option overwrites the earlier value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string value;
        if (o.command == Command::fix && startsWithOption(arg, "--active")) {
            if (!takeValue(args, i, "--active", value, r.error)) return r;
            if (!isLanguage(value)) {
                r.error = "bad value for --active: " + value;
                return r;
            }
            o.active = value;
        } else if (startsWithOption(arg, "--second")) {
            if (!takeValue(args, i, "--second", value, r.error)) return r;
            if (value != "ru" && value != "uk") {
                r.error = "bad value for --second: " + value;
                return r;
            }
            o.second = value;
        } else if (o.command == Command::fix && startsWithOption(arg, "--layouts")) {
            if (!takeValue(args, i, "--layouts", value, r.error)) return r;
            if (!parseLayouts(value, o.layouts)) {
                r.error = "bad value for --layouts: " + value + " (two or more of en, ru, uk, each once)";
                return r;
            }
        } else if (startsWithOption(arg, "--exceptions")) {
            if (!takeValue(args, i, "--exceptions", value, r.error)) return r;
            o.exceptionsFile = value;
        } else if (o.command == Command::fix && startsWithOption(arg, "--program")) {
            if (!takeValue(args, i, "--program", value, r.error)) return r;
            o.program = value;
        } else if (o.command == Command::fix && startsWithOption(arg, "--rules")) {
            if (!takeValue(args, i, "--rules", value, r.error)) return r;
            o.rulesFile = value;
        } else if (o.command == Command::fix && arg == "--no-auto") {
            o.autoEnabled = false;
        } else if (o.command == Command::fix && arg == "--no-spell") {
            o.spellEnabled = false;
        } else {
            r.error = "unknown argument: " + std::string(arg);
            return r;
        }
    }
    // These checks wait for the end of the loop because the options may come in any order.
    if (o.rulesFile && !o.program) r.error = "--rules needs --program";
    // Without --layouts there is nothing to contradict: a Cyrillic --active is then read as the
    // second language.
    if (!o.layouts.empty() && !layoutsInclude(o, o.active))
        r.error = "--layouts has no layout for --active " + o.active;
    return r;
}

bool layoutsInclude(const Options& options, std::string_view language) {
    if (options.layouts.empty()) return language == "en" || language == options.second;
    for (const std::string& name : options.layouts)
        if (name == language) return true;
    return false;
}

void applyProgramRule(Options& options, const ProgramRules& rules) {
    if (!options.program) return;
    ProgramIdentity program;
    if (*options.program == consoleRuleName)
        program.console = true;
    else
        program.exeName = *options.program;
    // The result may be empty and goes on as it is; fixesAtWordEnd and fixesSpelling decide what
    // that means.
    const std::optional<ProgramMode> rule = ruleFor(rules, program);
    // The rule can switch a repair off but not on: --no-spell holds even where the rule allows
    // spelling fixes.
    options.autoEnabled = options.autoEnabled && fixesAtWordEnd(rule);
    options.spellEnabled = options.spellEnabled && fixesSpelling(rule);
}

}  // namespace klv::cli
