// Rules per program: what the program does in the windows of a given
// executable, kept in programmy.txt beside it. One rule a line, "MODE NAME",
// the mode first so that names may hold spaces; and "keephooks NAME", a flag
// of its own beside the mode: the hooks stay while that program runs full
// screen. The text is read and written
// here; the file itself in program_rules_file.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

enum class ProgramMode {
    all,      // everything is fixed, as with no rule
    nospell,  // wrong-layout words are fixed, misspellings are not
    manual,   // nothing is fixed at a word boundary; the double Shift works
    off,      // nothing at all: every key passes untouched and unrecorded
};

inline constexpr std::string_view rulesFileName = "programmy.txt";
// Far beyond any list of programs a person keeps: a larger file is not read.
inline constexpr std::size_t rulesFileLimit = std::size_t(1) << 20;
// The name that stands for every console window, whatever runs in it.
inline constexpr std::string_view consoleRuleName = "<console>";

// One line of the file as read, and the rule it holds when it holds one.
// Lines that hold none (comments, blanks, unknown modes, unreadable text) are
// kept so that writing the file gives them back unchanged.
struct RulesLine {
    std::string text;
    std::optional<ProgramMode> mode;
    std::string name;  // lower-cased, for matching
    // A "keephooks NAME" line: it holds no mode, so the choice of the mode
    // never sees it.
    bool keepHooks = false;
};

struct ProgramRules {
    std::vector<RulesLine> lines;
};

// What a window is, as far as rules go: its executable's file name (empty
// when it cannot be read) and whether it is a console window.
struct ProgramIdentity {
    std::string exeName;
    bool console = false;
};

std::string_view modeName(ProgramMode mode);
std::optional<ProgramMode> modeNamed(std::string_view name);

// Any line end; a UTF-8 byte order mark at the start is not part of the first line.
ProgramRules parseProgramRules(std::string_view content);
// The lines joined with CR LF, a CR LF after the last one as well.
std::string programRulesText(const ProgramRules& rules);
// The rule of the last line that matches; none when no line does.
std::optional<ProgramMode> ruleFor(const ProgramRules& rules, const ProgramIdentity& program);
// Whether any "keephooks" line names the program: the hooks are then kept
// while it runs full screen.
bool keepsHooks(const ProgramRules& rules, const ProgramIdentity& program);
// What a word's end may fix where a rule applies (no rule: everything).
// "manual" fixes nothing there, leaving the word to the double Shift, and
// "off" nothing at all; "nospell" fixes the layout and never the spelling.
inline bool fixesAtWordEnd(std::optional<ProgramMode> rule) {
    return rule != ProgramMode::manual && rule != ProgramMode::off;
}
inline bool fixesSpelling(std::optional<ProgramMode> rule) {
    return fixesAtWordEnd(rule) && rule != ProgramMode::nospell;
}
// Makes mode the rule for exeName: the line that decides for it now is
// rewritten when it names exeName itself, otherwise a line is added at the
// end, where it wins. No other line changes or moves.
void setProgramRule(ProgramRules& rules, const ProgramIdentity& program, ProgramMode mode);
// What a file holds when the program writes it for the first time.
std::string defaultRulesText();

// The file name at the end of a Windows path.
std::string fileNameOf(std::string_view path);
// The window classes of console windows: the system's, the terminal
// emulators' and Wine's.
bool isConsoleClass(std::u16string_view className);

}  // namespace klv
