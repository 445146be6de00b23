// The low-level hook procedures: thin adapters that decode what Windows hands
// them and pass it to the pipeline's handlers. A hook procedure carries no
// pointer of its own, so the program's one pipeline lives here, beside them.
#pragma once

#include <cstdint>

#include "pipeline/typing_state.h"

namespace klv {

extern Pipeline pipeline;

std::intptr_t keyboardProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept;
std::intptr_t mouseProc(int code, std::uintptr_t wParam, std::intptr_t lParam) noexcept;

}  // namespace klv
