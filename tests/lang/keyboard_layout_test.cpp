/*
 * Checks the English, Russian and Ukrainian key tables and the functions that turn key presses
 * into text and cut the punctuation around a word. Most tests walk a table of rows and print the
 * row's layout and input on a failure, so a new case is usually just a new row. The layouts are
 * built afresh without word lists, so nothing here depends on statistics. Text and core are tested
 * on their own first; read, which does the work of both in one pass, is then held to fixed answers
 * and to what those two return.
 */
#include "lang/keyboard_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "key_notation.h"

namespace klv {
namespace {

// Takes only the letters a to z: a letter key's code is the ASCII code of its capital, so g gives
// 103 - 97 + 65 = 71. Other characters would silently give a wrong key, a comma for instance 12;
// keysOfNotation handles those.
std::vector<Key> keysFor(std::string_view letters) {
    std::vector<Key> keys;
    for (char c : letters) keys.push_back({static_cast<std::uint16_t>(c - 'a' + 'A'), false});
    return keys;
}

// Russian and Ukrainian agree on these six keys, so both read привет. Shift belongs to a single
// key press: setting Upper on the first one changes that letter and no other.
TEST(Text, ReadsTheSameKeysInEveryLayout) {
    auto keys = keysFor("ghbdtn");
    EXPECT_EQ(Text(MakeEN(), keys), "ghbdtn");
    EXPECT_EQ(Text(MakeRU(), keys), "привет");
    EXPECT_EQ(Text(MakeUK(), keys), "привет");
    keys[0].Upper = true;
    EXPECT_EQ(Text(MakeEN(), keys), "Ghbdtn");
    EXPECT_EQ(Text(MakeRU(), keys), "Привет");
    EXPECT_EQ(Text(MakeUK(), keys), "Привет");
}

// Every key of every layout, both levels, as the keyboards print them.
struct KeyRow {
    std::uint16_t vk;
    char32_t enLower, enUpper, ruLower, ruUpper, ukLower, ukUpper;
};

// Russian and Ukrainian differ in five rows only: 83, 192, 220, 221 and 222. The minus key, 189,
// has no row and is checked in the next test.
constexpr KeyRow keyRows[] = {
    {65, U'a', U'A', U'ф', U'Ф', U'ф', U'Ф'},        {66, U'b', U'B', U'и', U'И', U'и', U'И'},
    {67, U'c', U'C', U'с', U'С', U'с', U'С'},        {68, U'd', U'D', U'в', U'В', U'в', U'В'},
    {69, U'e', U'E', U'у', U'У', U'у', U'У'},        {70, U'f', U'F', U'а', U'А', U'а', U'А'},
    {71, U'g', U'G', U'п', U'П', U'п', U'П'},        {72, U'h', U'H', U'р', U'Р', U'р', U'Р'},
    {73, U'i', U'I', U'ш', U'Ш', U'ш', U'Ш'},        {74, U'j', U'J', U'о', U'О', U'о', U'О'},
    {75, U'k', U'K', U'л', U'Л', U'л', U'Л'},        {76, U'l', U'L', U'д', U'Д', U'д', U'Д'},
    {77, U'm', U'M', U'ь', U'Ь', U'ь', U'Ь'},        {78, U'n', U'N', U'т', U'Т', U'т', U'Т'},
    {79, U'o', U'O', U'щ', U'Щ', U'щ', U'Щ'},        {80, U'p', U'P', U'з', U'З', U'з', U'З'},
    {81, U'q', U'Q', U'й', U'Й', U'й', U'Й'},        {82, U'r', U'R', U'к', U'К', U'к', U'К'},
    {83, U's', U'S', U'ы', U'Ы', U'і', U'І'},        {84, U't', U'T', U'е', U'Е', U'е', U'Е'},
    {85, U'u', U'U', U'г', U'Г', U'г', U'Г'},        {86, U'v', U'V', U'м', U'М', U'м', U'М'},
    {87, U'w', U'W', U'ц', U'Ц', U'ц', U'Ц'},        {88, U'x', U'X', U'ч', U'Ч', U'ч', U'Ч'},
    {89, U'y', U'Y', U'н', U'Н', U'н', U'Н'},        {90, U'z', U'Z', U'я', U'Я', U'я', U'Я'},
    {186, U';', U':', U'ж', U'Ж', U'ж', U'Ж'},       {188, U',', U'<', U'б', U'Б', U'б', U'Б'},
    {190, U'.', U'>', U'ю', U'Ю', U'ю', U'Ю'},       {191, U'/', U'?', U'.', U',', U'.', U','},
    {192, U'`', U'~', U'ё', U'Ё', U'\'', U'\u20B4'}, {219, U'[', U'{', U'х', U'Х', U'х', U'Х'},
    {220, U'\\', U'|', U'\\', U'/', U'ґ', U'Ґ'},     {221, U']', U'}', U'ъ', U'Ъ', U'ї', U'Ї'},
    {222, U'\'', U'"', U'э', U'Э', U'є', U'Є'},
};

TEST(Layouts, MapEveryWordKeyOnBothLevelsAsTheKeyboardsPrintThem) {
    const Layout en = MakeEN(), ru = MakeRU(), uk = MakeUK();
    for (const KeyRow& row : keyRows) {
        EXPECT_EQ(en.lower.find(row.vk), row.enLower) << row.vk;
        EXPECT_EQ(en.upper.find(row.vk), row.enUpper) << row.vk;
        EXPECT_EQ(ru.lower.find(row.vk), row.ruLower) << row.vk;
        EXPECT_EQ(ru.upper.find(row.vk), row.ruUpper) << row.vk;
        EXPECT_EQ(uk.lower.find(row.vk), row.ukLower) << row.vk;
        EXPECT_EQ(uk.upper.find(row.vk), row.ukUpper) << row.vk;
    }
}

TEST(Layouts, KnowNoOtherKeyAndNeverRepeatACharacter) {
    for (const Layout& layout : {MakeEN(), MakeRU(), MakeUK()}) {
        // The 35 rows of keyRows and the minus key make 36, so a key added to a layout needs a row
        // there and new counts here.
        EXPECT_EQ(layout.lower.entries().size(), 36u) << layout.Name;
        EXPECT_EQ(layout.upper.entries().size(), 36u) << layout.Name;
        std::set<char32_t> chars;
        for (const auto& table : {layout.lower.entries(), layout.upper.entries()})
            for (const auto& entry : table) chars.insert(entry.second);
        // Two levels of 36 entries give 72 characters only if none occurs twice; one repeat, even
        // across the levels, would leave 71 in the set.
        EXPECT_EQ(chars.size(), 72u) << layout.Name;
        // The minus key types the same hyphen in every layout.
        EXPECT_EQ(layout.lower.find(189), U'-') << layout.Name;
        EXPECT_EQ(layout.upper.find(189), U'_') << layout.Name;
        // Space, the digit 1, the plus key, Enter and Tab: a key without an entry is answered with
        // KeyTable::none.
        for (int vk : {32, 49, 187, 13, 9})
            EXPECT_EQ(layout.lower.find(static_cast<std::uint16_t>(vk)), KeyTable::none) << layout.Name << " " << vk;
    }
}

TEST(Layouts, StartWithEmptyStatisticsAndTheirEdgePunctuation) {
    const Layout en = MakeEN(), ru = MakeRU(), uk = MakeUK();
    EXPECT_EQ(en.Name, "en");
    EXPECT_EQ(ru.Name, "ru");
    EXPECT_EQ(uk.Name, "uk");
    EXPECT_EQ(en.edgePunct, U",.;:'\"?!<>/[]{}`~\\|");
    EXPECT_EQ(ru.edgePunct, U".,\\/");
    // The Ukrainian apostrophe is left out because it is part of words such as м'ясо; listed here,
    // it would be cut from the end of a word.
    EXPECT_EQ(uk.edgePunct, U".,");
    for (const Layout* layout : {&en, &ru, &uk}) {
        EXPECT_TRUE(layout->dict.empty());
        EXPECT_TRUE(layout->tri.empty());
        EXPECT_EQ(layout->buckets.size(), 0u);
        EXPECT_EQ(layout->triDef, 0.0);
    }
}

// Key 65 is given twice, by the letter pair a and э and by the lower extras. The extra replaces
// only the lower level, so the upper one keeps Э, made from э. Code 300 shows that keys beyond one
// byte are kept too.
TEST(NewLayout, GivesLetterKeysTheirUpperCaseAndLetsExtrasOverwrite) {
    const Layout layout = newLayout("xx", "ab", "эю", {{65, U'1'}, {300, U'z'}}, {{300, U'Z'}}, "!");
    EXPECT_EQ(layout.lower.find(65), U'1');  // the extra entry wins over the letter
    EXPECT_EQ(layout.upper.find(65), U'Э');
    EXPECT_EQ(layout.lower.find(66), U'ю');
    EXPECT_EQ(layout.upper.find(66), U'Ю');
    EXPECT_EQ(layout.lower.find(300), U'z');
    EXPECT_EQ(layout.upper.find(300), U'Z');
    EXPECT_EQ(layout.edgePunct, U"!");
}

TEST(Text, SkipsKeysWithoutAnEntryAndReadsAnEmptySequenceAsNothing) {
    EXPECT_EQ(Text(MakeEN(), {}), "");
    // The middle key is the digit 1, which has no entry: it leaves no gap or placeholder in the
    // text.
    const std::vector<Key> keys = {{71, false}, {49, false}, {72, true}};
    EXPECT_EQ(Text(MakeEN(), keys), "gH");
    EXPECT_EQ(Text(MakeRU(), keys), "пР");
}

struct CoreCase {
    const char* layout;
    const char* word;
    const char* core;
    // Judged on the core, not on the whole word: hello?! gives true. Apostrophes and hyphens
    // inside are allowed, and an empty core counts as true.
    bool lettersOnly;
};

// Any name other than en and ru gives the Ukrainian layout, so a misspelt name in a row is not
// reported.
Layout layoutNamed(std::string_view name) {
    return name == "en" ? MakeEN() : name == "ru" ? MakeRU() : MakeUK();
}

// The same mark can be cut in one layout and kept in another: the apostrophe goes from both ends
// in English but stays in Russian and Ukrainian. Marks inside a word stay and, unless they are
// apostrophes or hyphens, make lettersOnly false, as in cgfcb,j. A replaced byte makes the core
// longer than the input: ab and one bad byte are 3 bytes, the core 5.
constexpr CoreCase coreCases[] = {
    {"en", "hello?!", "hello", true},
    {"en", "don't", "don't", true},
    {"en", "dogs'", "dogs", true},
    {"en", "'tis", "tis", true},
    {"en", "''tis", "tis", true},
    {"en", ",", "", true},
    {"en", "", "", true},
    {"en", "cgfcb,j", "cgfcb,j", false},
    {"en", "abc1", "abc1", false},
    {"en", "well-known", "well-known", true},
    {"en", "Hello", "Hello", true},
    {"en", "a'b'", "a'b", true},
    {"ru", "при.", "при", true},
    {"ru", "'при", "'при", true},
    {"ru", "при!", "при!", false},  // "!" is no Russian edge punctuation
    {"ru", "п.ри", "п.ри", false},
    {"ru", "приветб/\\,.", "приветб", true},
    {"uk", "м'ясо,", "м'ясо", true},
    {"uk", "м'ясо'", "м'ясо'", true},
    {"uk", "так/", "так/", false},
    // Bytes that are not UTF-8 read as U+FFFD, which is no letter.
    {"en", "ab\xff", "ab\xEF\xBF\xBD", false},
    {"ru", "\xd0при,", "\xEF\xBF\xBDпри", false},
};

TEST(Core, CutsTrailingEdgePunctuationOfTheLayoutOnly) {
    for (const CoreCase& c : coreCases) {
        CoreResult r = core(layoutNamed(c.layout), c.word);
        EXPECT_EQ(r.core, c.core) << c.layout << " " << c.word;
        EXPECT_EQ(r.lettersOnly, c.lettersOnly) << c.layout << " " << c.word;
    }
}

struct SplitCase {
    const char* layout;
    const char* word;
    const char* core;
    const char* tail;
};

// Core and tail joined give the word back, bad bytes replaced. That fails once a leading
// apostrophe is cut: 'tis. has the core tis, which is not where the word starts, so the whole word
// is returned with an empty tail.
constexpr SplitCase splitCases[] = {
    {"en", "hello!!", "hello", "!!"},
    {"en", "hello", "hello", ""},
    {"en", ",", "", ","},
    {"en", "'tis", "'tis", ""},
    {"en", "'tis.", "'tis.", ""},
    {"ru", "привет,.", "привет", ",."},
    {"ru", "'при", "'при", ""},
    {"uk", "м'ясо.", "м'ясо", "."},
    {"en", "ab\xff.", "ab\xEF\xBF\xBD", "."},
    {"en", "'a\xff", "'a\xEF\xBF\xBD", ""},
};

TEST(SplitCore, ReturnsTheCoreAndWhatFollowsItOrTheWholeWordWhenLeadingApostrophesWent) {
    for (const SplitCase& c : splitCases) {
        SplitResult r = SplitCore(layoutNamed(c.layout), c.word);
        EXPECT_EQ(r.core, c.core) << c.layout << " " << c.word;
        EXPECT_EQ(r.tail, c.tail) << c.layout << " " << c.word;
    }
}

// Keys read in a layout in one pass: the same text as Text, the same word as
// core, and the counts the switch decision asks for.
struct ReadCase {
    const char* layout;
    const char* keys;  // key_notation.h
    const char* text;
    const char* core;
    // Both lengths count characters, not bytes: Привет is 6, though it takes 12 bytes in UTF-8.
    std::size_t length;
    std::size_t coreLength;
    bool lettersOnly;
    // Stricter than lettersOnly and asked of the whole text: a-b has lettersOnly true but
    // allLetters false, and so has the English j, because of its comma.
    bool allLetters;
};

constexpr ReadCase readCases[] = {
    {"en", "ghbdtn", "ghbdtn", "ghbdtn", 6, 6, true, true},
    {"ru", "Ghbdtn", "Привет", "Привет", 6, 6, true, true},
    {"ru", "j,", "об", "об", 2, 2, true, true},
    {"en", "j,", "j,", "j", 2, 1, true, false},
    {"en", "'tis", "'tis", "tis", 4, 3, true, false},
    {"en", "''", "''", "", 2, 0, true, false},
    {"en", "", "", "", 0, 0, true, true},
    {"ru", "ghb/", "при.", "при", 4, 3, true, false},
    {"en", "dc`", "dc`", "dc", 3, 2, true, false},
    {"ru", "dc`", "всё", "всё", 3, 3, true, true},
    {"en", "ab1", "ab", "ab", 2, 2, true, true},  // the digit key has no entry
    {"en", "a-b", "a-b", "a-b", 3, 3, true, false},
    {"en", "a;b.", "a;b.", "a;b", 4, 3, false, false},
    {"uk", "v`zcj", "м'ясо", "м'ясо", 5, 5, true, false},
    {"uk", "v`zcj`", "м'ясо'", "м'ясо'", 6, 6, true, false},  // no Ukrainian edge punctuation
};

TEST(Read, GivesTheTextAndTheWordInsideItAsTextAndCoreDo) {
    for (const ReadCase& c : readCases) {
        const Layout layout = layoutNamed(c.layout);
        const std::vector<Key> keys = testing::keysOfNotation(c.keys);
        const Reading r = read(layout, keys);
        EXPECT_EQ(r.text, c.text) << c.layout << " " << c.keys;
        EXPECT_EQ(r.core(), c.core) << c.layout << " " << c.keys;
        EXPECT_EQ(r.length, c.length) << c.layout << " " << c.keys;
        EXPECT_EQ(r.coreLength, c.coreLength) << c.layout << " " << c.keys;
        EXPECT_EQ(r.lettersOnly, c.lettersOnly) << c.layout << " " << c.keys;
        EXPECT_EQ(r.allLetters, c.allLetters) << c.layout << " " << c.keys;
        // The second route to the same answer: read must match Text followed by core, so a change
        // to the cutting rules in one of them alone fails here.
        const CoreResult fromText = core(layout, Text(layout, keys));
        EXPECT_EQ(r.text, Text(layout, keys)) << c.layout << " " << c.keys;
        EXPECT_EQ(r.core(), fromText.core) << c.layout << " " << c.keys;
        EXPECT_EQ(r.lettersOnly, fromText.lettersOnly) << c.layout << " " << c.keys;
    }
}

TEST(Read, CutsEdgePunctuationBeyondAscii) {
    // A layout whose digit key types an ellipsis it counts as edge punctuation.
    const Layout layout = newLayout("xx", "ab", "аб", {{49, U'\u2026'}}, {}, "\u2026!");
    // The keys read аб and two ellipses. Each ellipsis is one character but three bytes in UTF-8,
    // so the cut must go by whole characters to leave a core of length 2.
    const std::vector<Key> keys = testing::keysOfNotation("ab11");
    const Reading r = read(layout, keys);
    EXPECT_EQ(r.text, "аб\u2026\u2026");
    EXPECT_EQ(r.core(), "аб");
    EXPECT_EQ(r.coreLength, 2u);
    EXPECT_TRUE(r.lettersOnly);
    // The ellipsis between the letters stays; only the run at the end, an ellipsis and an
    // exclamation mark, is cut.
    EXPECT_EQ(core(layout, "а\u2026б\u2026!").core, "а\u2026б");
}

}  // namespace
}  // namespace klv
