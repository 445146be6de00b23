// The layout-switch decision on the words a boundary sees.
#include <benchmark/benchmark.h>

#include "bench_words.h"
#include "lang/switch_decision.h"

namespace {

using namespace klv;

// Takes the word set as a function, so registering the benchmark builds nothing; the call below
// does, ahead of the timed loop.
void shouldSwitchOnBoundaryWords(benchmark::State& state, const std::vector<bench::TypedWord>& (*boundaryWords)()) {
    const auto& words = boundaryWords();
    const WordSet exceptions;
    // Wraps round, so successive iterations time different words. The set must not be empty, as
    // words[0] is read first.
    std::size_t i = 0;
    for (auto _ : state) {
        const bench::TypedWord& w = words[i];
        benchmark::DoNotOptimize(ShouldSwitch(w.keys, *w.current, *w.other, exceptions));
        if (++i == words.size()) i = 0;
    }
}
BENCHMARK_CAPTURE(shouldSwitchOnBoundaryWords, load, &bench::boundaryWords);
BENCHMARK_CAPTURE(shouldSwitchOnBoundaryWords, index, &bench::indexedBoundaryWords);

}  // namespace
