// The word lists travel inside Klavorant.exe as RCDATA resources (see
// word_lists.rc.in); the mapped image keeps them for the life of the process.
#include <windows.h>

#include "lang/word_statistics.h"

namespace klv {

namespace {

const wchar_t* resourceName(std::string_view name) {
    if (name == "en.txt.gz") return L"EN_TXT_GZ";
    if (name == "ru.txt.gz") return L"RU_TXT_GZ";
    if (name == "uk.txt.gz") return L"UK_TXT_GZ";
    return nullptr;
}

}  // namespace

std::optional<std::span<const unsigned char>> embeddedWordList(std::string_view name) {
    const wchar_t* resource = resourceName(name);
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
