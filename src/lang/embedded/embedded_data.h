// The language data carried inside the program, and the one way to it: the
// three word lists, the statistics index built from each and the spelling set
// of each language. Native binaries link the data in (see the .S.in files
// here); the Windows executable carries it as RCDATA resources (the .rc.in
// files). Each platform finds a piece by its resource name alone, so a binary
// links in only the data it carries, and asking for what it does not carry
// gives nothing instead of a link error. What a piece holds is read the same
// way on every platform.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace klv {

struct Layout;

// The bytes carried under a resource name ("EN_TXT_GZ", "RU_STATS",
// "UK_SPELL"), where they lie for the life of the process; nothing when the
// binary does not carry them. Implemented once per platform: the linked-in
// data natively, the executable's resources on Windows.
std::optional<std::span<const unsigned char>> embeddedData(std::string_view resourceName);

// The pieces by what they are: a list by its file name ("en.txt.gz",
// "ru.txt.gz", "uk.txt.gz"), a spelling set by its language ("en", "ru",
// "uk"); nothing for any other name or when the binary does not carry them.
std::optional<std::span<const unsigned char>> embeddedWordList(std::string_view listName);
std::optional<std::span<const unsigned char>> embeddedStatisticsIndex(std::string_view listName);
std::optional<std::span<const unsigned char>> embeddedSpellingSet(std::string_view language);

// Points the layout's statistics at the carried index of a list, read in
// place; false, with the layout as it was, when there is none or it cannot be
// read in place (another byte order, no IEEE doubles).
bool openEmbeddedStatistics(Layout& layout, std::string_view listName);

// Gives the layout the carried set of its language; false, with the layout as
// it was, when there is none or it cannot be read. Without a set, typo
// correction decides on the frequency list alone.
bool openEmbeddedSpellingSet(Layout& layout, std::string_view language);

// Fills the layout's statistics from the carried list itself: builds the
// list's statistics index in memory, the same index the program carries. A
// list that cannot be read leaves the layout without statistics. For the
// binaries that make or check the indexes; the program and its front ends
// open the index instead.
void load(Layout& layout, std::string_view listName);
// Loads two layouts at once on two threads.
void loadBoth(Layout& first, std::string_view firstName, Layout& second, std::string_view secondName);

}  // namespace klv
