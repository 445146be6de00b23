// klavorant-bench-hook: one whole word boundary inside the keyboard hook
// (handleKey on the Space key-down: switch decision, correction, queuing the
// fix) on the words of klavorant-bench-report, against the scripted system of
// the native tests. A word's time is the median of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_words.h"
#include "fake_bridge/fake_system.h"
#include "lang/embedded/embedded_data.h"
#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/key_capture.h"
#include "pipeline/typing_state.h"

namespace {

using namespace klv;

constexpr int runs = 5;

void drain() {
    while (pipeline.typing.jobQueue.tryTake()) {
    }
    pipeline.typing.word.lastJob.reset();
    fake::sys().programMessages.clear();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // As the program starts: the statistics and the spelling sets read in place.
    pipeline.enLayout = MakeEN();
    pipeline.altLayout = MakeRU();
    if (!openEmbeddedStatistics(pipeline.enLayout, "en.txt.gz") ||
        !openEmbeddedStatistics(pipeline.altLayout, "ru.txt.gz") || !openEmbeddedSpellingSet(pipeline.enLayout, "en") ||
        !openEmbeddedSpellingSet(pipeline.altLayout, "ru")) {
        std::fprintf(stderr, "the statistics indexes or the spelling sets do not open\n");
        return 1;
    }
    fake::reset();
    pipeline.typing.word.lastPlace = fake::sys().foreground;
    pipeline.mainWindow = fake::sys().programWindow;

    const auto& words = bench::indexedBoundaryWords();
    const Layout& en = bench::indexedEN();
    std::vector<std::vector<double>> times(words.size());
    std::size_t withheld = 0;
    for (int r = 0; r < runs; ++r) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const bench::TypedWord& w = words[i];
            fake::setForegroundLayout(w.current == &en ? fake::hklEnglish : fake::hklRussian);
            pipeline.typing.word.lastPlace = fake::sys().foreground;
            for (const Key& key : w.keys) {
                handleKey(pipeline, key.VK, true);
                handleKey(pipeline, key.VK, false);
            }
            auto start = std::chrono::steady_clock::now();
            withheld += handleKey(pipeline, os::vkSpace, true);
            times[i].push_back(bench::microsSince(start));
            handleKey(pipeline, os::vkSpace, false);
            drain();
        }
    }
    std::vector<double> perWord;
    for (auto& t : times) perWord.push_back(median(t));
    bench::Percentiles p = bench::percentiles(perWord);
    std::printf("handleKey at the boundary, %zu words (%zu fixes), per word the median of %d runs:\n", words.size(),
                withheld / runs, runs);
    std::printf("  p50 %8.1f us  p99 %8.1f us  max %8.1f us   target max <= 3 ms\n", p.p50, p.p99, p.max);
    return 0;
}
