// make_statistics_index LIST OUT: builds the statistics of a word list carried
// inside the program ("en.txt.gz", "ru.txt.gz", "uk.txt.gz") with `load`, as
// the program would at start-up, and writes them as a statistics index. Run
// by the build; the native and the Windows binaries carry what it writes.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "build_output.h"
#include "lang/keyboard_layout.h"
#include "lang/statistics_index.h"
#include "lang/word_statistics.h"

int main(int argc, char** argv) {
    using namespace klv;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_statistics_index LIST OUT\n");
        return 2;
    }
    const std::string_view list = argv[1];
    if (!embeddedWordList(list)) {
        std::fprintf(stderr, "make_statistics_index: no list %s is carried\n", argv[1]);
        return 1;
    }
    auto layout = std::make_unique<Layout>(list == "ru.txt.gz" ? MakeRU() : list == "uk.txt.gz" ? MakeUK() : MakeEN());
    load(*layout, list);
    if (layout->dict.empty()) {
        std::fprintf(stderr, "make_statistics_index: %s gave no words\n", argv[1]);
        return 1;
    }
    std::string whyNot;
    const std::string index = buildStatisticsIndex(*layout, whyNot);
    if (index.empty()) {
        std::fprintf(stderr, "make_statistics_index: %s: %s\n", argv[1], whyNot.c_str());
        return 1;
    }
    if (!tools::writeBuildOutput("make_statistics_index", argv[2], index)) return 1;
    std::printf("%s: %zu lines, %zu bytes of index\n", argv[1], layout->dict.lines(), index.size());
    return 0;
}
