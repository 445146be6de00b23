// Unicode text on the system clipboard.
#pragma once

#include <string>
#include <string_view>

namespace klv {

struct ClipboardText {
    std::string text;
    bool ok = false;
};
ClipboardText clipText();
void setClip(std::string_view text);

}  // namespace klv
