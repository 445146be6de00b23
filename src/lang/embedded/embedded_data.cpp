// What the carried pieces are and how each is read: the same on every
// platform, whichever way the platform finds the bytes.
#include "lang/embedded/embedded_data.h"

#include <thread>

#include "lang/keyboard_layout.h"
#include "lang/spelling_set.h"
#include "lang/statistics_index.h"
#include "lang/word_statistics.h"

namespace klv {

namespace {

// The resource names are those of the Windows executable; the native data
// is filed under the same names.
struct CarriedLanguage {
    // The language selects the spelling set and the list name selects the other two pieces; the
    // last three fields are the names handed to embeddedData.
    std::string_view language;
    std::string_view list;
    std::string_view wordList;
    std::string_view statisticsIndex;
    std::string_view spellingSet;
};

constexpr CarriedLanguage carried[] = {
    {"en", "en.txt.gz", "EN_TXT_GZ", "EN_STATS", "EN_SPELL"},
    {"ru", "ru.txt.gz", "RU_TXT_GZ", "RU_STATS", "RU_SPELL"},
    {"uk", "uk.txt.gz", "UK_TXT_GZ", "UK_STATS", "UK_SPELL"},
};

// The match is exact: "ru.txt.gz" gives the second row, and with it RU_TXT_GZ and RU_STATS, while
// plain "ru" gives null. The pointer refers to the constant table, so it stays valid after the
// return.
const CarriedLanguage* byList(std::string_view listName) {
    for (const CarriedLanguage& c : carried)
        if (c.list == listName) return &c;
    return nullptr;
}

}  // namespace

std::optional<std::span<const unsigned char>> embeddedWordList(std::string_view listName) {
    const CarriedLanguage* c = byList(listName);
    return c ? embeddedData(c->wordList) : std::nullopt;
}

std::optional<std::span<const unsigned char>> embeddedStatisticsIndex(std::string_view listName) {
    const CarriedLanguage* c = byList(listName);
    return c ? embeddedData(c->statisticsIndex) : std::nullopt;
}

std::optional<std::span<const unsigned char>> embeddedSpellingSet(std::string_view language) {
    for (const CarriedLanguage& c : carried)
        if (c.language == language) return embeddedData(c.spellingSet);
    return std::nullopt;
}

bool openEmbeddedStatistics(Layout& layout, std::string_view listName) {
    const auto bytes = embeddedStatisticsIndex(listName);
    return bytes && openStatisticsIndex(layout, *bytes);
}

bool openEmbeddedSpellingSet(Layout& layout, std::string_view language) {
    const auto bytes = embeddedSpellingSet(language);
    if (!bytes) return false;
    // Opened apart from the layout and assigned only on success, so a failure leaves whatever
    // spelling set the layout already had.
    const std::optional<SpellingSet> set = openSpellingSet(*bytes);
    if (!set) return false;
    layout.spelling = *set;
    return true;
}

void load(Layout& layout, std::string_view listName) {
    const auto bytes = embeddedWordList(listName);
    // A list that is not carried goes on as an empty span, so loadGzip runs either way and decides
    // what the layout is left with.
    loadGzip(layout, bytes ? *bytes : std::span<const unsigned char>());
}

void loadBoth(Layout& first, std::string_view firstName, Layout& second, std::string_view secondName) {
    // The two loads share no lock, so first and second must be different layouts. The lambda holds
    // references to this call's parameters, which is why the join has to come before the return.
    std::thread other([&] { load(second, secondName); });
    load(first, firstName);
    other.join();
}

}  // namespace klv
