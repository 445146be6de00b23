// Native binaries carry the data as linked-in bytes (the .S.in files here),
// each file with a table that files its pieces under the names of their
// Windows resources. The tables are found by name, the pieces by the tables:
// a binary links in only the data it needs, and nothing is looked for by a
// symbol of a piece. The entries hold offsets from themselves, which need no
// relocation at load time in a shared object.
#include <cstdint>

#include "lang/embedded/embedded_data.h"

namespace {

struct Entry {
    std::int64_t name;   // of the NUL-terminated resource name, from the entry
    std::int64_t begin;  // of the bytes, from the entry
    std::int64_t size;
};

}  // namespace

// A table's entry count, then its entries. Weak: a binary that does not
// carry a file's data has no table of it.
extern "C" {
extern const std::int64_t klv_word_lists_table[] __attribute__((weak, visibility("hidden")));
extern const std::int64_t klv_statistics_indexes_table[] __attribute__((weak, visibility("hidden")));
}

namespace klv {

std::optional<std::span<const unsigned char>> embeddedData(std::string_view resourceName) {
    for (const std::int64_t* table : {klv_word_lists_table, klv_statistics_indexes_table}) {
        if (table == nullptr) continue;
        const auto* entries = reinterpret_cast<const Entry*>(table + 1);
        for (std::int64_t n = 0; n < table[0]; ++n) {
            const auto* at = reinterpret_cast<const unsigned char*>(&entries[n]);
            if (std::string_view(reinterpret_cast<const char*>(at + entries[n].name)) == resourceName)
                return std::span<const unsigned char>(at + entries[n].begin, static_cast<std::size_t>(entries[n].size));
        }
    }
    return std::nullopt;
}

}  // namespace klv
