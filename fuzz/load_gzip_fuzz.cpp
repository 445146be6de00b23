// loadGzip on damaged and hand-made gzip streams: whatever it keeps must be
// consistent, and a stream that inflates cleanly must give its lines.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz_support.h"
#include "lang/unicode.h"
#include "lang/word_statistics.h"

using namespace klv;

namespace {

// The text of a stream that is exactly one complete gzip member, inflated
// here independently of the loader; false for anything else.
bool inflateWhole(const std::uint8_t* data, std::size_t size, std::string& text) {
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    unsigned char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        text.append(reinterpret_cast<const char*>(buf), sizeof buf - zs.avail_out);
        if (text.size() > (64u << 20)) break;
    }
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return whole;
}

// Lines as the word lists define them: split at line feeds, a carriage
// return before a line feed dropped, no empty line after a final line feed,
// and reading stops at a line longer than the limit.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end - pos > maxLineBytes) break;
        std::size_t len = end - pos;
        if (lf != std::string_view::npos && len > 0 && text[end - 1] == '\r') --len;
        lines.push_back(text.substr(pos, len));
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Layout layout = MakeEN();
    loadGzip(layout, std::span<const unsigned char>(data, size));
    const IndexedWords& dict = layout.dict;
    const std::string what = std::to_string(size) + " bytes, " + std::to_string(dict.lines()) + " lines";

    // Every line read has the rank of its first occurrence.
    std::unordered_set<std::string> seen;
    for (std::size_t n = 0; n < dict.lines(); ++n) {
        const std::string word = dict.line(n);
        FUZZ_CHECK(word.find('\n') == std::string_view::npos, what);
        const std::int64_t found = dict.find(word);
        if (seen.insert(word).second)
            FUZZ_CHECK(found == static_cast<std::int64_t>(n), what + " line " + std::to_string(n));
        else
            FUZZ_CHECK(found >= 0 && found < static_cast<std::int64_t>(n) && dict.line(found) == word, what);
    }
    FUZZ_CHECK(dict.size() == seen.size(), what);

    // The candidate index holds first occurrences of frequent words of three
    // code points or more, in the bucket of their first code point and length.
    for (const IndexedBuckets::Bucket& bucket : layout.buckets.buckets) {
        for (std::uint32_t e = bucket.begin; e < bucket.end; ++e) {
            const std::uint32_t r = layout.buckets.entries[e].rank;
            FUZZ_CHECK(r < dict.lines() && r < bucketRankLimit, what);
            const std::u32string cps = toCodePoints(dict.line(r));
            FUZZ_CHECK(cps.size() >= 3 && cps.size() == bucket.n && cps[0] == bucket.first, what);
            FUZZ_CHECK(dict.find(dict.line(r)) == r, what);
        }
    }

    // Scores stay numbers whatever was read: no statistics score 0.
    FUZZ_CHECK(std::isfinite(layout.triDef), what + " triDef " + std::to_string(layout.triDef));
    for (std::string_view probe : {"", "the", "ghbdtn", "привет"})
        FUZZ_CHECK(std::isfinite(score(layout, probe)), what + " score of " + std::string(probe));
    if (dict.lines() > 0) FUZZ_CHECK(std::isfinite(score(layout, dict.line(0))), what);

    // A stream that inflates cleanly gives exactly its lines.
    std::string text;
    if (inflateWhole(data, size, text)) {
        const std::vector<std::string_view> lines = linesOf(text);
        FUZZ_CHECK(lines.size() == dict.lines(), what + ", the text has " + std::to_string(lines.size()));
        for (std::size_t n = 0; n < lines.size(); ++n)
            FUZZ_CHECK(lines[n] == dict.line(n), what + " line " + std::to_string(n));
    }
    return 0;
}
