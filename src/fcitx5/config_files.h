// Where the addon keeps the settings, exceptions and rules files: the user's
// configuration directory, in a folder of the program's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/program_rules.h"

namespace klv {

struct ConfigFiles {
    std::string directory;  // empty when the user has no configuration directory
    std::string ini;
    std::string exceptions;
    std::string rules;
};

// $XDG_CONFIG_HOME/klavorant, or ~/.config/klavorant when that is unset or
// not absolute; either argument may be null.
ConfigFiles configFiles(const char* xdgConfigHome, const char* home);

// What tells a file edited by hand from the one read before: an editor may
// write in place or put a new file in its place.
struct FileStamp {
    bool exists = false;
    std::int64_t modifiedNanos = 0;
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    int error = 0;  // why the file could not be looked at; 0 when it could, or is absent
    bool operator==(const FileStamp&) const = default;
};

// The rules file as last read, and when it was last looked at.
struct RulesWatch {
    std::string path;  // empty: there is no file to watch
    ProgramRules rules;
    FileStamp stamp;
    bool looked = false;
    std::int64_t lookedAt = 0;     // monotonic nanoseconds
    std::uint64_t generation = 0;  // counts the times the rules were read
};

inline constexpr std::int64_t rulesLookInterval = 1'000'000'000;  // ns

enum class RulesLook {
    notDue,     // looked at less than a second ago
    unchanged,  // the file is as it was
    reloaded,   // the rules are the file's new content (none for a missing file)
    failed,     // the file changed and cannot be read: no rules; error says why
};

// Looks at the file when asked to (a focus change) or a second after the
// last look, and reads it again when it changed. A missing file means no
// rules; so does one that cannot be read, and that is reported once, not at
// every look.
RulesLook lookAtRules(RulesWatch& watch, std::int64_t nowNanos, bool now, std::string& error);

}  // namespace klv
