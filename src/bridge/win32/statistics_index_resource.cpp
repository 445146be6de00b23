// The statistics indexes travel inside Klavorant.exe as RCDATA resources (see
// statistics_index.rc.in). A resource is part of the mapped image: it is read
// where it lies, for the life of the process, and only the pages of the words
// looked up are ever read from the disk.
#include <windows.h>

#include "lang/statistics_index.h"

namespace klv {

namespace {

const wchar_t* resourceName(std::string_view listName) {
    if (listName == "en.txt.gz") return L"EN_STATS";
    if (listName == "ru.txt.gz") return L"RU_STATS";
    if (listName == "uk.txt.gz") return L"UK_STATS";
    return nullptr;
}

}  // namespace

std::optional<std::span<const unsigned char>> embeddedStatisticsIndex(std::string_view listName) {
    const wchar_t* resource = resourceName(listName);
    if (resource == nullptr) return std::nullopt;
    // RT_RCDATA spelt out: the macro follows the UNICODE setting of the build.
    HRSRC found = FindResourceW(nullptr, resource, MAKEINTRESOURCEW(10));
    if (found == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return std::nullopt;
    const void* bytes = LockResource(loaded);
    const DWORD size = SizeofResource(nullptr, found);
    if (bytes == nullptr || size == 0) return std::nullopt;
    return std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size);
}

}  // namespace klv
