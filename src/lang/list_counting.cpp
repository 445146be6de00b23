/*
 * Hashes words and finds their line in an open-addressed table. Whatever fills the slots must use
 * the same hash, tag and probe order as the lookup.
 */
#include "lang/list_counting.h"

#include <algorithm>
#include <cstring>

namespace klv {

std::uint64_t hashBytes(std::string_view bytes) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    // The length tells apart words whose zero-padded tails are equal, such as "a" and "a" followed
    // by a NUL byte.
    std::uint64_t h = bytes.size() * k;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        h = (h ^ chunk) * k;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, n);
        h = (h ^ chunk) * k;
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

std::int64_t WordDict::find(std::string_view word) const {
    if (slots.empty()) return -1;
    std::uint64_t h = hashBytes(word);
    std::size_t mask = slots.size() - 1;
    auto tag = static_cast<std::uint32_t>(h >> 32);
    // The mask needs a power-of-two slot count, and an absent word ends the probe only at an empty
    // slot.
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        std::uint64_t s = slots[i];
        if (s == 0) return -1;
        if (static_cast<std::uint32_t>(s >> 32) == tag) {
            std::uint32_t n = static_cast<std::uint32_t>(s) - 1;
            if (line(n) == word) return n;
        }
    }
}

}  // namespace klv
