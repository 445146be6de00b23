/*
 * Pins every user-visible interface text and the functions that choose among them. The text tables
 * are compared with the lists from expected_ui_texts.inc, while lookup, detection, stepping and
 * labels run through small case tables written inside each test. The tests meet in one language
 * code: detection yields it, stepping changes it in place, and lookup and labels read it. An
 * unknown code has its own expected result in each of the last three, so a change to one fallback
 * does not carry over to the others.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "fake_bridge/fake_process.h"
#include "shell/ui_texts.h"

namespace klv {
namespace {

// The lines carry no line ends of their own. The array is fixed at ten, so an empty entry still
// counts as a line and shows up as a blank one in the joined text.
struct ExpectedHelp {
    std::string_view lang;
    std::array<std::string_view, 10> lines;
};
struct ExpectedText {
    std::string_view lang;
    std::string_view key;
    std::string_view text;
};

#include "expected_ui_texts.inc"

class InterfaceTexts : public ::testing::Test {
protected:
    // Each test gets a fresh fixture, so this starts empty and no test sees the language another
    // one left behind.
    std::string uiLang;
};

TEST_F(InterfaceTexts, HoldSixLanguagesWithTheSameKeys) {
    // Six entries here, together with finding each code of uiLangOrder below, leave no room for a
    // language that the button cannot reach.
    ASSERT_EQ(uiTexts.size(), 6u);
    for (std::string_view lang : uiLangOrder) {
        ASSERT_TRUE(uiTexts.contains(std::string(lang))) << lang;
        const TextTable& table = uiTexts.at(std::string(lang));
        // The two lists below name 39 keys, so the count also covers two that they leave out.
        // Adding a key to the tables means raising this number.
        EXPECT_EQ(table.size(), 41u) << lang;
        for (const char* key :
             {"help",           "auto_on",         "auto_off",       "spell_on",          "spell_off",
              "start_on",       "start_off",       "lang_btn",       "err_auto",          "already",
              "err_hook",       "tray_on",         "tray_off",       "menu_auto",         "menu_spell",
              "menu_start",     "menu_window",     "menu_quit",      "second_ru",         "second_uk",
              "menu_second_ru", "menu_second_uk",  "menu_rule_all",  "menu_rule_nospell", "menu_rule_manual",
              "menu_rule_off",  "menu_rules_file", "second_both_ru", "second_both_uk",    "menu_both_ru",
              "menu_both_uk",   "menu_rules_unread"})
            EXPECT_TRUE(table.contains(key)) << lang << " " << key;
        // The learned-words dialog and its menu item.
        for (const char* key : {"menu_learned", "learned_title", "learned_note", "learned_add", "learned_forget",
                                "learned_close", "learned_err"})
            EXPECT_TRUE(table.contains(key)) << lang << " " << key;
    }
}

TEST_F(InterfaceTexts, EveryHelpTextIsItsTenLinesJoinedByCrLf) {
    int checked = 0;
    for (const ExpectedHelp& help : expectedHelpTexts) {
        std::string joined;
        for (std::size_t i = 0; i < help.lines.size(); ++i) {
            // The separator goes before every line but the first, which gives nine CR LF pairs and
            // none at the end. An empty line puts two pairs in a row.
            if (i > 0) joined += "\r\n";
            joined += help.lines[i];
        }
        EXPECT_EQ(uiTexts.at(std::string(help.lang)).at("help"), joined) << help.lang;
        ++checked;
    }
    // Without the count, an empty or shortened expected list would pass with little or nothing
    // compared.
    EXPECT_EQ(checked, 6);
}

TEST_F(InterfaceTexts, EveryShortTextIsExactlyAsDefined) {
    int checked = 0;
    for (const ExpectedText& e : expectedShortTexts) {
        EXPECT_EQ(uiTexts.at(std::string(e.lang)).at(std::string(e.key)), e.text) << e.lang << " " << e.key;
        ++checked;
    }
    // 36 short texts in each of six languages, 216 in all; the help text is checked by the test
    // above.
    EXPECT_EQ(checked, 6 * 36);
}

TEST_F(InterfaceTexts, UseTheTypographicCharactersNotAsciiLookAlikes) {
    // The dash after the name, the bullets and the arrows are single code
    // points; a hyphen, "*" or "->" typed in their place would read alike.
    for (std::string_view lang : uiLangOrder) {
        const TextTable& table = uiTexts.at(std::string(lang));
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test. The dash is spelled as its UTF-8 bytes to keep it distinct from a hyphen in the
        // source.
        EXPECT_EQ(table.at("help").rfind("Klavorant 2 \xE2\x80\x94 ", 0), 0u) << lang;
        EXPECT_NE(table.at("help").find("\r\n\r\n\xE2\x80\xA2 "), std::string::npos) << lang;
        EXPECT_NE(table.at("err_auto").find(" \xE2\x86\x92 shell:startup \xE2\x86\x92 "), std::string::npos) << lang;
        EXPECT_NE(table.at("err_auto").find(".\r\n"), std::string::npos) << lang;
    }
}

TEST_F(InterfaceTexts, NameEachLanguageInItselfAndStepInTheButtonOrder) {
    const std::unordered_map<std::string, std::string> names = {
        {"ru", "Русский"},    {"en", "English"}, {"lt", "Lietuvių"},
        {"uk", "Українська"}, {"pl", "Polski"},  {"de", "Deutsch"},
    };
    EXPECT_EQ(langNames, names);
    // The map comparison above ignores order, so the order needs its own check. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(uiLangOrder, (std::array<std::string_view, 6>{"ru", "en", "lt", "uk", "pl", "de"}));
}

// An unknown, empty or wrongly cased language falls back to English, whereas an unknown key gives
// an empty string.
TEST_F(InterfaceTexts, LookUpInTheInterfaceLanguageElseInEnglish) {
    struct Case {
        const char* lang;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"pl", "spell_off", "Poprawianie błędów: WYŁ. (kliknij, aby włączyć)"},
        {"", "already", "Klavorant 2 is already running."},
        {"fr", "auto_on", "Auto switching: ON (click to turn off)"},
        {"DE", "auto_on", "Auto switching: ON (click to turn off)"},  // codes are compared exactly
        {"de", "auto_on", "Automatisches Umschalten: EIN (klicken zum Ausschalten)"},
        {"uk", "no_such_key", ""},
    };
    for (const Case& c : cases) {
        uiLang = c.lang;
        EXPECT_EQ(T(uiLang, c.key), c.text) << c.lang << " " << c.key;
    }
}

// A Windows language id keeps the primary language in its low ten bits and the sublanguage in the
// upper six. 0x0807 and 0x0C07 both reduce to 0x007, as 0x0407 does, hence German; 0xFC19 reduces
// to 0x019, the same as 0x0419.
TEST_F(InterfaceTexts, DetectTheLanguageFromThePrimaryLanguageOnly) {
    struct Case {
        std::uint16_t id;
        const char* lang;
    };
    const Case cases[] = {
        {0x0419, "ru"}, {0x0422, "uk"}, {0x0415, "pl"}, {0x0427, "lt"}, {0x0407, "de"},
        {0x0807, "de"}, {0x0C07, "de"}, {0x0409, "en"}, {0x0809, "en"}, {0x040C, "en"},
        {0x0423, "en"}, {0x0000, "en"}, {0xFFFF, "en"}, {0xFC19, "ru"},  // every sublanguage bit set, still Russian
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uiLangForLanguageId(c.id), c.lang) << std::hex << c.id;
        // The same id now goes in through the fake system setting, so detectUILang has to agree
        // with the direct mapping.
        fake::setUserDefaultUILanguage(c.id);
        EXPECT_EQ(detectUILang(), c.lang) << std::hex << c.id;
    }
    // The last case set a Russian id; this puts English back so that the test does not leave it
    // behind.
    fake::setUserDefaultUILanguage(0x0409);
}

TEST_F(InterfaceTexts, StepThroughTheSixLanguagesAndBackToRussian) {
    uiLang = "ru";
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        nextUILang(uiLang);
        seen += uiLang + " ";
    }
    EXPECT_EQ(seen, "en lt uk pl de ru ");
    // An unknown code goes to the first language instead of stepping. "RU" and "ru " would give
    // "en" if they were taken for "ru", so they also show that the match is exact.
    for (const char* unknown : {"", "fr", "RU", "ru "}) {
        uiLang = unknown;
        nextUILang(uiLang);
        EXPECT_EQ(uiLang, "ru") << unknown;
    }
}

TEST_F(InterfaceTexts, LabelTheLanguageButtonWithTheLanguageInItself) {
    struct Case {
        const char* lang;
        const char* label;
    };
    const Case cases[] = {
        {"ru", "Язык окна: Русский (нажми, чтобы сменить)"},
        {"en", "Window language: English (click to change)"},
        {"lt", "Lango kalba: Lietuvių (spustelėkite, kad pakeistumėte)"},
        {"uk", "Мова вікна: Українська (натисни, щоб змінити)"},
        {"pl", "Język okna: Polski (kliknij, aby zmienić)"},
        {"de", "Fenstersprache: Deutsch (klicken zum Wechseln)"},
        {"fr", "Window language: fr (click to change)"},  // no name: the code itself
        {"", "Window language:  (click to change)"},
    };
    for (const Case& c : cases) {
        uiLang = c.lang;
        EXPECT_EQ(langLabel(uiLang), c.label) << c.lang;
    }
}

TEST(LanguageLabelFormat, ReplacesOnlyTheFirstPercentSOrAppendsTheName) {
    struct Case {
        const char* format;
        const char* name;
        const char* label;
    };
    // "%s" is searched for as plain text, not parsed as a printf format. In "%%s" the match starts
    // at the second percent sign, leaving "%X", and "%%" is never collapsed. With no match a space
    // and the name are appended, even to an empty format.
    const Case cases[] = {
        {"Language", "English", "Language English"},
        {"%s", "Deutsch", "Deutsch"},
        {"a %s b %s", "X", "a X b %s"},
        {"100%% %s", "X", "100%% X"},
        {"%d %S %", "X", "%d %S % X"},
        {"%%s", "X", "%X"},
        {"", "X", " X"},
    };
    for (const Case& c : cases) EXPECT_EQ(fillLangLabel(c.format, c.name), c.label) << c.format;
}

}  // namespace
}  // namespace klv
