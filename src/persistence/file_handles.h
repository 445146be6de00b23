// The program's files opened by UTF-8 paths, and closed on every way out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace klv {

// Files are named with UTF-8 paths inside the program; nullptr when the file
// cannot be opened. Modes: "rb", "wb" (truncates) and "ab".
std::FILE* openFile(const std::string& path, const char* mode);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Creates or truncates the file and writes the whole text. True only when
// every byte reached the file and it closed cleanly; otherwise the file is
// removed, since a part of the text is no use to anyone.
bool writeWhole(const std::string& path, std::string_view text);
// The whole file; nothing when it cannot be opened or read to its end, or
// holds more than limit bytes (the rest is not read then; errno EFBIG).
std::optional<std::string> readWhole(const std::string& path, std::size_t limit = SIZE_MAX);
// False when the file could not be removed.
bool removeFile(const std::string& path);

}  // namespace klv
