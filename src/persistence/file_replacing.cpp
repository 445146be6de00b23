/*
 * Rewrites text files by writing a ".new" neighbour in full and then swapping it in; saving
 * settings and forgetting a word both go through that one step. Forgetting builds the complete new
 * text in memory before anything is written. Saving settings drops the result, so its caller
 * learns nothing of a failure.
 */
#include "persistence/file_replacing.h"

#include <optional>

#include "bridge/bridge.h"
#include "lang/unicode.h"
#include "persistence/file_handles.h"

namespace klv {

bool replaceFileWith(const std::string& path, std::string_view text) {
    const std::string fresh = path + ".new";
    if (!writeWhole(fresh, text)) return false;
    if (os::replaceFile(fresh, path)) return true;
    // A failed writeWhole has already removed its own file; after a failed swap that is left to
    // this function.
    removeFile(fresh);
    return false;
}

void saveSettings(const Settings& settings) {
    if (settings.iniUnreadable) return;
    replaceFileWith(iniPath(settings), settingsText(settings));
}

bool forgetException(const Settings& settings, std::string_view word) {
    const std::string path = excPath(settings);
    // No file holds no word; a file that is there but cannot be read fails below.
    if (os::fileAbsent(path)) return true;
    const std::optional<std::string> bytes = readWhole(path);
    if (!bytes) return false;
    const std::string forgotten = lowerCase(trimWhiteSpace(word));
    std::string kept;
    kept.reserve(bytes->size());
    bool found = false;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        // The line feed stays with its line, so kept lines are copied unchanged.
        const std::size_t end = lf == std::string_view::npos ? rest.size() : lf + 1;
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end);
        // An empty word would otherwise match blank lines and take them out.
        if (!forgotten.empty() && lowerCase(trimWhiteSpace(line)) == forgotten) {
            found = true;
            continue;
        }
        kept.append(line);
    }
    if (!found) return true;
    return replaceFileWith(path, kept);
}

}  // namespace klv
