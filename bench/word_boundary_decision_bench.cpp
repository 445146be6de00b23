// A whole word-boundary decision (switch decision and correction) on the
// words a boundary sees.
#include <benchmark/benchmark.h>

#include "bench_words.h"
#include "lang/word_boundary.h"

namespace {

using namespace klv;

void decideWordFixOnBoundaryWords(benchmark::State& state) {
    const auto& words = bench::boundaryWords();
    const WordSet exceptions;
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t i = 0;
    for (auto _ : state) {
        const bench::TypedWord& w = words[i];
        WordContext context{w.current, w.other, &bench::loadedEN(), true, true, &exceptions};
        auto start = std::chrono::steady_clock::now();
        auto fix = decideWordFix(w.keys, context);
        micros.push_back(bench::microsSince(start));
        benchmark::DoNotOptimize(fix);
        if (++i == words.size()) i = 0;
    }
    bench::Percentiles p = bench::percentiles(std::move(micros));
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["max_us"] = p.max;
}
BENCHMARK(decideWordFixOnBoundaryWords)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
