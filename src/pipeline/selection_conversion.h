// Conversion of the selected text of the foreground application.
#pragma once

#include <cstddef>

#include "bridge/bridge.h"
#include "lang/keyboard_layout.h"
#include "pipeline/typing_state.h"

namespace klv {

inline constexpr std::size_t selectionLimit = 4000;  // code points

// Copies the selection, converts it, types it over the selection, switches the
// layout to match and puts the user's whole clipboard back, whatever became of
// the copy. Blocks until done.
void convertSelection(Pipeline& p, os::Handle window, const Layout* from, const Layout* to);

}  // namespace klv
