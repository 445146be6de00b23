// The one line-length rule shared by every reader of line-based text: the word
// lists, the settings file and the exceptions file.
#pragma once

#include <cstddef>

namespace klv {

// Longest line, in bytes without its line feed; reading stops at a longer one.
inline constexpr std::size_t maxLineBytes = 65535;

}  // namespace klv
