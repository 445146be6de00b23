// Raw Unicode property tables, generated from the Unicode Character Database.
#pragma once

#include <cstddef>

namespace klv::ucd {

// Both ends belong to the range; a single code point has first equal to last.
struct CodeRange {
    char32_t first;
    char32_t last;
};

struct CasePair {
    char32_t from;
    char32_t to;
};

// The arrays are declared without a bound, so sizeof cannot give their length and each needs its
// count. The lookups rely on ascending order.
extern const CodeRange letterRanges[];
extern const std::size_t letterRangesCount;
extern const CodeRange upperLetterRanges[];
extern const std::size_t upperLetterRangesCount;
extern const CodeRange whiteSpaceRanges[];
extern const std::size_t whiteSpaceRangesCount;
extern const CasePair toLowerPairs[];
extern const std::size_t toLowerPairsCount;
extern const CasePair toUpperPairs[];
extern const std::size_t toUpperPairsCount;

}  // namespace klv::ucd
