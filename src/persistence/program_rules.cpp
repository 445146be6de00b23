/*
 * Turns the per-program rules text into lines, answers which rule applies to a program, and
 * changes a rule without disturbing the rest of the text. Each parsed line holds its raw text
 * beside the mode and name read from it: lookups use the parsed fields, writing back uses the
 * text. Lines that make no rule are therefore kept as well. Parsing and changing a rule share the
 * same notion of blanks and comments, so a rewritten line reads back as the rule it was given.
 */
#include "persistence/program_rules.h"

#include <array>

#include "lang/unicode.h"

namespace klv {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view keepHooksWord = "keephooks";

// Read in both directions, by modeName and modeNamed. The keephooks word is not in here, so a
// keephooks line gets no mode.
constexpr std::array<std::pair<ProgramMode, std::string_view>, 4> modeNames{{
    {ProgramMode::all, "all"},
    {ProgramMode::nospell, "nospell"},
    {ProgramMode::manual, "manual"},
    {ProgramMode::off, "off"},
}};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A "#" at the start of a line or after a blank begins a comment: an
// executable's name may hold a "#" of its own, never after a blank.
std::string_view withoutComment(std::string_view line) {
    // "off a#b.exe # note" gives "off a#b.exe " with the blank before the comment kept;
    // setProgramRule relies on the result being a prefix to find where the comment starts.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

// The first word is the mode and all that follows is the name, so names may hold blanks: "NoSpell
// Code - Insiders.exe # x" gives nospell and "code - insiders.exe". A line with an unknown word or
// no name comes back with its text alone and matches nothing.
RulesLine readLine(std::string_view text) {
    RulesLine line{std::string(text), std::nullopt, {}};
    // Text that is not UTF-8 cannot name a program: kept, never matched.
    if (sanitizeUtf8(text) != text) return line;
    std::string_view rest = withoutComment(text);
    std::size_t start = 0;
    while (start < rest.size() && isBlank(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    const std::string word = lowerCase(rest.substr(start, end - start));
    const std::optional<ProgramMode> mode = modeNamed(word);
    std::string name = trimWhiteSpace(rest.substr(end));
    if (name.empty()) return line;
    if (word == keepHooksWord) {
        line.keepHooks = true;
        line.name = lowerCase(name);
        return line;
    }
    if (!mode) return line;
    line.mode = mode;
    line.name = lowerCase(name);
    return line;
}

// Names are stored lower-cased, so the caller passes the executable's name lower-cased too. A
// program whose executable name is empty can still match a console line, but no other.
bool namesProgram(const RulesLine& line, const ProgramIdentity& program, const std::string& lowerExe) {
    if (line.name == consoleRuleName) return program.console;
    return !lowerExe.empty() && line.name == lowerExe;
}

// A keephooks line carries no mode, so it never decides one.
bool matches(const RulesLine& line, const ProgramIdentity& program, const std::string& lowerExe) {
    return line.mode && namesProgram(line, program, lowerExe);
}

constexpr std::string_view defaultText =
    "# Klavorant 2: rules per program. One rule a line: MODE NAME.\r\n"
    "# NAME is a program's file name (any case), or <console> for every console window.\r\n"
    "# MODE is one of:\r\n"
    "#   all      fix everything, as where no rule applies\r\n"
    "#   nospell  fix words typed in the wrong layout, leave misspellings\r\n"
    "#   manual   fix nothing by itself; a double Shift still fixes the word\r\n"
    "#   off      do nothing at all there\r\n"
    "# Where several lines name the same program, the last one counts.\r\n"
    "# While a full-screen program (a game, a video, a presentation) is in front, the\r\n"
    "# keyboard and mouse hooks are removed. A line \"keephooks NAME\" keeps them for\r\n"
    "# that program, whatever its MODE; it is a line of its own beside the MODE line.\r\n"
    "# Lines starting with # are comments. The menu of the notification-area icon\r\n"
    "# changes the rule of the program in front; this file can be edited by hand too.\r\n"
    "\r\n"
    "# Terminals and code editors: words there are often no words of any language.\r\n"
    "nospell <console>\r\n"
    "nospell WindowsTerminal.exe\r\n"
    "nospell cmd.exe\r\n"
    "nospell powershell.exe\r\n"
    "nospell powershell_ise.exe\r\n"
    "nospell pwsh.exe\r\n"
    "nospell mintty.exe\r\n"
    "nospell putty.exe\r\n"
    "nospell kitty.exe\r\n"
    "nospell alacritty.exe\r\n"
    "nospell wezterm-gui.exe\r\n"
    "nospell ConEmu.exe\r\n"
    "nospell ConEmu64.exe\r\n"
    "nospell Tabby.exe\r\n"
    "nospell MobaXterm.exe\r\n"
    "nospell Code.exe\r\n"
    "nospell Code - Insiders.exe\r\n"
    "nospell VSCodium.exe\r\n"
    "nospell Cursor.exe\r\n"
    "nospell devenv.exe\r\n"
    "nospell idea64.exe\r\n"
    "nospell pycharm64.exe\r\n"
    "nospell clion64.exe\r\n"
    "nospell rider64.exe\r\n"
    "nospell webstorm64.exe\r\n"
    "nospell goland64.exe\r\n"
    "nospell phpstorm64.exe\r\n"
    "nospell rubymine64.exe\r\n"
    "nospell rustrover64.exe\r\n"
    "nospell datagrip64.exe\r\n"
    "nospell studio64.exe\r\n"
    "nospell sublime_text.exe\r\n"
    "nospell notepad++.exe\r\n"
    "nospell gvim.exe\r\n"
    "nospell nvim-qt.exe\r\n"
    "nospell neovide.exe\r\n"
    "nospell emacs.exe\r\n"
    "nospell Zed.exe\r\n"
    "\r\n"
    "# Remote desktops and virtual machines: the keys go to another computer.\r\n"
    "off mstsc.exe\r\n"
    "off msrdc.exe\r\n"
    "off vmconnect.exe\r\n"
    "off VirtualBoxVM.exe\r\n"
    "off vmware.exe\r\n"
    "off vmplayer.exe\r\n"
    "\r\n"
    "# Password managers.\r\n"
    "off KeePass.exe\r\n"
    "off KeePassXC.exe\r\n"
    "off Bitwarden.exe\r\n"
    "off 1Password.exe\r\n";

}  // namespace

std::string_view modeName(ProgramMode mode) {
    for (const auto& [m, name] : modeNames)
        if (m == mode) return name;
    // Reached only by a value outside the table.
    return "all";
}

// The comparison is exact; readLine lower-cases the word first, which is what makes modes
// case-insensitive in the file.
std::optional<ProgramMode> modeNamed(std::string_view name) {
    for (const auto& [m, known] : modeNames)
        if (known == name) return m;
    return std::nullopt;
}

ProgramRules parseProgramRules(std::string_view content) {
    ProgramRules rules;
    std::string bom;
    // The mark has to come off before the first line is read, or it would be taken as part of that
    // line's first word.
    if (content.substr(0, 3) == byteOrderMark) {
        bom = content.substr(0, 3);
        content.remove_prefix(3);
    }
    while (!content.empty()) {
        const std::size_t lf = content.find('\n');
        // Without a line feed lf is npos, and substr then takes all that is left. "a\r\nb" gives
        // two lines, and so does "a\r\nb\r\n": a final line break adds no empty line.
        std::string_view text = content.substr(0, lf);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        rules.lines.push_back(readLine(text));
        if (lf == std::string_view::npos) break;
        content.remove_prefix(lf + 1);
    }
    // The mark goes back where it was when the file is written.
    if (!bom.empty()) {
        // A file holding nothing but the mark has no lines, so an empty one is added to carry it.
        if (rules.lines.empty()) rules.lines.push_back({});
        rules.lines.front().text = bom + rules.lines.front().text;
    }
    return rules;
}

// Each line ends in CR LF whatever it ended in when read, and a last line without a break gains
// one.
std::string programRulesText(const ProgramRules& rules) {
    std::string text;
    for (const RulesLine& line : rules.lines) {
        text += line.text;
        text += "\r\n";
    }
    return text;
}

std::optional<ProgramMode> ruleFor(const ProgramRules& rules, const ProgramIdentity& program) {
    const std::string lowerExe = lowerCase(program.exeName);
    // Searching from the end makes the last matching line win, be it a console line or one with
    // the program's own name.
    for (auto line = rules.lines.rbegin(); line != rules.lines.rend(); ++line)
        if (matches(*line, program, lowerExe)) return line->mode;
    return std::nullopt;
}

bool keepsHooks(const ProgramRules& rules, const ProgramIdentity& program) {
    const std::string lowerExe = lowerCase(program.exeName);
    // Order does not matter here: one matching line is enough, and no later line can take it back.
    for (const RulesLine& line : rules.lines)
        if (line.keepHooks && namesProgram(line, program, lowerExe)) return true;
    return false;
}

// Changes the line that decides for the program now, or appends one at the end, where it wins over
// all lines before it.
void setProgramRule(ProgramRules& rules, const ProgramIdentity& program, ProgramMode mode) {
    if (program.exeName.empty()) return;
    const std::string lowerExe = lowerCase(program.exeName);
    for (auto line = rules.lines.rbegin(); line != rules.lines.rend(); ++line) {
        if (!matches(*line, program, lowerExe)) continue;
        // An older line of the program's own above the console line is left alone, since the
        // console line would still win over it.
        if (line->name != lowerExe) break;  // a <console> line decides: a line of its own overrides it
        // The name keeps the spelling the user gave it, a comment after it stays.
        std::string_view text = line->text;
        // Only the text of the first line can begin with the mark. It is set aside so that the
        // scan below starts at the real first character, and put back in front of the new mode.
        const bool bom = text.substr(0, 3) == byteOrderMark;
        if (bom) text.remove_prefix(3);
        const std::string_view rest = withoutComment(text);
        const std::string_view comment = text.substr(rest.size());
        // Steps over leading blanks and the old mode word. The line matched, so both a mode and a
        // name are there.
        std::size_t start = 0;
        while (start < rest.size() && isBlank(rest[start])) ++start;
        while (start < rest.size() && !isBlank(rest[start])) ++start;
        std::string rewritten(bom ? byteOrderMark : std::string_view());
        rewritten += modeName(mode);
        rewritten += ' ';
        // Spacing is evened out: "off   Foo.exe   # x" set to manual becomes "manual Foo.exe # x".
        rewritten += trimWhiteSpace(rest.substr(start));
        if (!comment.empty()) {
            rewritten += ' ';
            rewritten += comment;
        }
        line->text = std::move(rewritten);
        // Text and mode change together, since ruleFor reads the mode while programRulesText
        // writes the text. The name stays as it was.
        line->mode = mode;
        return;
    }
    RulesLine added;
    added.text = modeName(mode);
    added.text += ' ';
    added.text += program.exeName;
    added.mode = mode;
    // The text keeps the executable's own spelling; the name used for matching must be lower case.
    added.name = lowerExe;
    rules.lines.push_back(std::move(added));
}

std::string defaultRulesText() {
    return std::string(defaultText);
}

// Either slash separates, and the last one counts. A path without one is returned whole, and one
// that ends in a slash gives an empty name.
std::string fileNameOf(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Class names are compared whole and with their case, so "putty" is not taken for "PuTTY".
bool isConsoleClass(std::u16string_view className) {
    static constexpr std::array<std::u16string_view, 6> classes{
        u"ConsoleWindowClass", u"CASCADIA_HOSTING_WINDOW_CLASS", u"mintty", u"VirtualConsoleClass", u"PuTTY",
        u"WineConsoleClass"};
    for (std::u16string_view c : classes)
        if (c == className) return true;
    return false;
}

}  // namespace klv
