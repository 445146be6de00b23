// A plain typo search, written from the rules of the correction without any
// of the fast search's pruning: every bucket of the index scanned with a plain
// weighted distance and independently written pairs. The fast Correct must
// give exactly its answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lang/typo_correction.h"

namespace klv::testing {

std::optional<std::string> plainCorrect(const Layout& layout, std::string_view word, const WordSet& exceptions = {});

}  // namespace klv::testing
