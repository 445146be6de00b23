// Start-up cost: inflating a list and building dict, tri and buckets, or
// opening the index the build made; and the look-ups on either.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench_words.h"
#include "lang/embedded/embedded_data.h"
#include "lang/statistics_index.h"
#include "lang/word_statistics.h"

namespace {

using namespace klv;

void loadBothEnglishAndRussian(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // The optionals let reset() free the layouts while the clock is paused. Plain locals would
        // be destroyed at the end of the loop body, after ResumeTiming, and their release would be
        // timed.
        std::optional<Layout> en(MakeEN()), ru(MakeRU());
        state.ResumeTiming();
        loadBoth(*en, "en.txt.gz", *ru, "ru.txt.gz");
        benchmark::DoNotOptimize(en->dict.size() + ru->dict.size());
        state.PauseTiming();
        en.reset();
        ru.reset();
        state.ResumeTiming();
    }
}
// UseRealTime makes wall-clock time the measure. The default is the CPU time of the benchmark's
// own thread, which leaves out work done on other threads.
BENCHMARK(loadBothEnglishAndRussian)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Nothing is paused here, so making and destroying both layouts is part of the figure. The &&
// opens the second index only when the first call returns true, so the figure stands for both only
// in that case.
void openEnglishAndRussianIndexes(benchmark::State& state) {
    for (auto _ : state) {
        Layout en = MakeEN(), ru = MakeRU();
        benchmark::DoNotOptimize(openEmbeddedStatistics(en, "en.txt.gz") && openEmbeddedStatistics(ru, "ru.txt.gz"));
    }
}
BENCHMARK(openEnglishAndRussianIndexes)->Unit(benchmark::kMicrosecond);

// The factory is passed in so that each iteration loads into a fresh layout, not into one that the
// previous iteration filled.
void loadOneList(benchmark::State& state, Layout (*make)(), const char* name) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Layout> layout(make());
        state.ResumeTiming();
        load(*layout, name);
        benchmark::DoNotOptimize(layout->dict.size());
        state.PauseTiming();
        layout.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(loadOneList, english, &MakeEN, "en.txt.gz")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(loadOneList, russian, &MakeRU, "ru.txt.gz")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(loadOneList, ukrainian, &MakeUK, "uk.txt.gz")->Unit(benchmark::kMillisecond)->Repetitions(5);

void rankOfHardRussianWords(benchmark::State& state, const Layout& (*layout)()) {
    // Fetched before the loop, so a list that is loaded on first use is not charged to the
    // look-ups.
    const Layout& ru = layout();
    const auto& words = bench::russianHardWords();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rank(ru, words[i]));
        if (++i == words.size()) i = 0;
    }
}
BENCHMARK_CAPTURE(rankOfHardRussianWords, load, &bench::loadedRU);
BENCHMARK_CAPTURE(rankOfHardRussianWords, index, &bench::indexedRU);

// Same words, order and wrap-around as the rank benchmark, so the load and index captures differ
// only in where the layout comes from.
void scoreOfHardRussianWords(benchmark::State& state, const Layout& (*layout)()) {
    const Layout& ru = layout();
    const auto& words = bench::russianHardWords();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(score(ru, words[i]));
        if (++i == words.size()) i = 0;
    }
}
BENCHMARK_CAPTURE(scoreOfHardRussianWords, load, &bench::loadedRU);
BENCHMARK_CAPTURE(scoreOfHardRussianWords, index, &bench::indexedRU);

}  // namespace
