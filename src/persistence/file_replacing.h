// Files rewritten whole and replaced in one step: the rules file when a rule
// is chosen from the menu, the exceptions file when a word is forgotten, the
// settings file at every save (saveSettings, declared with the settings).
#pragma once

#include <string>
#include <string_view>

#include "persistence/settings.h"

namespace klv {

// The text into a new file in the same folder, then that file moved over the
// old one, so the file is never seen half written. False when either step
// failed; the old file is then as it was and the new one gone.
bool replaceFileWith(const std::string& path, std::string_view text);

// Takes every line of the exceptions file that names the word as loading
// reads it (trimmed and lower-cased) out of the file; every other line stays
// byte for byte and in its order. The file is replaced by a new one written
// beside it, so it is never seen half written, and only when it holds the
// word. False when the file could not be read or replaced: then it is as it
// was.
bool forgetException(const Settings& settings, std::string_view word);

}  // namespace klv
