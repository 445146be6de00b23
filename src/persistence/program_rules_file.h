// The rules per program in programmy.txt beside the executable: read, written
// in one replace, and the defaults written where there is no file.
#pragma once

#include <optional>
#include <string>

#include "persistence/program_rules.h"
#include "persistence/settings.h"

namespace klv {

// The rules per program, in their own file beside the other two.
std::string rulesPath(const Settings& settings);
// None when the file cannot be read (or is absent).
std::optional<ProgramRules> loadProgramRules(const std::string& path);
// Writes the default rules when no file is there. A file that is there is
// never touched: a rule the user deleted stays deleted.
void writeDefaultRules(const std::string& path);
// The whole text into a new file in the same folder, then that file put in
// the old one's place in one step; false when either step failed, and then
// the old file is as it was.
bool saveProgramRules(const std::string& path, const ProgramRules& rules);

}  // namespace klv
