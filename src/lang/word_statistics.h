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

// The bytes of a word list carried inside the program ("en.txt.gz",
// "ru.txt.gz", "uk.txt.gz"); nullopt for any other name. Implemented once per
// platform: linked-in data natively, resources in the Windows executable.
std::optional<std::span<const unsigned char>> embeddedWordList(std::string_view name);

// Fills dict, tri, triDef and buckets from the embedded list of that name:
// builds the list's statistics index in memory, the same index the program
// carries. A list that cannot be read leaves the layout without statistics.
void load(Layout& layout, std::string_view name);
// The same from gzip bytes: the failure rules of load apply to them.
void loadGzip(Layout& layout, std::span<const unsigned char> gzipBytes);
// Loads two layouts at once on two threads (start-up of the program and CLI).
void loadBoth(Layout& first, std::string_view firstName, Layout& second, std::string_view secondName);

std::int64_t rank(const Layout& layout, std::string_view word);
double score(const Layout& layout, std::string_view word);
// The value of one trigram in the layout's statistics, or nullptr.
const double* trigramValue(const Layout& layout, char32_t a, char32_t b, char32_t c);

}  // namespace klv
