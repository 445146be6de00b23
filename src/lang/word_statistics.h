// Word statistics of a layout: rank table, trigram model and typo candidates,
// built from a gzip-compressed word list carried inside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "lang/keyboard_layout.h"
#include "lang/line_reading.h"

namespace klv {

inline constexpr std::int64_t noRank = 2147483647;
// Words below this rank with at least three code points are typo candidates.
inline constexpr std::int64_t bucketRankLimit = 200000;

// Fills dict, tri, triDef and buckets from a gzip-compressed word list:
// builds the list's statistics index in memory, the same index the program
// carries. A list that cannot be read leaves the layout without statistics.
// (load in lang/embedded/embedded_data.h does this for a carried list.)
void loadGzip(Layout& layout, std::span<const unsigned char> gzipBytes);

std::int64_t rank(const Layout& layout, std::string_view word);
double score(const Layout& layout, std::string_view word);
// The value of one trigram in the layout's statistics, or nullptr.
const double* trigramValue(const Layout& layout, char32_t a, char32_t b, char32_t c);

}  // namespace klv
