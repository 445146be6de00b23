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

}  // namespace

TrayLook trayLook(const Settings& settings) {
    const bool on = settings.autoEnabled;
    return {on ? colourIconId : greyIconId, T(settings.uiLang, on ? "tray_on" : "tray_off")};
}

std::vector<TrayMenuItem> trayMenu(const Settings& settings) {
    const std::string_view lang = settings.uiLang;
    return {
        {static_cast<unsigned>(idAuto), withHotkey(T(lang, "menu_auto"), "Ctrl+Alt+A"), settings.autoEnabled, false},
        {static_cast<unsigned>(idSpell), T(lang, "menu_spell"), settings.spellEnabled, false},
        {static_cast<unsigned>(idStart), T(lang, "menu_start"), autostartOn(), false},
        {0, {}, false, false},
        {idTraySecondRu, T(lang, "menu_second_ru"), settings.layoutLang != "uk", false, true},
        {idTraySecondUk, T(lang, "menu_second_uk"), settings.layoutLang == "uk", false, true},
        {0, {}, false, false},
        {idTrayWindow, T(lang, "menu_window"), false, true},
        {0, {}, false, false},
        {idTrayQuit, withHotkey(T(lang, "menu_quit"), "Ctrl+Alt+Q"), false, false},
    };
}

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
            return {TrayAction::chooseSecondLanguage, 0, menuId == idTraySecondUk ? "uk" : "ru"};
        default:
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
    units.resize(limit);
    // A lone high surrogate at the end would show as a box.
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    return units;
}

}  // namespace klv
