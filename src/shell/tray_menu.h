// What the notification-area icon shows and what its menu does, apart from
// the shell calls that put it on screen (tray_icon.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/program_rules.h"
#include "persistence/settings.h"

namespace klv {

// Icon resources: the program's icon, and its grey twin for "switching off".
inline constexpr int colourIconId = 1, greyIconId = 2;
// Menu commands beside the three switches, which carry their buttons' ids.
inline constexpr unsigned idTrayWindow = 110, idTrayQuit = 111;
// The rule items for the program in front, fix everything to not at all in
// the order of ProgramMode, and the one that opens the rules file.
inline constexpr unsigned idTrayRuleAll = 120, idTrayRuleNospell = 121, idTrayRuleManual = 122, idTrayRuleOff = 123,
                          idTrayRulesFile = 124;
// A greyed line under the rule items when the rules file cannot be read.
inline constexpr unsigned idTrayRulesUnread = 125;
// The pair of radio items that choose the second language.
inline constexpr unsigned idTraySecondRu = 130, idTraySecondUk = 131;
// The learned-words dialog.
inline constexpr unsigned idTrayLearned = 140;
// The switch that removes the hooks while a full-screen program is in front.
inline constexpr unsigned idTrayFullScreen = 150;
// Room for a tooltip: NOTIFYICONDATAW's szTip holds 128 units with the NUL.
inline constexpr std::size_t tooltipLimit = 127;

struct TrayLook {
    int iconId = colourIconId;
    std::string tooltip;
};
// The icon and tooltip for the current state of automatic switching, in the
// interface language; the tooltip says so while the hooks are removed for a
// full-screen program.
TrayLook trayLook(const Settings& settings, bool pausedForFullScreen = false);

struct TrayMenuItem {
    unsigned id = 0;  // 0: a separator
    std::string text;
    bool checked = false;
    bool isDefault = false;  // shown in bold: what a left click on the icon does
    bool radio = false;      // one of a group: checked shows as a dot, not a tick
    bool grayed = false;     // a note, not a command
};

// The program the rule items are about: the last one in front, by its file
// name, and the rule it has now.
struct MenuProgram {
    std::string name;
    std::optional<ProgramMode> rule;
    // The rules file is there but cannot be read: a rule chosen now is not
    // written, and the menu says so.
    bool rulesUnreadable = false;
};

// The right-click menu as it must look now (reads the settings and the
// autostart entry). Without a program, only the rules file's item.
std::vector<TrayMenuItem> trayMenu(const Settings& settings, const std::optional<MenuProgram>& program = std::nullopt,
                                   bool russianAndUkrainian = false);

enum class TrayAction {
    none,
    pressButton,
    showWindow,
    quit,
    chooseSecondLanguage,
    setRule,
    openRules,
    showLearnedWords,
    toggleFullScreenPause
};
struct TrayCommand {
    TrayAction action = TrayAction::none;
    int buttonId = 0;                     // for pressButton: the button whose press the command is
    ProgramMode mode = ProgramMode::all;  // for setRule
    std::string_view layoutLang = {};     // for chooseSecondLanguage: "ru" or "uk"
};
TrayCommand trayCommand(unsigned menuId);

enum class TrayEvent { none, showWindow, openMenu };
// What a notification from the icon (the mouse or keyboard message the shell
// passes in the callback's lParam) asks for.
TrayEvent trayEventFor(std::uint32_t notification);

// UTF-16 text cut to at most limit units, never inside a surrogate pair.
std::u16string cutUtf16(std::string_view text, std::size_t limit);

}  // namespace klv
