/*
 * Checks how typed keys become jobs: fixes of words typed in the wrong layout, undos, fixes by
 * hand and requests on the selection. A simulated typist turns plain text into timed key events,
 * passes each to TypeKey together with one WordTyping and one TypingContext, and keeps the latest
 * job that asks for something. Most tests are tables of scenes, each run on a fresh typist, since
 * both the typing state and the context carry over from key to key. A fix can be undone only after
 * FixDone has reported it, so the undo tests call that between typing and the double Shift.
 */
#include "typing/word_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lang/embedded/embedded_data.h"
#include "lang/statistics_index.h"

namespace klv {
namespace {

// Owns the three layouts by value. Readings and jobs refer to them by address, so the tests
// compare pointers to these members and the object must not move once those pointers are taken.
struct Built {
    Layout en = MakeEN();
    Layout ru = MakeRU();
    Layout uk = MakeUK();
};

// Fills the layouts on the first call and returns the same object from then on. That keeps the
// statistics from being unpacked again for each test and gives every caller the same layout
// addresses.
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

// The order is English, Russian, Ukrainian, and a null pointer in a place means that layout is not
// built. As a namespace-scope object it calls built() during static initialization, before main
// runs.
const TypingLayouts allThree{&built().en, &built().ru, &built().uk};

// Gives the Windows virtual-key code of the US key that types c. Letter codes equal the capital's
// ASCII code, so 'g' and 'G' both give 0x47; Shift is passed separately. A character not listed,
// such as a digit, gives 0, so a new case that uses one needs an entry here first.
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
        case '/':
            return 0xBF;
        // Both characters sit on one key; type() tells them apart by Shift.
        case '-':
        case '_':
            return 0xBD;
        default:
            return 0;
    }
}

// One place of typing, with the keys of a US keyboard.
struct Typist {
    WordTyping typing;
    TypingContext context;
    // Simulated time in nanoseconds. Only key() and tests that add to it move it on, so no test
    // depends on the real clock.
    std::int64_t now = 1'000'000'000;
    job last;  // the latest job asked for

    explicit Typist(std::string_view language = "en") { under(language); }
    // Changes the layout reading and leaves the typing state as it is, so a scene can switch
    // layouts in the middle of a word or between words. Russian is the second language in every
    // case; under "ru" itself the other layout is English.
    void under(std::string_view language) {
        context.reading = ReadLayout(allThree, language, "ru");
        context.en = &built().en;
    }
    // Stamps the key 50 ms after the previous one and feeds it in. A double Shift is four events,
    // so its first press and last release lie 150 ms apart, which has to stay inside
    // doubleShiftWindow.
    job key(TypedKey k) {
        now += 50'000'000;
        k.atNanos = now;
        job j = TypeKey(typing, k, context);
        // A key that asks for nothing does not overwrite the latest job, so a scene may go on
        // typing after the fix it is checked for.
        if (j.kind != JobKind::none) last = j;
        return j;
    }
    // Letters (a capital with Shift), punctuation keys, and a space, tab or
    // newline as the boundary.
    job type(std::string_view text, bool capsLock = false) {
        // Ends up as the answer to the final character only; a fix made at an earlier boundary in
        // the text is found in last.
        job j;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n') {
                const std::uint16_t vk = c == ' ' ? typingKey::space : c == '\t' ? typingKey::tab : typingKey::enter;
                j = key({KeyKind::boundary, true, vk, false, capsLock});
            } else {
                // The underscore counts as a capital because it is the hyphen key with Shift.
                const bool upper = (c >= 'A' && c <= 'Z') || c == '_';
                // Caps Lock reverses what Shift does to a letter. For "hELLO" with Caps Lock on, h
                // needs Shift and the other four letters do not, which is just how the accident
                // happens on a keyboard.
                j = key({KeyKind::wordKey, true, vkOf(c), upper != capsLock, capsLock});
            }
        }
        return j;
    }
    // Presses and releases Shift twice and returns the answer to the second release, the event at
    // which a double Shift is recognized.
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
        // A plain function pointer is enough because the scenes capture nothing; all they change
        // is the typist passed in.
        void (*scene)(Typist&);
        const char* fixed;  // nullptr: no fix
    };
    // The keys g h b d t n type "привет" on the Russian layout, so the scenes differ only in what
    // happens around those six keys.
    const Case cases[] = {
        {"a wrong-layout word", [](Typist& t) { t.type("ghbdtn "); }, "привет"},
        {"a right word", [](Typist& t) { t.type("hello "); }, nullptr},
        {"a Backspace takes a key away",
         [](Typist& t) {
             // One n too many: the Backspace has to take back exactly one key for the space to
             // find "ghbdtn".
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
             // Typing is allowed again before the space arrives, yet the word must stay alone: its
             // first two keys were never taken, and judging "bdtn" would judge a fragment.
             t.context.leftAlone = false;
             t.type("bdtn ");
         },
         nullptr},
        {"a word begun in another place is forgotten",
         [](Typist& t) {
             t.type("ghbdtn");
             // The change is noticed with the next key, here the space, which must not judge keys
             // that went to another place.
             t.context.place = 7;
             t.type(" ");
         },
         nullptr},
        {"more keys than a word holds",
         [](Typist& t) {
             // Types one key more than the limit, with no boundary before the next word. The fix
             // must be exactly "привет", so none of these keys may survive the overflow; a single
             // z left over would add a "я" in front.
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
        // The fix uses the word up; keys left here would be counted into the next word.
        EXPECT_TRUE(t.typing.keyBuf.empty()) << c.name;
    }
}

// A short word says too little to be judged alone, so it waits in runWords and is switched
// together with the next word that is. The cases fix which words may wait and what makes them stop
// waiting.
TEST(WordTyping, ShortWordsOfARunGoWithTheWordSwitchedAfterThem) {
    struct Case {
        const char* name;
        void (*scene)(Typist&);
        const char* orig;  // of the last fix; nullptr: no fix at all
        const char* fixed;
    };
    // Punctuation keys can be letters on the other side: in "levf./" the period key gives "ю" and
    // the slash key gives a period, hence "думаю.". In "f b d vjcrdt" three short words precede
    // the switched one, so the oldest, f, drops out and the fix starts at b.
    const Case cases[] = {
        {"a one-letter word", [](Typist& t) { t.type("d vjcrdt "); }, "d vjcrdt", "в москве"},
        {"a capital one, the period key read as the letter it is there", [](Typist& t) { t.type("Z levf. "); },
         "Z levf.", "Я думаю"},
        {"a capital one before a sentence's end", [](Typist& t) { t.type("Z levf./ "); }, "Z levf./", "Я думаю."},
        {"two short words", [](Typist& t) { t.type("b d vjcrdt "); }, "b d vjcrdt", "и в москве"},
        {"no more than two wait", [](Typist& t) { t.type("f b d vjcrdt "); }, "b d vjcrdt", "и в москве"},
        {"the blanks between stay as typed", [](Typist& t) { t.type("d \t vjcrdt "); }, "d \t vjcrdt", "в \t москве"},
        {"Enter after the switched word", [](Typist& t) { t.type("d vjcrdt\n"); }, "d vjcrdt", "в москве"},
        {"the short word goes to the layout the switched word went to", [](Typist& t) { t.type("s ghbdsn "); },
         "s ghbdsn", "і привіт"},
        {"an English word before an English word", [](Typist& t) { t.type("a test "); }, nullptr, nullptr},
        {"an English a before a switched word stays", [](Typist& t) { t.type("a ghbdtn "); }, "ghbdtn", "привет"},
        {"a word judged alone ends the run", [](Typist& t) { t.type("d test vjcrdt "); }, "vjcrdt", "москве"},
        {"a fix ends the run", [](Typist& t) { t.type("d ghbdtn vbh "); }, "vbh", "мир"},
        {"Enter ends the run", [](Typist& t) { t.type("d\nvjcrdt "); }, "vjcrdt", "москве"},
        {"a click ends the run",
         [](Typist& t) {
             t.type("d ");
             // A click is not a key event, so the scene calls directly the function that forgets
             // the word and the undo.
             forgetWordAndUndo(t.typing);
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"a cursor key ends the run",
         [](Typist& t) {
             t.type("d ");
             t.key({KeyKind::other});
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"a shortcut ends the run",
         [](Typist& t) {
             t.type("d ");
             t.key({KeyKind::shortcut});
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"another place ends the run",
         [](Typist& t) {
             t.type("d ");
             t.context.place = 7;
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"a Backspace into the blank ends the run",
         [](Typist& t) {
             t.type("d ");
             // No key of a new word has been typed yet, so this Backspace removes the blank
             // itself, and the stored run no longer matches the text before the cursor.
             t.key({KeyKind::backspace});
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"a Backspace inside the word keeps it",
         [](Typist& t) {
             t.type("d vjcrdtt");
             t.key({KeyKind::backspace});
             t.type(" ");
         },
         "d vjcrdt", "в москве"},
        {"a word typed under another layout is not read again",
         [](Typist& t) {
             // Under the Russian layout the d key has already typed "в", so reading that key again
             // as an English one would replace text that was right.
             t.under("ru");
             t.type("d ");
             t.under("en");
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"where only keys are taken the short word stays",
         [](Typist& t) {
             t.context.keysOnly = true;
             t.type("d vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"a fix by hand ends the run",
         [](Typist& t) {
             t.type("d ghb");
             // The fix by hand takes "ghb", and the d waiting before it must not then join the fix
             // of the next word.
             t.doubleShift();
             t.type(" vjcrdt ");
         },
         "vjcrdt", "москве"},
        {"a Caps Lock accident is mended in the short word too", [](Typist& t) { t.type("D vJCRDT ", true); },
         "D vJCRDT", "в Москве"},
        {"but not in one typed before Caps Lock went on",
         [](Typist& t) {
             // The d is typed without Caps Lock and keeps its case as "в". In the case before, D
             // came out as a capital only because of Caps Lock, so it is mended to a small "в" as
             // well.
             t.type("d ");
             t.type("vJCRDT ", true);
         },
         "d vJCRDT", "в Москве"},
        {"a front end that could not act ends the run",
         [](Typist& t) {
             t.context.canAct = false;
             t.type("d ");
             t.context.canAct = true;
             t.type("vjcrdt ");
         },
         "vjcrdt", "москве"},
    };
    for (const Case& c : cases) {
        Typist t;
        c.scene(t);
        if (!c.orig) {
            EXPECT_EQ(t.last.kind, JobKind::none) << c.name << ": " << t.last.orig << " -> " << t.last.fixed;
            continue;
        }
        // The original text shows exactly which waiting words were taken, with the blanks between
        // them and without the boundary after the last word.
        EXPECT_EQ(t.last.orig, c.orig) << c.name;
        EXPECT_EQ(t.last.fixed, c.fixed) << c.name;
        EXPECT_TRUE(t.typing.runWords.empty()) << c.name << ": a fix ends the run";
    }
}

TEST(WordTyping, TheUndoOfARunRestoresAllOfItAndLearnsTheSwitchedWordOnly) {
    Typist t;
    const job fix = t.type("b d vjcrdt ");
    ASSERT_EQ(fix.kind, jobAuto);
    EXPECT_EQ(fix.switchTo, SwitchTarget::toSecond);
    EXPECT_EQ(fix.learned, "vjcrdt");
    // Reports that the whole replacement was made, which is what lets the next double Shift undo
    // it.
    FixDone(t.typing, fix, true);
    t.type(" ");
    const job undo = t.doubleShift();
    ASSERT_EQ(undo.kind, jobUndo);
    EXPECT_EQ(undo.orig, "и в москве");
    EXPECT_EQ(undo.fixed, "b d vjcrdt");
    // Two spaces are erased after the words: the boundary that triggered the fix and the one typed
    // after it.
    EXPECT_EQ(erasedText(undo), "и в москве  ");
    EXPECT_EQ(undo.switchTo, SwitchTarget::toEnglish);
    // Only the word that was judged is learned; b and d merely went along with it.
    EXPECT_EQ(undo.learned, "vjcrdt");
}

TEST(WordTyping, AHyphenatedWordIsJudgedWhole) {
    struct Case {
        const char* name;
        const char* typed;
        const char* fixed;  // nullptr: no fix
    };
    const Case cases[] = {
        {"из-за typed on English keys", "bp-pf ", "из-за"},
        {"a capital one", "Bp-pf ", "Из-за"},
        {"both parts switched", "ghbdtn-vbh ", "привет-мир"},
        {"an English hyphenated word stays", "built-in ", nullptr},
        {"another", "well-known ", nullptr},
        {"one part a word here", "ghbdtn-end ", nullptr},
        {"a word ending in a hyphen", "end- ", nullptr},
        {"a hyphen alone", "- ", nullptr},
        {"two hyphens", "-- ", nullptr},
        {"an underscore joins no word", "end_end ", nullptr},
    };
    for (const Case& c : cases) {
        Typist t;
        t.type(c.typed);
        if (!c.fixed) {
            EXPECT_EQ(t.last.kind, JobKind::none) << c.name << ": " << t.last.fixed;
            continue;
        }
        EXPECT_EQ(t.last.kind, jobAuto) << c.name;
        // Cuts off the typed space, since the boundary is not part of the job's original text.
        EXPECT_EQ(t.last.orig, std::string_view(c.typed).substr(0, std::string_view(c.typed).size() - 1)) << c.name;
        EXPECT_EQ(t.last.fixed, c.fixed) << c.name;
    }
    // type() still takes US key names, so the same keys now read as Russian letters and the fix
    // goes the other way.
    Typist russian("ru");
    const job fix = russian.type("built-in ");
    EXPECT_EQ(fix.orig, "игшде-шт");
    EXPECT_EQ(fix.fixed, "built-in") << "the keys of built-in on the Russian layout";
}

TEST(WordTyping, CapsLockLeavesTheHyphenAHyphen) {
    Typist t;
    // Caps Lock on, no Shift: a capital A, and still a hyphen.
    t.key({KeyKind::wordKey, true, 'A', false, true});
    // Built by hand because type() reverses Shift whenever Caps Lock is on, which would turn this
    // key into an underscore.
    t.key({KeyKind::wordKey, true, 0xBD, false, true});
    ASSERT_EQ(t.typing.keyBuf.size(), 2u);
    EXPECT_TRUE(t.typing.keyBuf[0].Upper);
    EXPECT_FALSE(t.typing.keyBuf[1].Upper);
    EXPECT_TRUE(WordKey(0xBD));
    EXPECT_FALSE(capsLockKey(0xBD));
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
    // The first letter came out small and the rest capital; mending swaps the case of each, and no
    // layout changes. The next word needs both the mending and the switch.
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
    // One key for each letter of the word; the boundary is not among them.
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
    // Counts only the spaces typed after the fix. The erased text below has three, because it also
    // includes the boundary.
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
    // Each case differs from an undoable fix in one respect: the boundary, the report to FixDone,
    // or what is typed afterwards. An empty string types nothing.
    for (const Case& c : cases) {
        Typist t;
        FixDone(t.typing, t.type(c.text), c.whole);
        t.type(c.after);
        const job j = t.doubleShift();
        // Rules out the undo and leaves open which job comes instead, since the case ending in z
        // leaves a new word being typed.
        EXPECT_NE(j.kind, jobUndo) << c.name;
    }
}

TEST(WordTyping, DoubleShiftFixesTheWordAsItWasTyped) {
    Typist t;
    t.type("ghbdtn");
    // The keys were typed on the English layout, so the job must still read them as "ghbdtn" and
    // go to Russian, whatever layout is current when Shift is released.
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
    // The key falls between a press and a release of Shift, so that Shift was part of a
    // combination and cannot be the first half of a double Shift.
    between.key({KeyKind::hotkey});
    between.key({KeyKind::shift, false});
    between.key({KeyKind::shift, true});
    EXPECT_EQ(between.key({KeyKind::shift, false}).kind, JobKind::none);
    EXPECT_EQ(between.typing.keyBuf.size(), 6u);

    Typist slow;
    slow.type("ghbdtn");
    slow.key({KeyKind::shift, true});
    slow.key({KeyKind::shift, false});
    // The typist's own 50 ms steps come on top, so the second Shift lies past the window whether
    // time is counted from the press or from the release.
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
    // The call both answers the question and clears the state, so the checks after it depend on it
    // having run.
    EXPECT_TRUE(RuledOff(t.typing, t.context));
    EXPECT_TRUE(t.typing.keyBuf.empty());
    EXPECT_TRUE(t.typing.shiftTimes.empty());
    // Another rule for the program does not count as ruled off.
    t.context.rule = ProgramMode::nospell;
    EXPECT_FALSE(RuledOff(t.typing, t.context));
}

TEST(WordTyping, LeftAloneTypingAsksForNoFixByHand) {
    Typist t;
    t.type("ghbdtn");
    t.context.leftAlone = true;
    // Called directly, without a double Shift, so the refusal is shown to come from the fix itself
    // and not from how the Shift keys are recognized.
    EXPECT_EQ(FixByHand(t.typing, t.context, false).kind, JobKind::none);
    EXPECT_EQ(t.typing.keyBuf.size(), 6u) << "the word stays for when it can be fixed";
}

}  // namespace
}  // namespace klv
