/*
 * Carries the rules between disk and memory as one whole string, parsed after a read and rebuilt
 * in full before a replace.
 */
#include "persistence/program_rules_file.h"

#include "bridge/bridge.h"
#include "persistence/file_handles.h"
#include "persistence/file_replacing.h"

namespace klv {

std::string rulesPath(const Settings& settings) {
    return joinPath(directoryOf(settings.exePath), rulesFileName);
}

std::optional<ProgramRules> loadProgramRules(const std::string& path) {
    const std::optional<std::string> content = readWhole(path, rulesFileLimit);
    // An empty file still reaches the parser; one past rulesFileLimit ends here like an unreadable
    // one.
    if (!content) return std::nullopt;
    return parseProgramRules(*content);
}

void writeDefaultRules(const std::string& path) {
    // A failed write is not reported to the caller.
    if (os::fileAbsent(path)) replaceFileWith(path, defaultRulesText());
}

bool saveProgramRules(const std::string& path, const ProgramRules& rules) {
    return replaceFileWith(path, programRulesText(rules));
}

}  // namespace klv
