// Conversion of finished text between the English and the second layout, token
// by token: each token's characters are read back as the keys that type them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"

namespace klv {

// Maximal runs of white space and of non-white space, in order.
std::vector<std::string> splitTokens(std::string_view text);

// The keys that type the token, one per code point; nothing when some code
// point has no key in the layout.
std::optional<std::vector<Key>> keysOf(const Layout& layout, std::string_view token);

std::string convertText(const Layout& en, const Layout& alt, const WordSet& exceptions, std::string_view text);

// Whether the last letter of the text is not a Latin one: converted text that
// ends in a Cyrillic word wants the second language's layout left in front.
bool endsInSecondLanguage(std::string_view text);

}  // namespace klv
