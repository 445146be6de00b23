/*
 * Maps a word list's file name to the index bytes linked into the program, which
 * openEmbeddedStatistics then opens in place.
 */
#include "lang/statistics_index.h"

extern "C" {
// Arrays, not pointers: the symbol's own address bounds the data, end lying one past the last
// byte.
extern const unsigned char klv_en_stats_begin[], klv_en_stats_end[];
extern const unsigned char klv_ru_stats_begin[], klv_ru_stats_end[];
extern const unsigned char klv_uk_stats_begin[], klv_uk_stats_end[];
}

namespace klv {

std::optional<std::span<const unsigned char>> embeddedStatisticsIndex(std::string_view listName) {
    if (listName == "en.txt.gz") return std::span<const unsigned char>(klv_en_stats_begin, klv_en_stats_end);
    if (listName == "ru.txt.gz") return std::span<const unsigned char>(klv_ru_stats_begin, klv_ru_stats_end);
    if (listName == "uk.txt.gz") return std::span<const unsigned char>(klv_uk_stats_begin, klv_uk_stats_end);
    // Any other name makes openEmbeddedStatistics return false.
    return std::nullopt;
}

}  // namespace klv
