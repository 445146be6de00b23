// Small gzip files built in memory, for word lists made up by a test.
#pragma once

#include <zlib.h>

#include <span>
#include <string_view>
#include <vector>

#include "lang/keyboard_layout.h"
#include "lang/word_statistics.h"

namespace klv::testing {

struct GzipWriter {
    z_stream zs{};
    std::vector<unsigned char> out;

    explicit GzipWriter(int level) { deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY); }
    ~GzipWriter() { deflateEnd(&zs); }
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    // flush is Z_NO_FLUSH, Z_FULL_FLUSH or Z_FINISH.
    void write(std::string_view text, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        zs.avail_in = static_cast<uInt>(text.size());
        unsigned char chunk[16384];
        do {
            zs.next_out = chunk;
            zs.avail_out = sizeof chunk;
            deflate(&zs, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        } while (zs.avail_out == 0);
    }
};

inline std::vector<unsigned char> gzipOf(std::string_view text) {
    GzipWriter writer(Z_BEST_COMPRESSION);
    writer.write(text, Z_FINISH);
    return writer.out;
}

// A layout whose statistics come from the given list text.
inline Layout layoutWithList(Layout layout, std::string_view listText) {
    loadGzip(layout, gzipOf(listText));
    return layout;
}

}  // namespace klv::testing
