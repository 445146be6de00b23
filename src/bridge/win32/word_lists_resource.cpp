// The word lists travel inside Klavorant.exe as RCDATA resources (see
// word_lists.rc.in); the mapped image keeps them for the life of the process.
#include "bridge/bridge.h"
#include "lang/word_statistics.h"

namespace klv {

namespace {

const char16_t* resourceName(std::string_view name) {
    if (name == "en.txt.gz") return u"EN_TXT_GZ";
    if (name == "ru.txt.gz") return u"RU_TXT_GZ";
    if (name == "uk.txt.gz") return u"UK_TXT_GZ";
    return nullptr;
}

}  // namespace

std::optional<std::span<const unsigned char>> embeddedWordList(std::string_view name) {
    const char16_t* resource = resourceName(name);
    if (resource == nullptr) return std::nullopt;
    return os::rcdataResource(resource);
}

}  // namespace klv
