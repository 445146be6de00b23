// The learned-words dialog: the words the program leaves alone, listed in
// alphabetical order, with a field to add one and Forget for those selected.
#pragma once

#include <windows.h>

#include "shell/shell.h"

namespace klv {

inline constexpr wchar_t learnedWordsClassName[] = L"Klavorant2Learned";

// Opens the dialog, or brings it to the front when it is open already. It
// lives in the program's message loop like the main window: nothing waits
// for the user, and no lock is held between the user's actions. The open
// dialog is the shell's learned.dialog, which the message loop gives the
// keyboard navigation of a dialog.
void showLearnedWords(Shell& shell);

}  // namespace klv
