// The second language a run starts with.
#pragma once

#include <span>
#include <string>

#include "bridge/bridge.h"
#include "persistence/settings.h"

namespace klv {

// The second language of this run, settled at start once the interface
// language is known: "uk" when the file says "uk", "ru" for any other value
// it gives. Without one, the language of the one layout of the two that is
// installed; with both or neither, Ukrainian for a Ukrainian interface and
// Russian for any other. The choice reaches the file with the next save.
std::string startLayoutLang(const Settings& settings, std::span<const os::Handle> installedLayouts);

}  // namespace klv
