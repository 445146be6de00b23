// The second language while the program runs: the layout that reads it, and
// the change the user makes from the window or the notification-area menu.
#pragma once

#include <string_view>

#include "lang/keyboard_layout.h"
#include "pipeline/typing_state.h"

namespace klv {

// The layout of the second language ("uk"; Russian for any other value), its
// statistics pointed at the index carried inside the program. Without that
// index the layout has no statistics, as with a list that cannot be read.
Layout secondLayout(std::string_view layoutLang);

// Makes layoutLang ("ru" or "uk") the second language at once: the layout is
// rebuilt, the word in progress and the undo are forgotten (their keys were
// read with the other language) and the settings are saved. False, with
// nothing changed, for any other value or the language already in use.
bool setSecondLanguage(Pipeline& p, std::string_view layoutLang);

// The other of the two second languages: what the window's button switches to.
std::string_view otherSecondLanguage(std::string_view layoutLang);

}  // namespace klv
