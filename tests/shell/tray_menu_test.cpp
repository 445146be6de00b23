/*
 * Checks what the tray icon shows, which items its menu holds, what a chosen item or a mouse
 * notification leads to, and how text is cut to a UTF-16 limit. The functions under test return
 * plain values, so no real icon or menu is created. Item ids link the two halves of the menu:
 * trayMenu hands them out with the texts and marks, and trayCommand turns a chosen id back into an
 * action. The autostart mark comes from the registry, replaced here by a fake that the tests fill
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "fake_bridge/fake_registry.h"
#include "lang/unicode.h"
#include "persistence/autostart.h"
#include "persistence/settings.h"
#include "shell/tray_menu.h"
#include "shell/ui_texts.h"
#include "shell/window_layout.h"

namespace klv {
namespace {

// Gives each test English settings and a fake registry whose Run key exists but has no values, so
// autostart begins switched off. The fake registry is shared by the whole program and has to be
// reset before each test. After the test it must report no key still open, so a handle leaked by
// the code under test fails the test that leaked it.
class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override {
        fake::resetRegistry();
        fake::registry().keys[std::u16string(runKeyPath)] = {};
        settings = {};
        settings.exePath = "D:\\Tools\\Klavorant.exe";
        settings.uiLang = "en";
    }
    void TearDown() override { EXPECT_EQ(fake::registry().stillOpen(), 0); }
    static void setRunValue() {
        // The entry is the path SetUp puts in settings.exePath, wrapped in quotes; the two belong
        // together, so change them together.
        fake::registry().keys[std::u16string(runKeyPath)][std::u16string(autostartValueName)] = {
            fake::regSz, fake::regSzBytes(u"\"D:\\Tools\\Klavorant.exe\"")};
    }

    Settings settings;
};

TEST_F(TrayIcon, IsInColourWhileSwitchingIsOnAndGreyWhileOffWithATooltipSayingWhich) {
    struct Case {
        bool autoOn;
        const char* lang;
        int iconId;
        const char* tooltip;
    };
    // The icon depends on the switch alone and the tooltip on both switch and language, so the
    // rows mix the two. The "xx" row expects the same text as the first one.
    const Case cases[] = {
        {true, "en", colourIconId, "Klavorant 2 — auto switching: ON"},
        {false, "en", greyIconId, "Klavorant 2 — auto switching: OFF"},
        {true, "ru", colourIconId, "Klavorant 2 — автопереключение: ВКЛ"},
        {false, "uk", greyIconId, "Klavorant 2 — автоперемикання: ВИМК"},
        {false, "de", greyIconId, "Klavorant 2 — automatisches Umschalten: AUS"},
        {true, "xx", colourIconId, "Klavorant 2 — auto switching: ON"},  // unknown language: English
    };
    for (const Case& c : cases) {
        settings.autoEnabled = c.autoOn;
        settings.uiLang = c.lang;
        const TrayLook look = trayLook(settings);
        EXPECT_EQ(look.iconId, c.iconId) << c.lang << " " << c.autoOn;
        EXPECT_EQ(look.tooltip, c.tooltip) << c.lang << " " << c.autoOn;
    }
}

TEST_F(TrayIcon, TooltipSaysSoWhileAFullScreenProgramHasTheHooksRemoved) {
    struct Case {
        bool autoOn;
        const char* lang;
        int iconId;
        const char* tooltip;
    };
    // The first two rows differ only in the switch: the icon changes and the tooltip does not,
    // because the pause text takes the place of the ON or OFF text.
    const Case cases[] = {
        {true, "en", colourIconId, "Klavorant 2 — paused: full-screen program"},
        {false, "en", greyIconId, "Klavorant 2 — paused: full-screen program"},
        {true, "ru", colourIconId, "Klavorant 2 — пауза: полноэкранная программа"},
        {true, "pl", colourIconId, "Klavorant 2 — wstrzymano: program pełnoekranowy"},
    };
    for (const Case& c : cases) {
        settings.autoEnabled = c.autoOn;
        settings.uiLang = c.lang;
        const TrayLook look = trayLook(settings, true);
        EXPECT_EQ(look.iconId, c.iconId) << c.lang << " " << c.autoOn << ": the icon still shows the switch";
        EXPECT_EQ(look.tooltip, c.tooltip) << c.lang << " " << c.autoOn;
    }
}

TEST_F(TrayIcon, TooltipsFitTheShellsRoomInEveryLanguage) {
    // Walks the program's own language list, so a language added there is checked without a change
    // here.
    for (std::string_view lang : uiLangOrder) {
        settings.uiLang = lang;
        for (bool on : {true, false}) {
            settings.autoEnabled = on;
            // The limit counts UTF-16 units, so the text is converted first. A Cyrillic letter
            // takes two bytes in UTF-8 but one unit, and counting bytes would reject tooltips that
            // fit.
            EXPECT_LE(toUtf16(trayLook(settings).tooltip).size(), tooltipLimit) << lang << " " << on;
        }
        // Checked once per language, outside the inner loop, since the pause text is the same with
        // the switch on or off.
        EXPECT_LE(toUtf16(trayLook(settings, true).tooltip).size(), tooltipLimit) << lang << " paused";
    }
}

TEST_F(TrayIcon, MenuOffersTheSwitchesTheSecondLanguageTheWindowAndQuitWithTheirStates) {
    // The same items in every language: the four switches, checked while on,
    // a separator, the rules file (no program in front yet), a separator, the
    // two second languages as a choice of one, a separator, the window as the
    // default item, the learned words, a separator, quit.
    struct Case {
        const char* lang;
        bool autoOn, spellOn, runValue, fullScreenPause;
        const char* layoutLang;
        std::array<const char*, 10> texts;  // the items that are not separators
    };
    const Case cases[] = {
        {"en",
         true,
         true,
         false,
         true,
         "ru",
         {"Auto switching\tCtrl+Alt+A", "Typo correction", "Start with the computer", "Pause in full-screen programs",
          "Program rules…", "Second language: Russian", "Second language: Ukrainian", "Open the window",
          "Learned words…", "Close the program\tCtrl+Alt+Q"}},
        {"de",
         false,
         false,
         true,
         false,
         "uk",
         {"Automatisches Umschalten\tCtrl+Alt+A", "Fehlerkorrektur", "Mit dem Computer starten",
          "In Vollbildprogrammen pausieren", "Programmregeln…", "Zweite Sprache: Russisch",
          "Zweite Sprache: Ukrainisch", "Fenster öffnen", "Gelernte Wörter…", "Programm schließen\tCtrl+Alt+Q"}},
        {"uk",
         false,
         true,
         false,
         true,
         "uk",
         {"Автоперемикання\tCtrl+Alt+A", "Виправлення помилок", "Запуск разом з комп'ютером",
          "Пауза в повноекранних програмах", "Правила програм…", "Друга мова: російська", "Друга мова: українська",
          "Відкрити вікно", "Вивчені слова…", "Закрити програму\tCtrl+Alt+Q"}},
        {"ru",
         false,
         true,
         false,
         false,
         "ru",
         {"Автопереключение\tCtrl+Alt+A", "Исправление ошибок", "Запуск вместе с компьютером",
          "Пауза в полноэкранных программах", "Правила программ…", "Второй язык: русский", "Второй язык: украинский",
          "Открыть окно", "Запомненные слова…", "Закрыть программу\tCtrl+Alt+Q"}},
    };
    for (const Case& c : cases) {
        // The cases share one test, so the fixture is set up again by hand for each. Without it
        // the autostart value written for the German case would still be there for the Ukrainian
        // one, which expects the item unchecked.
        SetUp();
        settings.uiLang = c.lang;
        settings.autoEnabled = c.autoOn;
        settings.spellEnabled = c.spellOn;
        settings.layoutLang = c.layoutLang;
        settings.fullScreenPause = c.fullScreenPause;
        // Has to be written before trayMenu is called, because the mark is read while the menu is
        // built.
        if (c.runValue) setRunValue();
        const bool uk = settings.layoutLang == "uk";
        // The ids are plain numbers here, so renumbering a menu constant fails this test even
        // where the others, which use the names, still pass. Separators are expected with id 0 and
        // an empty text. Of items 130 and 131 exactly one is checked, as both marks derive from
        // the same flag.
        const struct Item {
            unsigned id;
            const char* text;
            bool checked;
            bool isDefault;
            bool radio;
        } items[] = {
            {101, c.texts[0], c.autoOn, false, false},
            {102, c.texts[1], c.spellOn, false, false},
            {103, c.texts[2], c.runValue, false, false},
            {150, c.texts[3], c.fullScreenPause, false, false},
            {0, "", false, false, false},
            {124, c.texts[4], false, false, false},
            {0, "", false, false, false},
            {130, c.texts[5], !uk, false, true},
            {131, c.texts[6], uk, false, true},
            {0, "", false, false, false},
            {110, c.texts[7], false, true, false},
            {140, c.texts[8], false, false, false},
            {0, "", false, false, false},
            {111, c.texts[9], false, false, false},
        };
        const std::vector<TrayMenuItem> menu = trayMenu(settings);
        // Must stop the test on a mismatch: the loop runs to the menu's size and would read past
        // the end of items if the menu were longer.
        ASSERT_EQ(menu.size(), std::size(items)) << c.lang;
        for (std::size_t i = 0; i < menu.size(); ++i) {
            EXPECT_EQ(menu[i].id, items[i].id) << c.lang << " item " << i;
            EXPECT_EQ(menu[i].text, items[i].text) << c.lang << " item " << i;
            EXPECT_EQ(menu[i].checked, items[i].checked) << c.lang << " item " << i;
            EXPECT_EQ(menu[i].isDefault, items[i].isDefault) << c.lang << " item " << i;
            EXPECT_EQ(menu[i].radio, items[i].radio) << c.lang << " item " << i;
        }
    }
}

TEST_F(TrayIcon, MenuOffersTheRulesOfTheProgramInFrontAsRadioItems) {
    struct Case {
        const char* lang;
        std::optional<ProgramMode> rule;
        std::array<const char*, 4> texts;
        int checked;
    };
    // The last number is the position of the checked item among the four. With no rule stored it
    // is 0, so the menu marks "Fix everything", the same item an explicit first mode would mark;
    // manual is 2 and off is 3.
    const Case cases[] = {
        {"en",
         std::nullopt,
         {"Fix everything in notepad.exe", "Layouts only in notepad.exe", "Only by double Shift in notepad.exe",
          "Nothing at all in notepad.exe"},
         0},
        {"en",
         ProgramMode::manual,
         {"Fix everything in notepad.exe", "Layouts only in notepad.exe", "Only by double Shift in notepad.exe",
          "Nothing at all in notepad.exe"},
         2},
        {"ru",
         ProgramMode::off,
         {"Исправлять всё в notepad.exe", "Только раскладку в notepad.exe", "Только по двойному Shift в notepad.exe",
          "Ничего не делать в notepad.exe"},
         3},
    };
    for (const Case& c : cases) {
        settings.uiLang = c.lang;
        const std::vector<TrayMenuItem> menu = trayMenu(settings, MenuProgram{"notepad.exe", c.rule});
        // The menu without a program has 14 items, and the four rules make it 18. They follow the
        // four switches and the first separator, indices 0 to 4, so they take 5 to 8; the rules
        // file moves to 9 and its separator to 10.
        ASSERT_EQ(menu.size(), 18u);
        for (int i = 0; i < 4; ++i) {
            const TrayMenuItem& item = menu[5 + static_cast<std::size_t>(i)];
            EXPECT_EQ(item.id, 120u + static_cast<unsigned>(i));
            EXPECT_EQ(item.text, c.texts[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(item.radio);
            EXPECT_EQ(item.checked, i == c.checked) << c.lang << " item " << i;
            // Sends the id back through trayCommand to prove that the order of the items matches
            // the values of ProgramMode. Item 2 has id 122 and must come back as mode 2, manual.
            // Reordering either the enum or the items alone would make the menu store a different
            // rule from the one it shows.
            const TrayCommand command = trayCommand(item.id);
            EXPECT_EQ(command.action, TrayAction::setRule);
            EXPECT_EQ(command.mode, static_cast<ProgramMode>(i));
        }
        EXPECT_EQ(menu[9].id, idTrayRulesFile);
        EXPECT_EQ(trayCommand(idTrayRulesFile).action, TrayAction::openRules);
        EXPECT_EQ(menu[10].id, 0u);
    }
}

TEST_F(TrayIcon, MenuSaysWhyARuleChosenNowHoldsOnlyForThisRunWhenTheRulesFileCannotBeRead) {
    for (const char* lang : {"ru", "en", "lt", "uk", "pl", "de"}) {
        settings.uiLang = lang;
        const std::vector<TrayMenuItem> readable = trayMenu(settings, MenuProgram{"notepad.exe", std::nullopt});
        // Differs from the readable menu only in the third field, which says the rules file could
        // not be read. The result must be exactly one item longer, the note.
        const std::vector<TrayMenuItem> menu = trayMenu(settings, MenuProgram{"notepad.exe", std::nullopt, true});
        ASSERT_EQ(menu.size(), readable.size() + 1) << lang;
        const auto at =
            std::find_if(menu.begin(), menu.end(), [](const TrayMenuItem& i) { return i.id == idTrayRulesUnread; });
        // Both neighbours of the note are read below, so the test stops here if the note is absent
        // or last. The && keeps at + 1 from being formed from the end iterator.
        ASSERT_TRUE(at != menu.end() && at + 1 != menu.end()) << lang;
        EXPECT_EQ((at - 1)->id, idTrayRuleOff) << lang << ": under the rule items";
        const TrayMenuItem& note = *at;
        EXPECT_EQ(note.id, idTrayRulesUnread) << lang;
        EXPECT_EQ(note.text, T(lang, "menu_rules_unread")) << lang;
        // The text is compared with the table entry above, which would also pass for a poor
        // translation; this makes sure each language still names the file concerned.
        EXPECT_NE(note.text.find("programmy.txt"), std::string::npos) << lang;
        EXPECT_TRUE(note.grayed) << lang;
        EXPECT_FALSE(note.checked) << lang;
        // The note is there to be read, so its id must lead to no action even if it arrives as a
        // command.
        EXPECT_EQ(trayCommand(note.id).action, TrayAction::none) << lang;
        EXPECT_EQ((at + 1)->id, idTrayRulesFile) << lang;
        // An ordinary menu has no grayed item, so graying is what sets the note apart.
        EXPECT_EQ(std::count_if(readable.begin(), readable.end(), [](const TrayMenuItem& i) { return i.grayed; }), 0)
            << lang;
    }
}

TEST_F(TrayIcon, MenuReadsTheAutostartEntryEveryTimeItOpens) {
    // Index 2 is the autostart item, third among the switches. The menu is built anew for each
    // check while settings stays the same, so only the registry can change the mark.
    EXPECT_FALSE(trayMenu(settings)[2].checked);
    // Written by another tool, or by the window's button, meanwhile.
    setRunValue();
    EXPECT_TRUE(trayMenu(settings)[2].checked);
    // If the removal itself failed, the check after it would say nothing about the menu, so the
    // test stops.
    ASSERT_TRUE(setAutostart(false, settings.exePath));
    EXPECT_FALSE(trayMenu(settings)[2].checked);
}

TEST_F(TrayIcon, WithRussianAndUkrainianInstalledTheRadioItemsNameBothAndThePreferredOne) {
    struct Case {
        const char* lang;
        const char* layoutLang;
        const char* russianFirst;
        const char* ukrainianFirst;
    };
    const Case cases[] = {
        {"en", "uk", "Russian and Ukrainian, Russian first", "Russian and Ukrainian, Ukrainian first"},
        {"uk", "ru", "Російська й українська, спершу російська", "Російська й українська, спершу українська"},
    };
    for (const Case& c : cases) {
        settings.uiLang = c.lang;
        settings.layoutLang = c.layoutLang;
        // The last argument says that both second languages are installed. The two radio items
        // keep their ids and only their texts change: choosing one now sets which language comes
        // first, not which one is used at all.
        const std::vector<TrayMenuItem> menu = trayMenu(settings, std::nullopt, true);
        const auto item = [&](unsigned id) {
            return *std::find_if(menu.begin(), menu.end(), [&](const TrayMenuItem& i) { return i.id == id; });
        };
        EXPECT_EQ(item(idTraySecondRu).text, c.russianFirst) << c.lang;
        EXPECT_EQ(item(idTraySecondUk).text, c.ukrainianFirst) << c.lang;
        // The mark follows layoutLang, not the language of the interface; the rows cross the two
        // so that a mix-up would show.
        EXPECT_EQ(item(idTraySecondUk).checked, std::string_view(c.layoutLang) == "uk") << c.lang;
        EXPECT_TRUE(item(idTraySecondRu).radio) << c.lang;
    }
}

TEST_F(TrayIcon, CommandsOfTheSwitchesPressTheirButtonsTheOthersChooseShowTheWindowOrQuit) {
    struct Case {
        unsigned id;
        TrayAction action;
        int buttonId;
        // Rows that leave this out expect an empty language, so a command that has nothing to do
        // with languages must not carry one.
        std::string_view layoutLang = {};
    };
    // Only the switches that also exist as buttons in the window give a button id, and it equals
    // the item's own id. The rows with idLang and idHelp show that being a known id is not enough
    // to be a tray command. The bare numbers lie just past used ones, 112 after 111 and 125 after
    // 124, and must lead to nothing.
    const Case cases[] = {
        {idTraySecondRu, TrayAction::chooseSecondLanguage, 0, "ru"},
        {idTraySecondUk, TrayAction::chooseSecondLanguage, 0, "uk"},
        {idSecondLang, TrayAction::none, 0},  // the window's button switches; the menu chooses
        {idAuto, TrayAction::pressButton, idAuto},
        {idSpell, TrayAction::pressButton, idSpell},
        {idStart, TrayAction::pressButton, idStart},
        {idTrayWindow, TrayAction::showWindow, 0},
        {idTrayQuit, TrayAction::quit, 0},
        {idTrayLearned, TrayAction::showLearnedWords, 0},
        {idTrayFullScreen, TrayAction::toggleFullScreenPause, 0},
        {0, TrayAction::none, 0},  // the menu closed without a choice
        {idLang, TrayAction::none, 0},
        {idHelp, TrayAction::none, 0},
        {112, TrayAction::none, 0},
        {125, TrayAction::none, 0},
    };
    for (const Case& c : cases) {
        const TrayCommand command = trayCommand(c.id);
        EXPECT_EQ(command.action, c.action) << c.id;
        EXPECT_EQ(command.buttonId, c.buttonId) << c.id;
        EXPECT_EQ(command.layoutLang, c.layoutLang) << c.id;
    }
    // Every item of the menu does something.
    for (const TrayMenuItem& item : trayMenu(settings))
        if (item.id != 0) {
            EXPECT_NE(trayCommand(item.id).action, TrayAction::none) << item.text;
        }
}

// A click acts on the release of the button, and the press is ignored, so one click does not count
// twice. A double click brings its own releases, which is why 0x0203 needs no action. Selection by
// keyboard shows the window as the left button does.
TEST(TrayEvents, LeftClickShowsTheWindowRightClickOpensTheMenu) {
    struct Case {
        std::uint32_t notification;
        TrayEvent event;
    };
    const Case cases[] = {
        {0x0202, TrayEvent::showWindow},  // WM_LBUTTONUP
        {0x0400, TrayEvent::showWindow},  // NIN_SELECT
        {0x0401, TrayEvent::showWindow},  // NIN_KEYSELECT
        {0x0205, TrayEvent::openMenu},    // WM_RBUTTONUP
        {0x007B, TrayEvent::openMenu},    // WM_CONTEXTMENU
        {0x0201, TrayEvent::none},        // WM_LBUTTONDOWN: the click is whole only at the release
        {0x0204, TrayEvent::none},        // WM_RBUTTONDOWN
        {0x0203, TrayEvent::none},        // WM_LBUTTONDBLCLK
        {0x0200, TrayEvent::none},        // WM_MOUSEMOVE
        {0x0406, TrayEvent::none},        // NIN_POPUPOPEN
    };
    for (const Case& c : cases) EXPECT_EQ(trayEventFor(c.notification), c.event) << std::hex << c.notification;
}

// The input is UTF-8 but the limit counts UTF-16 units. In the fourth row "a" plus a pair makes
// three units and just fits. In the fifth, "ab" plus a pair makes four; cutting at three would
// leave half a pair, so the result is "ab", one unit short of the limit. Callers therefore cannot
// assume that a cut text fills the limit exactly.
TEST(CutUtf16, CutsAtTheLimitButNeverInsideASurrogatePair) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::u16string cut;
    };
    const Case cases[] = {
        {"abc", 3, u"abc"},
        {"abcd", 3, u"abc"},
        {"ёжик", 2, u"ёж"},
        {"a\xF0\x9F\x98\x80", 3, u"a\xD83D\xDE00"},
        {"ab\xF0\x9F\x98\x80", 3, u"ab"},  // the pair would be split: it goes whole
        {"", 0, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(cutUtf16(c.text, c.limit), c.cut) << c.text << " " << c.limit;
}

}  // namespace
}  // namespace klv
