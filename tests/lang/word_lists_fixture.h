// The shipped word lists, loaded once per test binary.
#pragma once

#include "lang/keyboard_layout.h"

namespace klv::testing {

const Layout& loadedEN();
const Layout& loadedRU();
const Layout& loadedUK();

}  // namespace klv::testing
