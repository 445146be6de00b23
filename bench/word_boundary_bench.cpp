// The keyboard hook holds the user's boundary key while it decides: this is
// the time Windows waits at every Space, Tab and Enter.
#include <benchmark/benchmark.h>

#include <string_view>

#include "fake_bridge/fake_system.h"
#include "pipeline/fix_jobs.h"
#include "pipeline/hook_procedures.h"
#include "pipeline/key_capture.h"
#include "pipeline/pipeline_state.h"
#include "pipeline/second_language.h"
#include "pipeline/typing_state.h"

namespace {

using namespace klv;

void prepare() {
    testing::loadLayoutsOnce();
    fake::reset();
    pipeline.typing.word.lastPlace = fake::sys().foreground;
    pipeline.mainWindow = fake::sys().programWindow;
}

void typeKeys(std::string_view letters) {
    for (char c : letters) {
        const auto vk = static_cast<std::uint16_t>(c - 'a' + 'A');
        handleKey(pipeline, vk, true);
        handleKey(pipeline, vk, false);
    }
}

void drain() {
    while (pipeline.typing.jobQueue.tryTake()) {
    }
    pipeline.typing.word.lastJob.reset();
    fake::sys().programMessages.clear();
}

// The Space key-down alone, after the word's keys were recorded.
void BM_BoundaryKeyDown(benchmark::State& state, std::string_view word) {
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        drain();
        typeKeys(word);
        state.ResumeTiming();
        benchmark::DoNotOptimize(handleKey(pipeline, os::vkSpace, true));
    }
}

// The whole word, its letters and the boundary, as the hook sees it.
void BM_WholeWord(benchmark::State& state, std::string_view word) {
    prepare();
    for (auto _ : state) {
        typeKeys(word);
        benchmark::DoNotOptimize(handleKey(pipeline, os::vkSpace, true));
        handleKey(pipeline, os::vkSpace, false);
        drain();
    }
}

// What the lock is held for when the user changes the second language: the
// layout built again, its statistics opened from the index in the program.
void BM_SecondLayoutRebuilt(benchmark::State& state) {
    prepare();
    bool ukrainian = true;
    for (auto _ : state) {
        pipeline.altLayout = secondLayout(ukrainian ? "uk" : "ru");
        ukrainian = !ukrainian;
    }
    pipeline.altLayout = secondLayout("ru");
}

BENCHMARK_CAPTURE(BM_BoundaryKeyDown, right_english_word, "hello")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoundaryKeyDown, wrong_layout_word, "ghbdtn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoundaryKeyDown, typo, "wrold")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoundaryKeyDown, long_unknown_word, "qwzxkjvbnmpoiuytrewq")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeWord, right_english_word, "hello")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeWord, wrong_layout_word, "ghbdtn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeWord, long_unknown_word, "qwzxkjvbnmpoiuytrewq")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecondLayoutRebuilt)->Unit(benchmark::kMicrosecond);

}  // namespace
