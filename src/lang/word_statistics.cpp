#include "lang/word_statistics.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "lang/unicode.h"

namespace klv {
namespace {

std::size_t nextPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Inflates every gzip member. Returns false when the first header is not
// valid gzip (nothing is built then); on a later error the text inflated so far
// is kept and the lines in it count.
bool inflateAll(std::span<const unsigned char> in, std::string& out) {
    out.clear();
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return false;
    gz_header header{};
    inflateGetHeader(&zs, &header);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    out.resize(in.size() * 4 + 4096);
    std::size_t produced = 0;
    bool firstHeaderSeen = false;
    for (;;) {
        if (produced == out.size()) out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (header.done == 1) firstHeaderSeen = true;
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) break;
            // Another member follows; anything that is not one ends the text.
            inflateReset(&zs);
            inflateGetHeader(&zs, &header);
            continue;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;
        break;  // data error, truncated input, or memory error
    }
    inflateEnd(&zs);
    out.resize(produced);
    return firstHeaderSeen;
}

struct Candidate {
    char32_t first;
    std::uint32_t n;
    std::uint32_t rank;
    std::uint64_t mask;
};

// Counts trigram weight with the values of TrigramTable holding sums until the
// end, when they become log probabilities.
void addTrigram(TrigramTable& t, std::uint64_t key, double w) {
    std::size_t i = t.slotOf(key);
    if (t.keys[i] == 0) {
        if ((t.count + 1) * 10 > t.keys.size() * 7) {
            TrigramTable bigger;
            bigger.keys.assign(t.keys.size() * 2, 0);
            bigger.values.assign(t.keys.size() * 2, 0.0);
            for (std::size_t j = 0; j < t.keys.size(); ++j) {
                if (t.keys[j] == 0) continue;
                std::size_t k = bigger.slotOf(t.keys[j]);
                bigger.keys[k] = t.keys[j];
                bigger.values[k] = t.values[j];
            }
            bigger.count = t.count;
            t = std::move(bigger);
            i = t.slotOf(key);
        }
        t.keys[i] = key;
        t.values[i] = 0.0;
        ++t.count;
    }
    t.values[i] += w;
}

void buildFromText(Layout& layout, std::vector<Candidate>& candidates) {
    WordDict& dict = layout.dict;
    const std::string& text = dict.text;
    std::size_t lineCount = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
         ++p)
        ++lineCount;
    ++lineCount;
    dict.lineStart.reserve(lineCount);
    dict.lineLength.reserve(lineCount);
    dict.slots.assign(nextPowerOfTwo(lineCount * 2 + 16), 0);
    const std::size_t slotMask = dict.slots.size() - 1;

    TrigramTable& tri = layout.tri;
    tri.keys.assign(1 << 16, 0);
    tri.values.assign(1 << 16, 0.0);
    tri.count = 0;
    double total = 0.0;

    std::vector<char32_t> cps;
    cps.reserve(256);
    std::size_t pos = 0;
    const std::size_t size = text.size();
    for (std::uint32_t n = 0; pos < size; ++n) {
        const char* lf = static_cast<const char*>(std::memchr(text.data() + pos, '\n', size - pos));
        std::size_t end = lf ? static_cast<std::size_t>(lf - text.data()) : size;
        if (end - pos > maxLineBytes) break;  // reading stops at an over-long line
        std::size_t len = end - pos;
        if (lf && len > 0 && text[end - 1] == '\r') --len;
        std::string_view word(text.data() + pos, len);
        dict.lineStart.push_back(static_cast<std::uint32_t>(pos));
        dict.lineLength.push_back(static_cast<std::uint16_t>(len));
        pos = lf ? end + 1 : size;

        std::uint64_t h = hashBytes(word);
        auto tag = static_cast<std::uint32_t>(h >> 32);
        bool isNew = true;
        std::size_t i = static_cast<std::size_t>(h) & slotMask;
        for (;; i = (i + 1) & slotMask) {
            std::uint64_t s = dict.slots[i];
            if (s == 0) break;
            if (static_cast<std::uint32_t>(s >> 32) == tag && dict.line(static_cast<std::uint32_t>(s) - 1) == word) {
                isNew = false;
                break;
            }
        }
        if (isNew) {
            dict.slots[i] = (std::uint64_t(tag) << 32) | (n + 1);
            ++dict.distinct;
        }

        cps.clear();
        cps.push_back(U'^');
        for (std::size_t p = 0; p < word.size();) {
            auto b = static_cast<unsigned char>(word[p]);
            if (b < 0x80) {
                cps.push_back(b);
                ++p;
            } else {
                cps.push_back(decodeUtf8(word, p));
            }
        }
        cps.push_back(U'$');
        const std::size_t wordLength = cps.size() - 2;
        const double w = 1.0 / std::sqrt(n + 20.0);
        for (std::size_t k = 0; k + 3 <= cps.size(); ++k) {
            addTrigram(tri, TrigramTable::pack(cps[k], cps[k + 1], cps[k + 2]), w);
            total += w;
        }
        if (isNew && n < bucketRankLimit && wordLength >= 3) {
            std::uint64_t mask = 0;
            for (std::size_t k = 1; k <= wordLength; ++k) mask |= std::uint64_t(1) << BucketIndex::letterBit(cps[k]);
            candidates.push_back({cps[1], static_cast<std::uint32_t>(wordLength), n, mask});
        }
        if (!lf) break;
    }
    // A stream that gave no trigram (no line, or only empty ones) leaves the
    // layout as one without statistics: ln(0.02 / 0) would make every score
    // infinite.
    if (total == 0.0) {
        layout.triDef = 0;
        return;
    }
    for (std::size_t i = 0; i < tri.keys.size(); ++i)
        if (tri.keys[i] != 0) tri.values[i] = std::log(tri.values[i] / total);
    layout.triDef = std::log(0.02 / total);
}

void fillBuckets(BucketIndex& index, const std::vector<Candidate>& candidates) {
    index.clear();
    // Group by (first code point, length) keeping rank order inside a group:
    // count, sort the few distinct keys, then place.
    std::vector<std::uint64_t> keys;
    keys.reserve(candidates.size());
    for (const Candidate& c : candidates) keys.push_back((std::uint64_t(c.first) << 32) | c.n);
    std::vector<std::uint64_t> distinct = keys;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<std::uint32_t> fill(distinct.size(), 0);
    std::vector<std::uint32_t> bucketOf(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto b = static_cast<std::uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
        bucketOf[i] = b;
        ++fill[b];
    }
    std::uint32_t offset = 0;
    index.buckets.reserve(distinct.size());
    for (std::size_t b = 0; b < distinct.size(); ++b) {
        index.buckets.push_back({static_cast<char32_t>(distinct[b] >> 32), static_cast<std::uint32_t>(distinct[b]), offset,
                                 offset + fill[b]});
        offset += fill[b];
        fill[b] = index.buckets[b].begin;
    }
    index.entries.resize(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        index.entries[fill[bucketOf[i]]++] = {candidates[i].rank, 0, candidates[i].mask};
}

} // namespace

void loadGzip(Layout& layout, std::span<const unsigned char> gzipBytes) {
    layout.dict.clear();
    if (!inflateAll(gzipBytes, layout.dict.text)) {
        layout.dict.clear();
        return;
    }
    std::vector<Candidate> candidates;
    candidates.reserve(bucketRankLimit);
    buildFromText(layout, candidates);
    fillBuckets(layout.buckets, candidates);
}

void load(Layout& layout, std::string_view name) {
    layout.dict.clear();
    auto bytes = embeddedWordList(name);
    if (!bytes) return;
    loadGzip(layout, *bytes);
}

void loadBoth(Layout& first, std::string_view firstName, Layout& second, std::string_view secondName) {
    std::thread other([&] { load(second, secondName); });
    load(first, firstName);
    other.join();
}

void buildBuckets(Layout& layout) {
    std::vector<Candidate> candidates;
    const WordDict& dict = layout.dict;
    for (std::size_t n = 0; n < dict.lines() && n < static_cast<std::size_t>(bucketRankLimit); ++n) {
        std::string_view word = dict.line(n);
        if (dict.find(word) != static_cast<std::int64_t>(n)) continue;
        std::u32string cps = toCodePoints(word);
        if (cps.size() < 3) continue;
        std::uint64_t mask = 0;
        for (char32_t cp : cps) mask |= std::uint64_t(1) << BucketIndex::letterBit(cp);
        candidates.push_back({cps[0], static_cast<std::uint32_t>(cps.size()), static_cast<std::uint32_t>(n), mask});
    }
    fillBuckets(layout.buckets, candidates);
}

std::int64_t rank(const Layout& layout, std::string_view word) {
    std::int64_t r = layout.dict.find(lowerCase(word));
    return r < 0 ? noRank : r;
}

double score(const Layout& layout, std::string_view word) {
    std::u32string cps;
    cps.reserve(word.size() + 2);
    cps.push_back(U'^');
    for (std::size_t p = 0; p < word.size();) cps.push_back(toLower(decodeUtf8(word, p)));
    cps.push_back(U'$');
    if (cps.size() < 3) return layout.triDef;
    double sum = 0.0;
    for (std::size_t i = 0; i + 3 <= cps.size(); ++i) {
        const double* v = layout.tri.find(TrigramTable::pack(cps[i], cps[i + 1], cps[i + 2]));
        sum += v ? *v : layout.triDef;
    }
    return sum / static_cast<double>(cps.size() - 2);
}

} // namespace klv
