// The Fcitx5 addon decides inside the framework's key callback: this is the
// time every application waits at a Space under the addon.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "fcitx5/field_typing.h"
#include "lang/embedded/embedded_data.h"
#include "lang/statistics_index.h"

namespace {

using namespace klv;

const AddonLayouts& layouts() {
    static const AddonLayouts opened = [] {
        AddonLayouts l{MakeEN(), MakeRU(), MakeUK()};
        const bool ok = openEmbeddedStatistics(l.en, "en.txt.gz") && openEmbeddedStatistics(l.ru, "ru.txt.gz") &&
                        openEmbeddedStatistics(l.uk, "uk.txt.gz");
        if (!ok) std::abort();
        return l;
    }();
    return opened;
}

// X key codes of the letter keys of a US keyboard.
std::uint32_t codeOf(char c) {
    constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr std::uint32_t starts[] = {24, 38, 52};
    for (int r = 0; r < 3; ++r)
        if (std::size_t at = rows[r].find(c); at != std::string_view::npos)
            return starts[r] + static_cast<std::uint32_t>(at);
    return 0;
}

// The Space press alone, after the word's keys were recorded (a space in
// word is a Space typed before); the field reports its text, as a GTK or Qt
// field does.
void BM_FieldBoundary(benchmark::State& state, std::string_view word, std::string_view inputMethod) {
    AddonModel model{Settings{}, &layouts()};
    FieldView field;
    field.inputMethod = std::string(inputMethod);
    field.groupHasRussian = field.groupHasUkrainian = true;
    field.surrounding = field.orderFix = true;
    field.beforeCursor = "some text " + std::string(word);
    std::int64_t now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WordTyping typing;
        for (char c : word)
            onFieldKey(model, typing, KeyPress{std::uint32_t(c), codeOf(c), 0, false, false, now++}, field);
        state.ResumeTiming();
        benchmark::DoNotOptimize(onFieldKey(model, typing, KeyPress{xk::space, 65, 0, false, false, now++}, field));
    }
}

// A letter key in a field typed in for a while: what every key of a word
// costs before its boundary. Letters only, so the word outgrows the longest
// one the addon keeps and starts afresh every 41st key.
void BM_FieldWordKey(benchmark::State& state) {
    AddonModel model{Settings{}, &layouts()};
    FieldView field;
    field.inputMethod = std::string(imEnglish);
    field.groupHasRussian = field.groupHasUkrainian = true;
    field.surrounding = field.orderFix = true;
    field.beforeCursor = "some text ghbdtn";
    WordTyping typing;
    constexpr std::string_view letters = "ghbdtn";
    std::size_t at = 0;
    std::int64_t now = 0;
    for (auto _ : state) {
        const char c = letters[at];
        at = (at + 1) % letters.size();
        benchmark::DoNotOptimize(
            onFieldKey(model, typing, KeyPress{std::uint32_t(c), codeOf(c), 0, false, false, now++}, field));
    }
}

BENCHMARK(BM_FieldWordKey)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_FieldBoundary, right_english_word, "hello", imEnglish)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldBoundary, wrong_layout_word, "ghbdtn", imEnglish)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldBoundary, english_under_russian, "hello", imRussian)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldBoundary, typo, "wrold", imEnglish)->Unit(benchmark::kMicrosecond);
// A Space typed before it leaves the d waiting in the run; the last Space
// switches москве and takes the в with it.
BENCHMARK_CAPTURE(BM_FieldBoundary, run_with_short_word, "d vjcrdt", imEnglish)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FieldBoundary, long_unknown_word, "qwzxkjvbnmpoiuytrewq", imEnglish)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
