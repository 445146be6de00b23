// Key sequences written the way a tester reads a keyboard: a letter is its
// key (a capital with Shift), "," is VK_OEM_COMMA, "/" VK_OEM_2 and "?" that
// key with Shift, ";" VK_OEM_1, "." VK_OEM_PERIOD, "[" VK_OEM_4, "'" VK_OEM_7,
// "`" VK_OEM_3, "-" VK_OEM_MINUS, "1" the digit key 1 (no entry in any
// layout).
#pragma once

#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"

namespace klv::testing {

inline std::vector<Key> keysOfNotation(std::string_view notation) {
    std::vector<Key> keys;
    for (char c : notation) {
        if (c >= 'a' && c <= 'z')
            keys.push_back({static_cast<std::uint16_t>(c - 'a' + 'A'), false});
        else if (c >= 'A' && c <= 'Z')
            keys.push_back({static_cast<std::uint16_t>(c), true});
        else if (c == ',')
            keys.push_back({188, false});
        else if (c == '/')
            keys.push_back({191, false});
        else if (c == '?')
            keys.push_back({191, true});
        else if (c == ';')
            keys.push_back({186, false});
        else if (c == '.')
            keys.push_back({190, false});
        else if (c == '[')
            keys.push_back({219, false});
        else if (c == '\'')
            keys.push_back({222, false});
        else if (c == '`')
            keys.push_back({192, false});
        else if (c == '-')
            keys.push_back({189, false});
        else if (c == '1')
            keys.push_back({49, false});
    }
    return keys;
}

}  // namespace klv::testing
