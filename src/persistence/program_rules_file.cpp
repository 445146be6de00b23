#include "persistence/program_rules_file.h"

#include <cstdio>

#include "bridge/bridge.h"
#include "persistence/file_handles.h"
#include "persistence/file_replacing.h"

namespace klv {

namespace {

// Far beyond any list of programs a person keeps: a larger file is not read.
constexpr long rulesFileLimit = 1 << 20;

}  // namespace

std::string rulesPath(const Settings& settings) {
    return joinPath(directoryOf(settings.exePath), rulesFileName);
}

std::optional<ProgramRules> loadProgramRules(const std::string& path) {
    FileHandle file(openFile(path, "rb"));
    if (!file) return std::nullopt;
    std::string content;
    char chunk[16 * 1024];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got == 0) break;
        content.append(chunk, got);
        if (content.size() > static_cast<std::size_t>(rulesFileLimit)) return std::nullopt;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return parseProgramRules(content);
}

void writeDefaultRules(const std::string& path) {
    if (os::fileAbsent(path)) replaceFileWith(path, defaultRulesText());
}

bool saveProgramRules(const std::string& path, const ProgramRules& rules) {
    return replaceFileWith(path, programRulesText(rules));
}

}  // namespace klv
