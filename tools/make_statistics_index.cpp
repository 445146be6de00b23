// make_statistics_index LIST OUT: builds the statistics index of a word list
// carried inside the program ("en.txt.gz", "ru.txt.gz", "uk.txt.gz"), the
// index `load` would build in memory, and writes it. Run by the build; the
// native and the Windows binaries carry what it writes.
#include <cstdio>
#include <string>
#include <string_view>

#include "build_output.h"
#include "lang/embedded/embedded_data.h"
#include "lang/statistics_index.h"
#include "lang/word_statistics.h"

int main(int argc, char** argv) {
    using namespace klv;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_statistics_index LIST OUT\n");
        return 2;
    }
    const std::string_view list = argv[1];
    const auto listBytes = embeddedWordList(list);
    if (!listBytes) {
        std::fprintf(stderr, "make_statistics_index: no list %s is carried\n", argv[1]);
        return 1;
    }
    const std::string index = buildStatisticsIndex(*listBytes);
    if (index.empty()) {
        std::fprintf(stderr, "make_statistics_index: %s cannot be read\n", argv[1]);
        return 1;
    }
    if (!tools::writeBuildOutput("make_statistics_index", argv[2], index)) return 1;
    std::printf("%s: %zu bytes of index\n", argv[1], index.size());
    return 0;
}
