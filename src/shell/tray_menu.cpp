/*
 * Turns the settings into what the notification-area icon shows, and turns a chosen menu id or an
 * icon notification back into a command. The caller builds the popup from trayMenu's list, hands
 * the picked id to trayCommand and carries out the action that comes back. The two meet only
 * through the ids, so a new command needs both an item here and a case there. Rule items and their
 * modes come from one table, ruleItems, which both directions read. Nothing is remembered between
 * calls: the menu is made anew from the settings, the autostart entry and the program passed in.
 */
#include "shell/tray_menu.h"

#include "lang/unicode.h"
#include "persistence/autostart.h"
#include "persistence/settings.h"
#include "shell/ui_texts.h"
#include "shell/window_layout.h"

namespace klv {

namespace {

// Window messages the shell sends about the icon.
constexpr std::uint32_t wmContextMenu = 0x007B, wmLButtonUp = 0x0202, wmRButtonUp = 0x0205;
constexpr std::uint32_t ninSelect = 0x0400, ninKeySelect = 0x0401;

// The hotkeys read the same in every language, as in the help texts.
std::string withHotkey(std::string text, std::string_view hotkey) {
    return text + "\t" + std::string(hotkey);
}

// ---- the rules per program ----

constexpr std::pair<unsigned, ProgramMode> ruleItems[] = {
    {idTrayRuleAll, ProgramMode::all},
    {idTrayRuleNospell, ProgramMode::nospell},
    {idTrayRuleManual, ProgramMode::manual},
    {idTrayRuleOff, ProgramMode::off},
};

// Mode all leaves the switch instead of returning inside it, so the last line serves it and any
// value outside the cases as well: there is no path without a key.
std::string_view ruleTextKey(ProgramMode mode) {
    switch (mode) {
        case ProgramMode::nospell:
            return "menu_rule_nospell";
        case ProgramMode::manual:
            return "menu_rule_manual";
        case ProgramMode::off:
            return "menu_rule_off";
        case ProgramMode::all:
            break;
    }
    return "menu_rule_all";
}

// The four ways of the program in front, the one in force checked (no rule
// is "fix everything"), then the item that opens the file; and a separator.
void appendRuleItems(std::vector<TrayMenuItem>& menu, std::string_view lang,
                     const std::optional<MenuProgram>& program) {
    if (program) {
        const ProgramMode now = program->rule.value_or(ProgramMode::all);
        for (const auto& [id, mode] : ruleItems) {
            // The program's file name replaces the %s of the text: in English, mode all for
            // notepad.exe reads "Fix everything in notepad.exe". The table lists each mode once,
            // so at most one item is checked.
            TrayMenuItem item{id, fillLangLabel(T(lang, ruleTextKey(mode)), program->name), mode == now, false};
            item.radio = true;
            menu.push_back(std::move(item));
        }
        if (program->rulesUnreadable) {
            TrayMenuItem note{idTrayRulesUnread, T(lang, "menu_rules_unread"), false, false};
            note.grayed = true;
            menu.push_back(std::move(note));
        }
    }
    menu.push_back({idTrayRulesFile, T(lang, "menu_rules_file"), false, false});
    menu.push_back({0, {}, false, false});
}

// ---- end of the rules per program ----

}  // namespace

// The icon follows autoEnabled alone, while the pause takes over the tooltip whichever way the
// switch stands: on and paused gives the coloured icon with the tray_fullscreen text.
TrayLook trayLook(const Settings& settings, bool pausedForFullScreen) {
    const bool on = settings.autoEnabled;
    return {on ? colourIconId : greyIconId, T(settings.uiLang, pausedForFullScreen ? "tray_fullscreen"
                                                               : on                ? "tray_on"
                                                                                   : "tray_off")};
}

std::vector<TrayMenuItem> trayMenu(const Settings& settings, const std::optional<MenuProgram>& program,
                                   bool russianAndUkrainian) {
    const std::string_view lang = settings.uiLang;
    std::vector<TrayMenuItem> menu{
        {static_cast<unsigned>(idAuto), withHotkey(T(lang, "menu_auto"), "Ctrl+Alt+A"), settings.autoEnabled, false},
        {static_cast<unsigned>(idSpell), T(lang, "menu_spell"), settings.spellEnabled, false},
        {static_cast<unsigned>(idStart), T(lang, "menu_start"), autostartOn(), false},
        {idTrayFullScreen, T(lang, "menu_fullscreen"), settings.fullScreenPause, false},
        {0, {}, false, false},
    };
    appendRuleItems(menu, lang, program);
    // The order of the vector is the order on screen, so this must follow appendRuleItems. Any
    // layoutLang other than "uk" counts as Russian, which keeps exactly one of the two radio items
    // checked.
    menu.insert(menu.end(), {
                                {idTraySecondRu, T(lang, russianAndUkrainian ? "menu_both_ru" : "menu_second_ru"),
                                 settings.layoutLang != "uk", false, true},
                                {idTraySecondUk, T(lang, russianAndUkrainian ? "menu_both_uk" : "menu_second_uk"),
                                 settings.layoutLang == "uk", false, true},
                                {0, {}, false, false},
                                {idTrayWindow, T(lang, "menu_window"), false, true},
                                {idTrayLearned, T(lang, "menu_learned"), false, false},
                                {0, {}, false, false},
                                {idTrayQuit, withHotkey(T(lang, "menu_quit"), "Ctrl+Alt+Q"), false, false},
                            });
    return menu;
}

// Id 0, which TrackPopupMenu returns when the menu is closed without a choice, matches no case and
// no rule item, so it ends as the empty command with action none. The unreadable-rules note would
// end the same way.
TrayCommand trayCommand(unsigned menuId) {
    switch (menuId) {
        case idAuto:
        case idSpell:
        case idStart:
            return {TrayAction::pressButton, static_cast<int>(menuId)};
        case idTrayWindow:
            return {TrayAction::showWindow, 0};
        case idTrayQuit:
            return {TrayAction::quit, 0};
        case idTraySecondRu:
        case idTraySecondUk:
            return {TrayAction::chooseSecondLanguage, 0, ProgramMode::all, menuId == idTraySecondUk ? "uk" : "ru"};
        case idTrayRulesFile:
            return {TrayAction::openRules, 0};
        case idTrayLearned:
            return {TrayAction::showLearnedWords, 0};
        case idTrayFullScreen:
            return {TrayAction::toggleFullScreenPause, 0};
        default:
            for (const auto& [id, mode] : ruleItems)
                if (id == menuId) return {TrayAction::setRule, 0, mode};
            return {};
    }
}

TrayEvent trayEventFor(std::uint32_t notification) {
    switch (notification) {
        case wmLButtonUp:
        case ninSelect:
        case ninKeySelect:
            return TrayEvent::showWindow;
        case wmRButtonUp:
        case wmContextMenu:
            return TrayEvent::openMenu;
        default:
            return TrayEvent::none;
    }
}

std::u16string cutUtf16(std::string_view text, std::size_t limit) {
    std::u16string units = toUtf16(text);
    if (units.size() <= limit) return units;
    // With limit 3, two letters and an emoji make 4 units; the cut keeps the letters and the
    // emoji's first half, which is then dropped, so 2 units come back. Limit 0 leaves nothing,
    // hence the empty test before back().
    units.resize(limit);
    // A lone high surrogate at the end would show as a box.
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    return units;
}

}  // namespace klv
