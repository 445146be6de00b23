/*
 * Works out the paths of the addon's files and keeps the program rules in step with their file on
 * disk. The paths come from the first absolute directory of the two given. Rules are reread only
 * when a fresh stat differs from the stamp held in the watch, so a look at an untouched file costs
 * one system call. The caller keeps one watch across calls, and its path must be set before
 * anything is looked at.
 */
#include "fcitx5/config_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "persistence/file_handles.h"

namespace klv {

namespace {

bool absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.modifiedNanos = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

}  // namespace

ConfigFiles configFiles(const char* xdgConfigHome, const char* home) {
    std::string base;
    if (absolute(xdgConfigHome))
        base = xdgConfigHome;
    else if (absolute(home))
        base = std::string(home) + "/.config";
    else
        return {};
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    ConfigFiles files;
    // A base of "/" becomes empty, giving "/klavorant" and not "//klavorant".
    files.directory = (base == "/" ? std::string() : base) + "/klavorant";
    files.ini = files.directory + "/klavorant.ini";
    files.exceptions = files.directory + "/isklyucheniya.txt";
    files.rules = files.directory + "/" + std::string(rulesFileName);
    return files;
}

RulesLook lookAtRules(RulesWatch& watch, std::int64_t nowNanos, bool now, std::string& error) {
    if (watch.path.empty()) return RulesLook::unchanged;
    // The first look never waits, whatever the clock reads, since lookedAt then holds no real
    // time.
    if (watch.looked && !now && nowNanos - watch.lookedAt < rulesLookInterval) return RulesLook::notDue;
    const bool firstLook = !watch.looked;
    watch.looked = true;
    watch.lookedAt = nowNanos;

    FileStamp stamp;
    struct stat st {};
    if (::stat(watch.path.c_str(), &st) == 0)
        stamp = stampOf(st);
    else if (errno != ENOENT && errno != ENOTDIR)
        stamp.error = errno;
    // A missing file's stamp equals the default one, so without firstLook its first look would
    // report unchanged.
    if (!firstLook && stamp == watch.stamp) return RulesLook::unchanged;
    // Stored before the read: a file that fails to read is not tried again until its stamp
    // changes.
    watch.stamp = stamp;
    ++watch.generation;
    // Cleared ahead of every return below, so rules from the earlier content never outlive it.
    watch.rules = {};
    if (stamp.error != 0) {
        error = std::strerror(stamp.error);
        return RulesLook::failed;
    }
    if (!stamp.exists) return RulesLook::reloaded;
    errno = 0;
    const std::optional<std::string> content = readWhole(watch.path, rulesFileLimit);
    if (!content) {
        error = std::strerror(errno);
        return RulesLook::failed;
    }
    watch.rules = parseProgramRules(*content);
    return RulesLook::reloaded;
}

}  // namespace klv
