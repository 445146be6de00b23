#include "typing/word_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lang/embedded/embedded_data.h"
#include "lang/statistics_index.h"

namespace klv {
namespace {

struct Built {
    Layout en = MakeEN();
    Layout ru = MakeRU();
    Layout uk = MakeUK();
};

const Built& built() {
    static const Built opened = [] {
        Built b;
        EXPECT_TRUE(openEmbeddedStatistics(b.en, "en.txt.gz"));
        EXPECT_TRUE(openEmbeddedStatistics(b.ru, "ru.txt.gz"));
        EXPECT_TRUE(openEmbeddedStatistics(b.uk, "uk.txt.gz"));
        return b;
    }();
    return opened;
}

const TypingLayouts allThree{&built().en, &built().ru, &built().uk};

std::uint16_t vkOf(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(c);
    switch (c) {
        case '[':
            return 0xDB;
        case ']':
            return 0xDD;
        case ';':
            return 0xBA;
        case '\'':
            return 0xDE;
        case ',':
            return 0xBC;
        case '.':
            return 0xBE;
        default:
            return 0;
    }
}

// One place of typing, with the keys of a US keyboard.
struct Typist {
    WordTyping typing;
    TypingContext context;
    std::int64_t now = 1'000'000'000;
    job last;  // the latest job asked for

    explicit Typist(std::string_view language = "en") { under(language); }
    void under(std::string_view language) {
        context.reading = ReadLayout(allThree, language, "ru");
        context.en = &built().en;
    }
    job key(TypedKey k) {
        now += 50'000'000;
        k.atNanos = now;
        job j = TypeKey(typing, k, context);
        if (j.kind != JobKind::none) last = j;
        return j;
    }
    // Letters (a capital with Shift), and a space, tab or newline as the boundary.
    job type(std::string_view text, bool capsLock = false) {
        job j;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n') {
                const std::uint16_t vk = c == ' ' ? typingKey::space : c == '\t' ? typingKey::tab : typingKey::enter;
                j = key({KeyKind::boundary, true, vk, false, capsLock});
            } else {
                const bool upper = c >= 'A' && c <= 'Z';
                j = key({KeyKind::wordKey, true, vkOf(c), upper != capsLock, capsLock});
            }
        }
        return j;
    }
    job doubleShift(bool capsLock = false) {
        job j;
        for (int i = 0; i < 2; ++i) {
            key({KeyKind::shift, true});
            j = key({KeyKind::shift, false, 0, false, capsLock});
        }
        return j;
    }
};

TEST(ReadLayout, ReadsALayoutAsItselfAgainstTheSecondLanguageChosenForIt) {
    const Built& b = built();
    struct Case {
        const char* name;
        TypingLayouts layouts;
        std::string_view language, second;
        const Layout* current;
        const Layout* other;
    };
    const Case cases[] = {
        {"English against Russian", allThree, "en", "ru", &b.en, &b.ru},
        {"English against Ukrainian", allThree, "en", "uk", &b.en, &b.uk},
        {"Ukrainian as itself, whatever the second language", allThree, "uk", "ru", &b.uk, &b.en},
        {"Russian as itself", allThree, "ru", "uk", &b.ru, &b.en},
        {"only Russian built: Ukrainian read with it", {&b.en, &b.ru, nullptr}, "uk", "ru", &b.ru, &b.en},
        {"only Ukrainian built: English against it", {&b.en, nullptr, &b.uk}, "en", "ru", &b.en, &b.uk},
        {"a German layout is not read", allThree, "de", "ru", nullptr, nullptr},
        {"an unknown layout is not read", allThree, "", "ru", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const LayoutReading reading = ReadLayout(c.layouts, c.language, c.second);
        EXPECT_EQ(reading.current, c.current) << c.name;
        EXPECT_EQ(reading.other, c.other) << c.name;
    }
}

TEST(WordTyping, AWordEndsInAFixOnlyWhenItIsJudgedWhole) {
    struct Case {
        const char* name;
        void (*scene)(Typist&);
        const char* fixed;  // nullptr: no fix
    };
    const Case cases[] = {
        {"a wrong-layout word", [](Typist& t) { t.type("ghbdtn "); }, "привет"},
        {"a right word", [](Typist& t) { t.type("hello "); }, nullptr},
        {"a Backspace takes a key away",
         [](Typist& t) {
             t.type("ghbdtnn");
             t.key({KeyKind::backspace});
             t.type(" ");
         },
         "привет"},
        {"a modifier alone keeps the word",
         [](Typist& t) {
             t.type("ghb");
             t.key({KeyKind::modifier});
             t.type("dtn ");
         },
         "привет"},
        {"a shortcut ends it",
         [](Typist& t) {
             t.type("ghb");
             t.key({KeyKind::shortcut});
             t.type("dtn ");
         },
         nullptr},
        {"another key ends it",
         [](Typist& t) {
             t.type("ghb");
             t.key({KeyKind::other});
             t.type("dtn ");
         },
         nullptr},
        {"a word begun where typing is left alone stays alone",
         [](Typist& t) {
             t.context.leftAlone = true;
             t.type("gh");
             t.context.leftAlone = false;
             t.type("bdtn ");
         },
         nullptr},
        {"a word begun in another place is forgotten",
         [](Typist& t) {
             t.type("ghbdtn");
             t.context.place = 7;
             t.type(" ");
         },
         nullptr},
        {"more keys than a word holds",
         [](Typist& t) {
             for (std::size_t i = 0; i <= keyBufLimit; ++i) t.type("z");
             t.type("ghbdtn ");
         },
         "привет"},
        {"switching off leaves the word",
         [](Typist& t) {
             t.context.autoEnabled = false;
             t.type("ghbdtn ");
         },
         nullptr},
        {"a front end that cannot act now",
         [](Typist& t) {
             t.context.canAct = false;
             t.type("ghbdtn ");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Typist t;
        c.scene(t);
        if (!c.fixed) {
            EXPECT_EQ(t.last.kind, JobKind::none) << c.name << ": " << t.last.fixed;
            continue;
        }
        EXPECT_EQ(t.last.kind, jobAuto) << c.name;
        EXPECT_EQ(t.last.fixed, c.fixed) << c.name;
        EXPECT_TRUE(t.typing.keyBuf.empty()) << c.name;
    }
}

TEST(WordTyping, AFixNamesTheLayoutsAndTheBoundary) {
    Typist t;
    const job fix = t.type("ghbdtn\t");
    EXPECT_EQ(fix.kind, jobAuto);
    EXPECT_EQ(fix.orig, "ghbdtn");
    EXPECT_EQ(fix.switchTo, SwitchTarget::toSecond);
    EXPECT_EQ(fix.undoTo, SwitchTarget::toEnglish);
    EXPECT_EQ(fix.from, &built().en);
    EXPECT_EQ(fix.to, &built().ru);
    EXPECT_EQ(fix.boundary, typingKey::tab);
    EXPECT_FALSE(fix.asKeys);
}

TEST(WordTyping, ACapsLockAccidentIsMendedInItsLetterCase) {
    Typist t;
    job fix = t.type("hELLO ", true);
    EXPECT_EQ(fix.fixed, "Hello");
    EXPECT_TRUE(fix.mendsCapsLock);
    fix = t.type("gHBDTN ", true);
    EXPECT_EQ(fix.fixed, "Привет");
    EXPECT_EQ(fix.switchTo, SwitchTarget::toSecond);
}

TEST(WordTyping, WhereOnlyKeysAreTakenAFixIsTypedAsKeysOrNotMade) {
    Typist t;
    t.context.keysOnly = true;
    const job fix = t.type("ghbdtn ");
    ASSERT_EQ(fix.kind, jobAuto);
    EXPECT_TRUE(fix.asKeys);
    EXPECT_EQ(fix.keys.size(), 6u);
    EXPECT_EQ(fix.origKeys.size(), 6u);
    EXPECT_EQ(t.doubleShift().kind, JobKind::none) << "copying a console's selection would interrupt its program";
}

TEST(WordTyping, DoubleShiftUndoesTheFixDoneAndKeepsTheSpacesAfterIt) {
    Typist t;
    const job fix = t.type("ghbdtn ");
    FixDone(t.typing, fix, true);
    t.type("  ");
    const job undo = t.doubleShift();
    ASSERT_EQ(undo.kind, jobUndo);
    EXPECT_EQ(undo.orig, "привет");
    EXPECT_EQ(undo.fixed, "ghbdtn");
    EXPECT_EQ(undo.switchTo, SwitchTarget::toEnglish);
    EXPECT_EQ(undo.from, &built().ru);
    EXPECT_EQ(undo.to, &built().en);
    EXPECT_EQ(undo.spaces, 2);
    EXPECT_EQ(erasedText(undo), "привет   ");
    EXPECT_FALSE(t.typing.lastJob) << "one undo per fix";
}

TEST(WordTyping, AFixThatCannotBeUndoneLeavesTheDoubleShiftToTheSelection) {
    struct Case {
        const char* name;
        const char* text;
        bool whole;
        const char* after;  // typed after the fix
    };
    const Case cases[] = {
        {"Enter has acted", "ghbdtn\n", true, ""},
        {"the place refused part of it", "ghbdtn ", false, ""},
        {"a word key since", "ghbdtn ", true, "z"},
        {"a key that ends the word", "ghbdtn ", true, "\t"},
    };
    for (const Case& c : cases) {
        Typist t;
        FixDone(t.typing, t.type(c.text), c.whole);
        t.type(c.after);
        const job j = t.doubleShift();
        EXPECT_NE(j.kind, jobUndo) << c.name;
    }
}

TEST(WordTyping, DoubleShiftFixesTheWordAsItWasTyped) {
    Typist t;
    t.type("ghbdtn");
    t.under("ru");  // a framework's own Shift hotkey switched at the first Shift
    const job manual = t.doubleShift();
    ASSERT_EQ(manual.kind, jobManual);
    EXPECT_EQ(manual.orig, "ghbdtn");
    EXPECT_EQ(manual.fixed, "привет");
    EXPECT_EQ(manual.to, &built().ru);
    EXPECT_TRUE(t.typing.keyBuf.empty());
    const job selection = t.doubleShift();
    EXPECT_EQ(selection.kind, jobSelection) << "nothing typed: the selection";
    EXPECT_EQ(selection.from, &built().ru);
    EXPECT_EQ(selection.to, &built().en);
}

TEST(WordTyping, AShiftWithAKeyBetweenOrTooSlowIsNoDoubleShift) {
    Typist between;
    between.type("ghbdtn");
    between.key({KeyKind::shift, true});
    between.key({KeyKind::hotkey});
    between.key({KeyKind::shift, false});
    between.key({KeyKind::shift, true});
    EXPECT_EQ(between.key({KeyKind::shift, false}).kind, JobKind::none);
    EXPECT_EQ(between.typing.keyBuf.size(), 6u);

    Typist slow;
    slow.type("ghbdtn");
    slow.key({KeyKind::shift, true});
    slow.key({KeyKind::shift, false});
    slow.now += doubleShiftWindow;
    slow.key({KeyKind::shift, true});
    EXPECT_EQ(slow.key({KeyKind::shift, false}).kind, JobKind::none);
    EXPECT_EQ(slow.typing.keyBuf.size(), 6u);
}

TEST(WordTyping, AProgramRuledOffKeepsNothingOfItsTyping) {
    Typist t;
    t.type("ghb");
    t.key({KeyKind::shift, true});
    t.key({KeyKind::shift, false});
    t.context.rule = ProgramMode::off;
    EXPECT_TRUE(RuledOff(t.typing, t.context));
    EXPECT_TRUE(t.typing.keyBuf.empty());
    EXPECT_TRUE(t.typing.shiftTimes.empty());
    t.context.rule = ProgramMode::nospell;
    EXPECT_FALSE(RuledOff(t.typing, t.context));
}

TEST(WordTyping, LeftAloneTypingAsksForNoFixByHand) {
    Typist t;
    t.type("ghbdtn");
    t.context.leftAlone = true;
    EXPECT_EQ(FixByHand(t.typing, t.context, false).kind, JobKind::none);
    EXPECT_EQ(t.typing.keyBuf.size(), 6u) << "the word stays for when it can be fixed";
}

}  // namespace
}  // namespace klv
