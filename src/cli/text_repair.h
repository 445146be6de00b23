// The repair of a whole text as the keyboard hook would repair it word by word.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"

namespace klv::cli {

// Every word (a maximal run of non-white space) repaired as at a Space with
// the layout of `active` in the foreground; white space copied unchanged.
std::string fixText(std::string_view text, const Layout& en, const Layout& alt, const Options& options,
                    const WordSet& exceptions);

}  // namespace klv::cli
