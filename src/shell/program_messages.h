// What the program's window handles beside its controls: the work the hooks
// post (jobs, the toggle, quitting), the check that keeps the hooks alive, and
// the session and power notifications after which the hooks are installed
// again. All of it reaches the window procedure, so a modal loop of the
// program (a message box, moving the window, its system menu) handles it too.
#pragma once

#include "shell/shell.h"

namespace klv {

// Installs both hooks, the timer that checks them and the notifications that
// renew them, for the shell's window. False when a hook could not be
// installed; none is left then.
bool startWatchingInput(Shell& shell);
// True when the message was one of the above, with the window procedure's
// result in result.
bool handleProgramMessage(Shell& shell, UINT message, WPARAM wParam, LRESULT& result);

}  // namespace klv
