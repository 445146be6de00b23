#include "lang/keyboard_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace klv {
namespace {

std::vector<Key> keysFor(std::string_view letters) {
    std::vector<Key> keys;
    for (char c : letters) keys.push_back({static_cast<std::uint16_t>(c - 'a' + 'A'), false});
    return keys;
}

TEST(Text, ReadsTheSameKeysInEveryLayout) {
    auto keys = keysFor("ghbdtn");
    EXPECT_EQ(Text(MakeEN(), keys), "ghbdtn");
    EXPECT_EQ(Text(MakeRU(), keys), "привет");
    EXPECT_EQ(Text(MakeUK(), keys), "привет");
    keys[0].Upper = true;
    EXPECT_EQ(Text(MakeEN(), keys), "Ghbdtn");
    EXPECT_EQ(Text(MakeRU(), keys), "Привет");
}

}  // namespace
}  // namespace klv
