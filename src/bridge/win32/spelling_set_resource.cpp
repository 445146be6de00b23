// The spelling sets travel inside Klavorant.exe as RCDATA resources beside the
// statistics indexes (see statistics_index.rc.in), read where they lie.
#include "bridge/bridge.h"
#include "lang/spelling_set.h"

namespace klv {

std::optional<std::span<const unsigned char>> embeddedSpellingSet(std::string_view language) {
    if (language == "en") return os::rcdataResource(u"EN_SPELL");
    if (language == "ru") return os::rcdataResource(u"RU_SPELL");
    if (language == "uk") return os::rcdataResource(u"UK_SPELL");
    return std::nullopt;
}

}  // namespace klv
