// The Windows executable carries the data as RCDATA resources (the .rc.in
// files here). A resource is part of the mapped image: it is read where it
// lies, for the life of the process, and only the pages looked at are ever
// read from the disk.
#include <windows.h>

#include <string>

#include "lang/embedded/embedded_data.h"

namespace klv {

std::optional<std::span<const unsigned char>> embeddedData(std::string_view resourceName) {
    // The names are ASCII.
    const std::wstring name(resourceName.begin(), resourceName.end());
    // RT_RCDATA spelt out: the macro follows the UNICODE setting of the build.
    HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));
    if (found == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return std::nullopt;
    const void* bytes = LockResource(loaded);
    const DWORD size = SizeofResource(nullptr, found);
    if (bytes == nullptr || size == 0) return std::nullopt;
    return std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size);
}

}  // namespace klv
