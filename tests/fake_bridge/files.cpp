// The file primitives of the fake bridge, on the real native file system:
// the Windows separator is mapped to the native one, as the settings files are.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bridge/bridge.h"
#include "fake_bridge/fake_system.h"

namespace klv::os {

namespace {

std::string nativePath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace

bool replaceFile(const std::string& from, const std::string& to) {
    fake::noteSystemCall("replaceFile");
    std::string text;
    if (std::FILE* file = std::fopen(nativePath(from).c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
        std::fclose(file);
    }
    fake::sys().replacingTexts.push_back(std::move(text));
    if (fake::sys().replaceFileFails) return false;
    return std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
}

std::optional<std::uint64_t> fileWriteTime(const std::string& path) {
    fake::noteSystemCall("fileWriteTime");
    struct stat info {};
    if (::stat(nativePath(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
}

bool fileAbsent(const std::string& path) {
    fake::noteSystemCall("fileAbsent");
    struct stat info {};
    return ::stat(nativePath(path).c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace klv::os
