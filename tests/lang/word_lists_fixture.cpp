/*
 * Builds one layout per shipped list on the first call and hands out the same reference until the
 * program ends; function-local statics make that first load happen once, even across threads.
 */
#include "word_lists_fixture.h"

#include "lang/embedded/embedded_data.h"
#include "lang/word_statistics.h"

namespace klv::testing {
namespace {

Layout loaded(Layout layout, const char* name) {
    load(layout, name);
    return layout;
}

}  // namespace

const Layout& loadedEN() {
    static const Layout layout = loaded(MakeEN(), "en.txt.gz");
    return layout;
}
const Layout& loadedRU() {
    static const Layout layout = loaded(MakeRU(), "ru.txt.gz");
    return layout;
}
const Layout& loadedUK() {
    static const Layout layout = loaded(MakeUK(), "uk.txt.gz");
    return layout;
}

}  // namespace klv::testing
