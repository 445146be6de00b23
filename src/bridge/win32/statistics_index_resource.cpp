// The statistics indexes travel inside Klavorant.exe as RCDATA resources (see
// statistics_index.rc.in). A resource is part of the mapped image: it is read
// where it lies, for the life of the process, and only the pages of the words
// looked up are ever read from the disk.
#include "bridge/bridge.h"
#include "lang/statistics_index.h"

namespace klv {

namespace {

const char16_t* resourceName(std::string_view listName) {
    if (listName == "en.txt.gz") return u"EN_STATS";
    if (listName == "ru.txt.gz") return u"RU_STATS";
    if (listName == "uk.txt.gz") return u"UK_STATS";
    return nullptr;
}

}  // namespace

std::optional<std::span<const unsigned char>> embeddedStatisticsIndex(std::string_view listName) {
    const char16_t* resource = resourceName(listName);
    if (resource == nullptr) return std::nullopt;
    return os::rcdataResource(resource);
}

}  // namespace klv
