// The pipeline's process-wide state for test programs (unit tests, soak,
// benchmarks): the two layouts loaded once, and everything else back to its
// start value between runs.
#pragma once

#include <filesystem>

namespace klv::testing {

// enLayout (English) and altLayout (Russian) built from the shipped word lists,
// once per process.
void loadLayoutsOnce();

// Every piece of process-wide state of the pipeline and the settings back to
// its start value, the fake desktop reset with the hooks installed, and the
// program's files in a fresh, empty directory.
void resetPipelineState(const std::filesystem::path& directory);

}  // namespace klv::testing
