#include "pipeline/typing_state.h"
#include "pipeline/hook_procedures.h"

#include <gtest/gtest.h>

namespace klv {
namespace {

TEST(LayoutFor, ReadsEnglishWithTheEnglishLayoutAndBothNativeLanguagesWithTheSecond) {
    struct Case {
        os::Handle hkl;
        const Layout* current;
        const Layout* other;
    };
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

TEST(ResetWord, EmptiesTheWordAndLeavesAnEmptyOneEmpty) {
    pipeline.typing.word.keyBuf = {{os::vkA, false}, {'B', true}};
    resetWord(pipeline.typing.word);
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
    resetWord(pipeline.typing.word);
    EXPECT_TRUE(pipeline.typing.word.keyBuf.empty());
}

}  // namespace
}  // namespace klv
