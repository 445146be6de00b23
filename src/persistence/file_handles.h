// The program's files opened by UTF-8 paths, and closed on every way out.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace klv {

// Files are named with UTF-8 paths inside the program; nullptr when the file
// cannot be opened. Modes: "rb", "wb" (truncates) and "ab".
std::FILE* openFile(const std::string& path, const char* mode);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace klv
