// Part of the library that carries the indexes (klv_statistics_index), not of
// klv_lang: only a binary that carries them can look for them.
#include "lang/statistics_index.h"

namespace klv {

bool openEmbeddedStatistics(Layout& layout, std::string_view listName) {
    const auto bytes = embeddedStatisticsIndex(listName);
    return bytes && openStatisticsIndex(layout, *bytes);
}

}  // namespace klv
