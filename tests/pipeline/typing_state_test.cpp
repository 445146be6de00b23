/*
 * Checks which of the pipeline's layouts a keyboard handle is read with, that the reading kept
 * between keys follows its inputs, and that a typed word can be emptied. The tests work on the one
 * global pipeline, so those that replace its layouts, settings or front handle save the old values
 * first and put them back at the end. Readings are compared by address with the pipeline's own
 * layout members, not by content.
 */
#include "pipeline/typing_state.h"
#include "pipeline/hook_procedures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace klv {
namespace {

TEST(LayoutFor, ReadsEnglishWithTheEnglishLayoutAndBothNativeLanguagesWithTheSecond) {
    struct Case {
        os::Handle hkl;
        const Layout* current;
        const Layout* other;
    };
    // The language sits in the low ten bits: 0x0409 and 0x0809 both reduce to 0x009, English,
    // while 0x0419 gives 0x019 and 0x0422 gives 0x022. A language that is none of these three
    // expects null for both layouts, as does a zero handle.
    const Case cases[] = {
        {0x04090409, &pipeline.enLayout, &pipeline.altLayout},  // US
        {0x08090809, &pipeline.enLayout, &pipeline.altLayout},  // UK English: only the low 10 bits count
        {0xF0020409, &pipeline.enLayout, &pipeline.altLayout},  // a variant layout of US English
        {0x04190419, &pipeline.altLayout, &pipeline.enLayout},  // Russian
        {0x04220422, &pipeline.altLayout, &pipeline.enLayout},  // Ukrainian, read with whatever second language is set
        {0x04070407, nullptr, nullptr},                         // German
        {0x04150415, nullptr, nullptr},                         // Polish
        {0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const LayoutReading pair = layoutFor(pipeline, c.hkl);
        EXPECT_EQ(pair.current, c.current) << std::hex << c.hkl;
        EXPECT_EQ(pair.other, c.other) << std::hex << c.hkl;
    }
}

TEST(LayoutFor, WithRussianAndUkrainianBothBuiltReadsEachAsItselfAgainstTheOtherTwo) {
    // Only the contents of the members are exchanged, so the addresses taken below stay valid
    // through the test and after the restore.
    Layout alt = std::exchange(pipeline.altLayout, MakeRU());
    Layout third = std::exchange(pipeline.thirdLayout, MakeUK());
    const Layout* ru = &pipeline.altLayout;
    const Layout* uk = &pipeline.thirdLayout;
    const Layout* en = &pipeline.enLayout;
    const struct {
        os::Handle hkl;
        const Layout *current, *other, *third;
    } cases[] = {
        {0x04090409, en, ru, uk},  // English against the preferred Russian first
        {0x04190419, ru, en, uk},
        {0x04220422, uk, en, ru},  // Ukrainian as itself, though Russian is the second language
    };
    for (const auto& c : cases) {
        const LayoutReading reading = layoutFor(pipeline, c.hkl);
        EXPECT_EQ(reading.current, c.current) << std::hex << c.hkl;
        EXPECT_EQ(reading.other, c.other) << std::hex << c.hkl;
        EXPECT_EQ(reading.third, c.third) << std::hex << c.hkl;
        // The preferred layout does not follow the handle: it stays Russian even in the row where
        // Ukrainian is current.
        EXPECT_EQ(reading.preferred, ru) << std::hex << c.hkl;
    }
    // The checks above are EXPECT, not ASSERT, so a mismatch still reaches this restore and later
    // tests do not inherit these layouts.
    pipeline.altLayout = std::move(alt);
    pipeline.thirdLayout = std::move(third);
}

// A key's context keeps the reading of the language in front from key to
// key: after each change of what the reading depends on it is still the one
// layoutFor gives.
TEST(TypingContext, ReadsKeysAsLayoutForDoesAfterEveryChange) {
    Layout alt = std::exchange(pipeline.altLayout, MakeRU());
    Layout third = std::move(pipeline.thirdLayout);
    const std::string second = pipeline.settings.layoutLang;
    const os::Handle hkl = pipeline.front.hkl;
    pipeline.typing = {};
    // The steps build on each other: each changes one input and leaves the rest as the earlier
    // steps set it, so their order is part of the test. The third layout, for instance, is built
    // while Ukrainian is both in front and the second language. The lambdas capture nothing, which
    // lets them convert to plain function pointers.
    const struct {
        const char* change;
        void (*apply)();
    } steps[] = {
        {"English in front", [] { pipeline.front.hkl = 0x04090409; }},
        {"Russian in front", [] { pipeline.front.hkl = 0x04190419; }},
        {"Ukrainian in front", [] { pipeline.front.hkl = 0x04220422; }},
        {"Ukrainian the second language", [] { pipeline.settings.layoutLang = "uk"; }},
        {"the third layout built", [] { pipeline.thirdLayout = MakeRU(); }},
        {"Russian the second language again", [] { pipeline.settings.layoutLang = "ru"; }},
        {"English in front again", [] { pipeline.front.hkl = 0x04090409; }},
        {"the third layout gone", [] { pipeline.thirdLayout = Layout{}; }},
        {"German in front", [] { pipeline.front.hkl = 0x04070407; }},
    };
    for (const auto& step : steps) {
        step.apply();
        const LayoutReading expected = layoutFor(pipeline, pipeline.front.hkl);
        // The first key comes right after the change and must not get the old reading; the second
        // comes with nothing changed and must get the same reading again.
        for (int key = 0; key < 2; ++key) {
            const LayoutReading reading = typingContext(pipeline).reading;
            EXPECT_EQ(reading.current, expected.current) << step.change << ", key " << key;
            EXPECT_EQ(reading.other, expected.other) << step.change << ", key " << key;
            EXPECT_EQ(reading.third, expected.third) << step.change << ", key " << key;
            EXPECT_EQ(reading.preferred, expected.preferred) << step.change << ", key " << key;
        }
    }
    pipeline.altLayout = std::move(alt);
    pipeline.thirdLayout = std::move(third);
    pipeline.settings.layoutLang = second;
    pipeline.front.hkl = hkl;
    pipeline.typing = {};
}

TEST(ResetWord, EmptiesTheWordAndLeavesAnEmptyOneEmpty) {
    pipeline.typing.word.keyBuf = {{os::vkA, false}, {'B', true}};
    resetWord(pipeline.typing.word);
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    // The second call meets a word that is already empty.
    resetWord(pipeline.typing.word);
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
}

}  // namespace
}  // namespace klv
