#include "lang/word_statistics.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#include "lang/list_counting.h"
#include "lang/unicode.h"

namespace klv {
namespace {

std::size_t nextPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

inline void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#elif defined(_MSC_VER)
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

// The size the gzip trailer announces for the (last) member: only a hint
// for the output buffer, capped by what deflate can expand to.
std::size_t announcedSize(std::span<const unsigned char> in) {
    if (in.size() < 18) return 0;
    const unsigned char* t = in.data() + in.size() - 4;
    const std::size_t isize =
        std::size_t(t[0]) | std::size_t(t[1]) << 8 | std::size_t(t[2]) << 16 | std::size_t(t[3]) << 24;
    return std::min(isize, in.size() * 1032);
}

struct Candidate {
    std::uint32_t rank;
    std::uint32_t bucket;  // index into the distinct keys, in order of first sight
};

// Numbers for the first 63 distinct code points of a list below U+0800, in
// order of first sight ("^" and "$" first); every other one is `other`.
class LetterNumbers {
public:
    static constexpr std::uint32_t other = 63;

    LetterNumbers() {
        ids_.fill(0xFF);
        idOf(U'^');
        idOf(U'$');
    }
    std::uint32_t idOf(char32_t cp) {
        if (cp >= ids_.size()) return other;
        std::uint8_t& id = ids_[cp];
        if (id == 0xFF) {
            if (assigned_ < other) {
                cpOf_[assigned_] = cp;
                id = static_cast<std::uint8_t>(assigned_++);
            } else {
                id = other;
            }
        }
        return id;
    }
    char32_t codePoint(std::size_t id) const { return cpOf_[id]; }

private:
    std::array<std::uint8_t, 0x800> ids_{};
    std::array<char32_t, 64> cpOf_{};
    std::uint32_t assigned_ = 0;
};

// Trigram weights. A trigram of three numbered code points (a list's
// alphabet and the two markers) is a cell of a dense array, any other goes to
// an ordered map. A trigram always lands in the same place, so its weights add
// up in list order exactly as they would in one table.
class TrigramCounter {
public:
    static constexpr std::uint32_t other = LetterNumbers::other;

    TrigramCounter() : dense_(static_cast<double*>(std::calloc(denseSize, sizeof(double))), &std::free) {}
    bool ok() const { return dense_ != nullptr; }
    double* dense() { return dense_.get(); }
    std::uint32_t idOf(char32_t cp) { return numbers_.idOf(cp); }
    void addOther(std::uint64_t key, double w) { others_[key] += w; }
    void release() {
        dense_.reset();
        others_.clear();
    }

    // Fills tri with ln(count / total) of every trigram counted.
    void finish(TrigramTable& tri, double total) const {
        const double* dense = dense_.get();
        std::size_t count = others_.size();
        for (std::size_t i = 0; i < denseSize; ++i) count += dense[i] != 0.0;
        tri.keys.assign(nextPowerOfTwo(count * 2 + 16), 0);
        tri.values.assign(tri.keys.size(), 0.0);
        auto put = [&](std::uint64_t key, double sum) {
            const std::size_t slot = tri.slotOf(key);
            tri.keys[slot] = key;
            tri.values[slot] = std::log(sum / total);
        };
        for (std::size_t i = 0; i < denseSize; ++i)
            if (dense[i] != 0.0)
                put(TrigramTable::pack(numbers_.codePoint(i >> 12), numbers_.codePoint((i >> 6) & 63),
                                       numbers_.codePoint(i & 63)),
                    dense[i]);
        for (const auto& [key, sum] : others_) put(key, sum);
    }

private:
    static constexpr std::size_t denseSize = std::size_t(1) << 18;  // 64 x 64 x 64 cells
    std::unique_ptr<double, decltype(&std::free)> dense_;
    LetterNumbers numbers_;
    std::map<std::uint64_t, double> others_;
};

// Numbers (first code point, length) keys in order of first sight; a list has
// a few hundred, so a small direct table answers almost every look-up.
class BucketKeys {
public:
    BucketKeys() : direct_(std::make_unique<std::uint32_t[]>(directSize)) {
        std::fill(direct_.get(), direct_.get() + directSize, none);
    }
    std::uint32_t of(char32_t first, std::uint32_t n) {
        const bool small = first < 0x800 && n < 64;
        std::uint32_t* slot = nullptr;
        if (small) {
            slot = &direct_[(static_cast<std::size_t>(first) << 6) | n];
            if (*slot != none) return *slot;
        } else if (auto it = rest_.find({first, n}); it != rest_.end()) {
            return it->second;
        }
        const auto k = static_cast<std::uint32_t>(keys.size());
        keys.emplace_back(first, n);
        if (small)
            *slot = k;
        else
            rest_.emplace(std::make_pair(first, n), k);
        return k;
    }
    std::vector<std::pair<char32_t, std::uint32_t>> keys;
    // Keeps keys, drops the look-up tables.
    void release() {
        direct_.reset();
        rest_.clear();
    }

private:
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    static constexpr std::size_t directSize = std::size_t(0x800) << 6;
    std::unique_ptr<std::uint32_t[]> direct_;
    std::map<std::pair<char32_t, std::uint32_t>, std::uint32_t> rest_;
};

// Buckets sorted by key; the entries of a bucket keep the order of the
// candidates, which is rank order.
void fillBuckets(BucketIndex& index, const std::vector<Candidate>& candidates,
                 const std::vector<std::pair<char32_t, std::uint32_t>>& keys) {
    index.clear();
    std::vector<std::uint32_t> order(keys.size());
    for (std::uint32_t k = 0; k < keys.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return keys[x] < keys[y]; });
    std::vector<std::uint32_t> fill(keys.size(), 0);
    for (const Candidate& c : candidates) ++fill[c.bucket];
    std::uint32_t offset = 0;
    index.buckets.reserve(keys.size());
    for (std::uint32_t k : order) {
        if (fill[k] == 0) continue;
        index.buckets.push_back({keys[k].first, keys[k].second, offset, offset + fill[k]});
        const std::uint32_t size = fill[k];
        fill[k] = offset;
        offset += size;
    }
    index.entries.resize(candidates.size());
    for (const Candidate& c : candidates) index.entries[fill[c.bucket]++] = {c.rank};
}

constexpr std::size_t chunkBytes = std::size_t(1) << 18;
constexpr std::size_t prefetchDistance = 16;

// Builds the statistics while the list inflates: each chunk of text is split
// into lines and counted while it is still in the cache. The words go into
// dict at the end, when their number is known and the table can be sized
// once; their hashes are taken during the pass.
class ListBuilder {
public:
    explicit ListBuilder(CountedList& list) : list_(list), dict_(list.dict) {}
    bool ok() const { return counter_.ok(); }

    void reserve(std::size_t textBytes) {
        // Shipped lists average 8 to 19 bytes a line; growing past this is
        // correct, only slower.
        const std::size_t lines = textBytes / 6 + 16;
        dict_.lineStart.reserve(lines);
        dict_.lineLength.reserve(lines);
        hashes_.reserve(lines);
        candidates_.reserve(std::min<std::size_t>(lines, bucketRankLimit));
    }

    // Takes the lines complete in the first `available` bytes of the text (all
    // of them at the end).
    void feed(std::size_t available, bool atEnd) {
        if (stopped_) return;
        const std::string& text = dict_.text;
        const char* base = text.data();
        const std::size_t firstNew = dict_.lines();
        while (pos_ < available) {
            const char* lf = static_cast<const char*>(std::memchr(base + pos_, '\n', available - pos_));
            const std::size_t end = lf ? static_cast<std::size_t>(lf - base) : available;
            if (end - pos_ > maxLineBytes) {  // reading stops at an over-long line
                stopped_ = true;
                break;
            }
            if (!lf && !atEnd) break;  // the rest of this line is still to come
            std::size_t length = end - pos_;
            if (lf && length > 0 && base[end - 1] == '\r') --length;
            dict_.lineStart.push_back(static_cast<std::uint32_t>(pos_));
            dict_.lineLength.push_back(static_cast<std::uint16_t>(length));
            pos_ = lf ? end + 1 : available;
        }
        for (std::size_t n = firstNew; n < dict_.lines(); ++n) count(static_cast<std::uint32_t>(n));
    }

    void finish() {
        insertWords();
        counter_.finish(list_.tri, total_);
        // A stream that gave no trigram (no line, or only empty ones) leaves
        // the layout as one without statistics: ln(0.02 / 0) would make every
        // score infinite.
        list_.triDef = total_ == 0.0 ? 0.0 : std::log(0.02 / total_);
        // What only the counting needed goes before the index takes its memory.
        counter_.release();
        keys_.release();
        if (!repeated_.empty()) {
            std::erase_if(candidates_, [&](const Candidate& c) {
                return std::binary_search(repeated_.begin(), repeated_.end(), c.rank);
            });
        }
        fillBuckets(list_.buckets, candidates_, keys_.keys);
    }

private:
    // The trigrams and the typo-candidate key of line n.
    void count(std::uint32_t n) {
        const std::string_view word = dict_.line(n);
        hashes_.push_back(hashBytes(word));
        const double w = 1.0 / std::sqrt(n + 20.0);
        // "^" + word + "$" as code points and their numbers.
        if (framed_.size() < word.size() + 2) {
            framed_.resize(word.size() + 2, U'^');
            numbers_.resize(word.size() + 2, 0);
        }
        char32_t* cps = framed_.data();
        std::uint8_t* ids = numbers_.data();
        std::size_t length = 0;
        bool anyOther = false;
        for (std::size_t p = 0; p < word.size();) {
            const char32_t cp = nextCodePoint(word, p);
            ++length;
            cps[length] = cp;
            const std::uint32_t id = counter_.idOf(cp);
            ids[length] = static_cast<std::uint8_t>(id);
            anyOther |= id == TrigramCounter::other;
        }
        cps[length + 1] = U'$';
        ids[length + 1] = static_cast<std::uint8_t>(dollarId_);
        double* dense = counter_.dense();
        double total = total_;
        std::uint32_t cell = (std::uint32_t(ids[0]) << 6) | ids[1];
        if (!anyOther) {
            for (std::size_t k = 2; k < length + 2; ++k) {
                cell = ((cell << 6) | ids[k]) & 0x3FFFF;
                dense[cell] += w;
                total += w;
            }
        } else {
            for (std::size_t k = 2; k < length + 2; ++k) {
                cell = ((cell << 6) | ids[k]) & 0x3FFFF;
                if (ids[k - 2] == TrigramCounter::other || ids[k - 1] == TrigramCounter::other ||
                    ids[k] == TrigramCounter::other)
                    counter_.addOther(TrigramTable::pack(cps[k - 2], cps[k - 1], cps[k]), w);
                else
                    dense[cell] += w;
                total += w;
            }
        }
        total_ = total;
        if (n < bucketRankLimit && length >= 3) {
            candidates_.push_back({n, keys_.of(cps[1], static_cast<std::uint32_t>(length))});
        }
    }

    // Every word into dict at the lowest line it occurs on. The slot of a word
    // a few lines ahead is already on its way into the cache.
    void insertWords() {
        const std::size_t lines = dict_.lines();
        dict_.slots.assign(nextPowerOfTwo(lines + lines / 4 + 16), 0);
        const std::size_t slotMask = dict_.slots.size() - 1;
        std::uint64_t* slots = dict_.slots.data();
        for (std::size_t n = 0; n < lines; ++n) {
            if (n + prefetchDistance < lines) prefetch(slots + (hashes_[n + prefetchDistance] & slotMask));
            const std::uint64_t h = hashes_[n];
            const auto tag = static_cast<std::uint32_t>(h >> 32);
            std::size_t i = static_cast<std::size_t>(h) & slotMask;
            bool isNew = true;
            for (;; i = (i + 1) & slotMask) {
                const std::uint64_t s = slots[i];
                if (s == 0) break;
                if (static_cast<std::uint32_t>(s >> 32) == tag &&
                    dict_.line(static_cast<std::uint32_t>(s) - 1) == dict_.line(n)) {
                    isNew = false;
                    break;
                }
            }
            if (isNew) {
                slots[i] = (std::uint64_t(tag) << 32) | (std::uint64_t(n) + 1);
                ++dict_.distinct;
            } else if (n < bucketRankLimit) {
                repeated_.push_back(static_cast<std::uint32_t>(n));
            }
        }
        std::vector<std::uint64_t>().swap(hashes_);
    }

    CountedList& list_;
    WordDict& dict_;
    TrigramCounter counter_;
    const std::uint32_t dollarId_ = counter_.idOf(U'$');
    BucketKeys keys_;
    std::vector<Candidate> candidates_;
    std::vector<std::uint32_t> repeated_;  // lines below the bucket limit whose word came earlier
    std::vector<std::uint64_t> hashes_;
    std::vector<char32_t> framed_ = std::vector<char32_t>(256, U'^');
    std::vector<std::uint8_t> numbers_ = std::vector<std::uint8_t>(256, 0);
    double total_ = 0.0;
    std::size_t pos_ = 0;
    bool stopped_ = false;
};

// Inflates every gzip member into dict.text, feeding the builder chunk by
// chunk. Returns false when the first header is not valid gzip (nothing is
// built then); on a later error the text inflated so far is kept and the
// lines in it count.
// The inflate state, ended on every way out (a growing buffer can throw).
struct InflateStream {
    z_stream zs{};
    bool open = false;
    InflateStream() { open = inflateInit2(&zs, 16 + MAX_WBITS) == Z_OK; }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream() {
        if (open) inflateEnd(&zs);
    }
};

bool inflateAndBuild(std::span<const unsigned char> in, ListBuilder& builder, std::string& out) {
    out.clear();
    InflateStream stream;
    if (!stream.open) return false;
    z_stream& zs = stream.zs;
    gz_header header{};
    inflateGetHeader(&zs, &header);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    out.resize(announcedSize(in) + chunkBytes);
    builder.reserve(out.size());
    std::size_t produced = 0;
    bool firstHeaderSeen = false;
    for (;;) {
        if (out.size() - produced < chunkBytes) out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(chunkBytes);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += chunkBytes - zs.avail_out;
        if (header.done == 1) firstHeaderSeen = true;
        if (!firstHeaderSeen) break;
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) break;
            // Another member follows; anything that is not one ends the text.
            inflateReset(&zs);
            inflateGetHeader(&zs, &header);
            continue;
        }
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) break;  // data error, truncated input
        builder.feed(produced, false);
    }
    out.resize(produced);
    if (!firstHeaderSeen) return false;
    builder.feed(produced, true);
    return true;
}

}  // namespace

bool countList(CountedList& list, std::span<const unsigned char> gzipBytes) {
    list = {};
    auto builder = std::make_unique<ListBuilder>(list);
    if (!builder->ok() || !inflateAndBuild(gzipBytes, *builder, list.dict.text)) {
        list = {};
        return false;
    }
    builder->finish();
    return true;
}

std::string buildStatisticsIndex(std::span<const unsigned char> gzipList, std::endian order) {
    auto list = std::make_unique<CountedList>();
    if (!countList(*list, gzipList)) return {};
    return indexOf(*list, order);
}

void loadGzip(Layout& layout, std::span<const unsigned char> gzipBytes) {
    layout.dict = {};
    layout.tri = {};
    layout.buckets = {};
    layout.triDef = 0;
    layout.statisticsBytes.reset();
    // Built in this machine's byte order into 8-byte words, so that it reads
    // in place wherever the program runs. An index is never empty: empty is a
    // list that could not be read.
    const std::string index = buildStatisticsIndex(gzipBytes, std::endian::native);
    if (index.empty()) return;
    auto bytes = std::make_shared<std::vector<std::uint64_t>>((index.size() + 7) / 8);
    std::memcpy(bytes->data(), index.data(), index.size());
    const std::span<const unsigned char> view(reinterpret_cast<const unsigned char*>(bytes->data()), index.size());
    openStatisticsIndex(layout, view, std::move(bytes));
}

}  // namespace klv
