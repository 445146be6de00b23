// Where the addon keeps the settings and exceptions files: the user's
// configuration directory, in a folder of the program's name.
#pragma once

#include <string>
#include <string_view>

namespace klv {

struct ConfigFiles {
    std::string directory;  // empty when the user has no configuration directory
    std::string ini;
    std::string exceptions;
};

// $XDG_CONFIG_HOME/klavorant, or ~/.config/klavorant when that is unset or
// not absolute; either argument may be null.
ConfigFiles configFiles(const char* xdgConfigHome, const char* home);

}  // namespace klv
