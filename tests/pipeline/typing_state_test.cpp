#include "pipeline/typing_state.h"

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
        {0x04090409, &enLayout, &altLayout},  // US
        {0x08090809, &enLayout, &altLayout},  // UK English: only the low 10 bits count
        {0xF0020409, &enLayout, &altLayout},  // a variant layout of US English
        {0x04190419, &altLayout, &enLayout},  // Russian
        {0x04220422, &altLayout, &enLayout},  // Ukrainian, read with whatever second language is set
        {0x04070407, nullptr, nullptr},       // German
        {0x04150415, nullptr, nullptr},       // Polish
        {0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const LayoutPair pair = layoutFor(c.hkl);
        EXPECT_EQ(pair.current, c.current) << std::hex << c.hkl;
        EXPECT_EQ(pair.other, c.other) << std::hex << c.hkl;
    }
}

TEST(ResetWord, EmptiesTheWordAndLeavesAnEmptyOneEmpty) {
    keyBuf = {{os::vkA, false}, {'B', true}};
    resetWord();
    EXPECT_TRUE(keyBuf.empty());
    resetWord();
    EXPECT_TRUE(keyBuf.empty());
}

}  // namespace
}  // namespace klv
