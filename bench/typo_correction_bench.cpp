// The typo search on the hard sets: time per call and its spread over words.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench_words.h"
#include "lang/typo_correction.h"

namespace {

using namespace klv;

// Times every call on its own; each word of the set is corrected the same
// number of times when the iteration count is a multiple of the set size.
void correctWords(benchmark::State& state, const Layout& layout, const std::vector<std::string>& words) {
    const WordSet exceptions;
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::optional<std::string> c = Correct(layout, words[i], exceptions);
        micros.push_back(bench::microsSince(start));
        benchmark::DoNotOptimize(c);
        if (++i == words.size()) i = 0;
    }
    bench::Percentiles p = bench::percentiles(std::move(micros));
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    state.counters["max_us"] = p.max;
}

void correctHardRussianWords(benchmark::State& state, const Layout& (*ru)()) {
    correctWords(state, ru(), bench::russianHardWords());
}
BENCHMARK_CAPTURE(correctHardRussianWords, load, &bench::loadedRU)->Iterations(3 * 2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(correctHardRussianWords, index, &bench::indexedRU)
    ->Iterations(3 * 2000)
    ->Unit(benchmark::kMicrosecond);

void correctHardEnglishWords(benchmark::State& state, const Layout& (*en)()) {
    correctWords(state, en(), bench::englishHardWords());
}
BENCHMARK_CAPTURE(correctHardEnglishWords, load, &bench::loadedEN)->Iterations(3 * 1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(correctHardEnglishWords, index, &bench::indexedEN)
    ->Iterations(3 * 1000)
    ->Unit(benchmark::kMicrosecond);

// The spelling set asked about a hard word, as Correct asks before searching.
void spellingSetLookup(benchmark::State& state, const Layout& (*layout)(), const std::vector<std::string>& (*words)()) {
    const SpellingSet& set = layout().spelling;
    const std::vector<std::string>& w = words();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.contains(w[i]));
        if (++i == w.size()) i = 0;
    }
}
BENCHMARK_CAPTURE(spellingSetLookup, russian, &bench::indexedRU, &bench::russianHardWords);
BENCHMARK_CAPTURE(spellingSetLookup, english, &bench::indexedEN, &bench::englishHardWords);

}  // namespace
