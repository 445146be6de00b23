// Windows whose typing the program leaves alone, wholly or in part: password
// fields, whose keys it must not even keep; windows of a process of a higher
// integrity level, which silently drop the input the program would send them
// (so a fix there would withhold the boundary key and then lose it); and the
// programs the rules per program name.
#pragma once

#include <cstdint>
#include <string_view>

#include "bridge/bridge.h"
#include "pipeline/typing_state.h"

namespace klv {

// An edit control (plain, rich, or a toolkit's subclass of either) that
// masks what is typed. Other classes use the same style bit for other things.
bool isPasswordEdit(std::u16string_view className, std::uint32_t style);

// Main thread, without stateMu: brings the record of what is in front up to
// date. The window, its layout and its focus are read at every key; what the
// window is (its program, class, integrity and rule) only when the window or
// its process changed. The rules file is looked at on such a change, and
// otherwise at most once a second.
void noteForeground(Pipeline& p, std::int64_t nowNanos);
// Start-up: the rules file beside the executable, written with the defaults
// when there is none.
void startProgramRules(Pipeline& p);
// The rules changed (read again, or set from the menu): the rule in front follows.
void applyRules(Pipeline& p);
enum class RuleChoice {
    noProgram,   // no program was in front: nothing changed
    saved,       // in force and in the file
    forThisRun,  // in force until the program closes: the file could not be read or written
};
// Makes mode the rule for the last program in front and writes the file. A
// file that is there but cannot be read is never written: the rule then holds
// for this run only.
RuleChoice setRuleInFront(Pipeline& p, ProgramMode mode);

}  // namespace klv
