/*
 * Builds the English and Russian layouts from their word lists once per process; later calls
 * change nothing.
 */
#include "lang/word_statistics.h"
#include "pipeline/typing_state.h"
#include "pipeline_fixture.h"

namespace klv::testing {

void loadLayoutsOnce() {
    static const bool loaded = [] {
        enLayout = MakeEN();
        altLayout = MakeRU();
        loadBoth(enLayout, "en.txt.gz", altLayout, "ru.txt.gz");
        return true;
    }();
    (void)loaded;
}

}  // namespace klv::testing
