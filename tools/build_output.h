// How the build's generators write what they made.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "persistence/file_handles.h"

namespace klv::tools {

// Written beside and renamed, so that a failed run leaves no half file that a
// later build would take for finished. False, with the reason on standard
// error under the tool's name, when either step failed.
inline bool writeBuildOutput(const char* tool, const std::string& out, std::string_view bytes) {
    const std::string partial = out + ".partial";
    if (!writeWhole(partial, bytes)) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, partial.c_str());
        return false;
    }
    std::remove(out.c_str());
    if (std::rename(partial.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot rename %s to %s\n", tool, partial.c_str(), out.c_str());
        return false;
    }
    return true;
}

}  // namespace klv::tools
