// klavorant-bench-report: the figures of the performance targets in one
// table. Each spread figure (p50, p99, max) is over words, a word's time being
// the median of several runs, so that one preempted run on a busy machine does
// not stand for the word.
//
// With --corrections it times nothing and prints what Correct makes of every
// hard word instead: the output of two builds, compared line by line, shows
// whether a change meant to make the typo search faster changed an answer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_words.h"
#include "lang/embedded/embedded_data.h"
#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
#include "lang/typo_correction.h"
#include "lang/word_boundary.h"
#include "lang/word_statistics.h"

namespace {

using namespace klv;
using Clock = std::chrono::steady_clock;

constexpr int loadRuns = 11;
constexpr int wordRuns = 5;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time; the processor time of the process (every thread) goes to cpu.
double loadMillis(const std::function<void()>& load, std::vector<double>& cpu) {
    const std::clock_t cpuStart = std::clock();
    auto start = Clock::now();
    load();
    const double wall = bench::microsSince(start) / 1000.0;
    cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    return wall;
}

// Per-word median of wordRuns runs of call(i), i over count words.
std::vector<double> perWordMicros(std::size_t count, const std::function<void(std::size_t)>& call) {
    std::vector<std::vector<double>> runs(count);
    for (int r = 0; r < wordRuns; ++r)
        for (std::size_t i = 0; i < count; ++i) {
            auto start = Clock::now();
            call(i);
            runs[i].push_back(bench::microsSince(start));
        }
    std::vector<double> out;
    out.reserve(count);
    for (auto& r : runs) out.push_back(median(r));
    return out;
}

void printSpread(const char* what, const std::vector<double>& micros, const char* target) {
    bench::Percentiles p = bench::percentiles(micros);
    std::printf("%-44s p50 %8.1f us  p99 %8.1f us  max %8.1f us   target %s\n", what, p.p50, p.p99, p.max, target);
}

volatile std::size_t sink;

// The per-call figures of one pair of layouts.
void reportCalls(const char* source, const std::vector<bench::TypedWord>& words, const Layout& enLayout,
                 const Layout& ruLayout) {
    const WordSet exceptions;
    std::printf("statistics %s:\n", source);
    std::vector<double> passes;
    for (int r = 0; r < wordRuns; ++r) {
        auto start = Clock::now();
        std::size_t yes = 0;
        for (const bench::TypedWord& w : words) yes += ShouldSwitch(w.keys, *w.current, *w.other, exceptions);
        sink = yes;
        passes.push_back(bench::microsSince(start) / static_cast<double>(words.size()));
    }
    std::printf("%-44s %8.3f us   target <= 2 us (mean per call, median of %d passes over %zu words)\n", "ShouldSwitch",
                median(passes), wordRuns, words.size());

    const auto& ruWords = bench::russianHardWords();
    const auto& enWords = bench::englishHardWords();
    // A lookup is far below the clock's resolution: the mean of a pass over
    // every hard word, as typed (most are not in the set) and lower-cased.
    std::vector<double> lookups;
    for (int r = 0; r < wordRuns; ++r) {
        auto start = Clock::now();
        std::size_t held = 0;
        for (const auto* set : {&ruWords, &enWords})
            for (const std::string& w : *set) held += (set == &ruWords ? ruLayout : enLayout).spelling.contains(w);
        sink = held;
        lookups.push_back(bench::microsSince(start) / static_cast<double>(ruWords.size() + enWords.size()));
    }
    std::printf("%-44s %8.3f us   target a few us (mean per call, median of %d passes over %zu words)\n",
                "spelling set lookup, hard words", median(lookups), wordRuns, ruWords.size() + enWords.size());

    std::printf("per word the median of %d runs:\n", wordRuns);
    auto ruMicros = perWordMicros(ruWords.size(), [&](std::size_t i) {
        sink = Correct(ruLayout, ruWords[i], exceptions).value_or(std::string()).size();
    });
    auto enMicros = perWordMicros(enWords.size(), [&](std::size_t i) {
        sink = Correct(enLayout, enWords[i], exceptions).value_or(std::string()).size();
    });
    std::vector<double> all = ruMicros;
    all.insert(all.end(), enMicros.begin(), enMicros.end());
    printSpread("Correct, 2,000 hard Russian words", ruMicros, "");
    printSpread("Correct, 1,000 hard English words", enMicros, "");
    printSpread("Correct, all 3,000 hard words", all, "p50 <= 50 us, p99 <= 1 ms, max <= 3 ms");

    auto boundary = perWordMicros(words.size(), [&](std::size_t i) {
        const bench::TypedWord& w = words[i];
        WordContext context{w.current, w.other, &enLayout, true, true, &exceptions};
        auto fix = decideWordFix(w.keys, context);
        sink = fix ? fix->fixed.size() : 0;
    });
    printSpread("decideWordFix, boundary words", boundary, "max <= 3 ms");
}

// One line a hard word: its layout, the word, the correction or "-".
int printCorrections() {
    const WordSet exceptions;
    for (const auto& [layout, words] : {std::pair{&bench::indexedRU(), &bench::russianHardWords()},
                                        std::pair{&bench::indexedEN(), &bench::englishHardWords()}})
        for (const std::string& w : *words)
            std::printf("%s\t%s\t%s\n", layout->Name.c_str(), w.c_str(),
                        Correct(*layout, w, exceptions).value_or("-").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--corrections") return printCorrections();
    std::vector<double> both, en, ru, opened, bothCpu, enCpu, ruCpu, openedCpu;
    for (int r = 0; r < loadRuns; ++r) {
        opened.push_back(loadMillis(
            [] {
                Layout a = MakeEN(), b = MakeRU();
                sink = openEmbeddedStatistics(a, "en.txt.gz") + openEmbeddedStatistics(b, "ru.txt.gz");
            },
            openedCpu));
        both.push_back(loadMillis(
            [] {
                Layout a = MakeEN(), b = MakeRU();
                loadBoth(a, "en.txt.gz", b, "ru.txt.gz");
                sink = a.dict.size() + b.dict.size();
            },
            bothCpu));
        en.push_back(loadMillis(
            [] {
                Layout a = MakeEN();
                load(a, "en.txt.gz");
                sink = a.dict.size();
            },
            enCpu));
        ru.push_back(loadMillis(
            [] {
                Layout a = MakeRU();
                load(a, "ru.txt.gz");
                sink = a.dict.size();
            },
            ruCpu));
    }
    std::printf("median of %d runs (construct, load or open, free), wall and processor time of all threads:\n",
                loadRuns);
    std::printf("%-44s %8.3f ms  (cpu %6.3f ms)   what start-up does\n", "open the en + ru indexes", median(opened),
                median(openedCpu));
    std::printf("%-44s %8.1f ms  (cpu %6.1f ms)\n", "load en + ru (loadBoth, two threads)", median(both),
                median(bothCpu));
    std::printf("%-44s %8.1f ms  (cpu %6.1f ms)\n", "load en alone", median(en), median(enCpu));
    std::printf("%-44s %8.1f ms  (cpu %6.1f ms)\n", "load ru alone", median(ru), median(ruCpu));
    std::printf("whole process: klavorant-cli fix < /dev/null, under hyperfine and /usr/bin/time -v (README)\n");

    // The index first: it is what the program runs on. Both sets of words
    // are drawn before either is timed.
    bench::indexedBoundaryWords();
    reportCalls("read from the indexes (the program)", bench::indexedBoundaryWords(), bench::indexedEN(),
                bench::indexedRU());
    reportCalls("built by load", bench::boundaryWords(), bench::loadedEN(), bench::loadedRU());
    return 0;
}
