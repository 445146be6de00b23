// A whole word-boundary decision (switch decision and correction) on the
// words a boundary sees.
#include <benchmark/benchmark.h>

#include "bench_words.h"
#include "lang/word_boundary.h"

namespace {

using namespace klv;

// Only the call to decideWordFix lies between the two clock readings, so building the context
// stays out of the counters, though it does count in the time the library reports per iteration.
void decideWordFixOnBoundaryWords(benchmark::State& state) {
    const auto& words = bench::boundaryWords();
    const WordSet exceptions;
    std::vector<double> micros;
    // Room for one sample per iteration, so that push_back does not reallocate in the middle of
    // the run.
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t i = 0;
    for (auto _ : state) {
        const bench::TypedWord& w = words[i];
        WordContext context{w.current, w.other, &bench::loadedEN(), true, true, &exceptions};
        auto start = std::chrono::steady_clock::now();
        auto fix = decideWordFix(w.keys, context);
        micros.push_back(bench::microsSince(start));
        benchmark::DoNotOptimize(fix);
        // The index wraps, so 10000 iterations cycle through the list whatever its length. The
        // list must not be empty, because words[0] is read before this test.
        if (++i == words.size()) i = 0;
    }
    bench::Percentiles p = bench::percentiles(std::move(micros));
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["max_us"] = p.max;
}
BENCHMARK(decideWordFixOnBoundaryWords)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The same words with the Ukrainian layout installed as well, each word
// decided with two layouts and then with three, so that the two figures share
// the machine's moment.
void decideWordFixThreeLayoutsPairedWithTwo(benchmark::State& state) {
    const auto& words = bench::indexedBoundaryWords();
    const WordSet exceptions;
    // Built once before the loop, so its cost enters neither figure.
    const InstalledLayouts three =
        installedLayouts(&bench::indexedEN(), &bench::indexedRU(), &bench::indexedUK(), "ru");
    std::vector<double> twoMicros, threeMicros;
    twoMicros.reserve(static_cast<std::size_t>(state.max_iterations));
    threeMicros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t i = 0;
    for (auto _ : state) {
        const bench::TypedWord& w = words[i];
        WordContext two{w.current, w.other, &bench::indexedEN(), true, true, &exceptions};
        auto start = std::chrono::steady_clock::now();
        auto fix = decideWordFix(w.keys, two);
        twoMicros.push_back(bench::microsSince(start));
        benchmark::DoNotOptimize(fix);
        // The layout pointers start as null here, and readWith gets the context, the installed set
        // and the word's current layout before the clock starts. Its cost is therefore not part of
        // threeMicros.
        WordContext context{nullptr, nullptr, nullptr, true, true, &exceptions};
        readWith(context, three, w.current);
        start = std::chrono::steady_clock::now();
        fix = decideWordFix(w.keys, context);
        threeMicros.push_back(bench::microsSince(start));
        benchmark::DoNotOptimize(fix);
        if (++i == words.size()) i = 0;
    }
    // Each vector is moved into its own summary, so neither may be read after this.
    const bench::Percentiles withTwo = bench::percentiles(std::move(twoMicros));
    const bench::Percentiles withThree = bench::percentiles(std::move(threeMicros));
    state.counters["two_p50_us"] = withTwo.p50;
    state.counters["two_p99_us"] = withTwo.p99;
    state.counters["two_mean_us"] = withTwo.mean;
    state.counters["three_p50_us"] = withThree.p50;
    state.counters["three_p99_us"] = withThree.p99;
    state.counters["three_mean_us"] = withThree.mean;
    state.counters["three_max_us"] = withThree.max;
}
// The time per iteration that the library prints covers both decisions together with their setup.
// Only the two_ and three_ counters tell them apart.
BENCHMARK(decideWordFixThreeLayoutsPairedWithTwo)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
