// Unicode text on the system clipboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace klv {

// The clipboard's Unicode text as UTF-8. None when the clipboard cannot be
// opened, holds no Unicode text, or its memory cannot be locked; a lone NUL
// is an empty text.
std::optional<std::string> clipText();
void setClip(std::string_view text);

}  // namespace klv
