// The repair of a whole text as the keyboard hook would repair it word by word.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "lang/keyboard_layout.h"
#include "lang/switch_decision.h"
#include "lang/word_boundary.h"

namespace klv::cli {

// The layouts the options install, taken from the three given, and the one
// the text is typed on.
struct TextLayouts {
    InstalledLayouts installed;
    const Layout* current = nullptr;
};
TextLayouts textLayouts(const Options& options, const Layout& en, const Layout& ru, const Layout& uk);

// Every word (a maximal run of non-white space) repaired as at a Space with
// the current layout in the foreground; white space copied unchanged. The
// words before one in the text are the recent words of its window.
std::string fixText(std::string_view text, const TextLayouts& layouts, const Options& options,
                    const WordSet& exceptions);

}  // namespace klv::cli
