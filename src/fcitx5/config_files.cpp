#include "fcitx5/config_files.h"

namespace klv {

namespace {

bool absolute(const char* path) {
    return path != nullptr && path[0] == '/';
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
    files.directory = (base == "/" ? std::string() : base) + "/klavorant";
    files.ini = files.directory + "/klavorant.ini";
    files.exceptions = files.directory + "/isklyucheniya.txt";
    return files;
}

}  // namespace klv
