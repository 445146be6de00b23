// Whether a typed key sequence was meant for the other keyboard layout.
#pragma once

#include <span>
#include <string>
#include <unordered_set>

#include "lang/keyboard_layout.h"

namespace klv {

// Lower-case words that are never switched or corrected.
using WordSet = std::unordered_set<std::string>;

bool ShouldSwitch(std::span<const Key> keys, const Layout& cur, const Layout& alt, const WordSet& exceptions);

}  // namespace klv
