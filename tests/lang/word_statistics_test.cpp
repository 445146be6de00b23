#include "lang/word_statistics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace klv {
namespace {

std::vector<unsigned char> gzipped(const std::string& text) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<unsigned char> out(deflateBound(&zs, static_cast<uLong>(text.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct NoTrigramCase {
    const char* name;
    std::string text;
};

class StreamWithoutTrigrams : public ::testing::TestWithParam<NoTrigramCase> {};

// A valid stream that yields no trigram must leave the layout as one without
// statistics, not with ln(0.02 / 0) as the default.
TEST_P(StreamWithoutTrigrams, LeavesTheLayoutWithoutStatistics) {
    Layout layout = MakeRU();
    loadGzip(layout, gzipped(GetParam().text));
    EXPECT_EQ(layout.triDef, 0.0);
    EXPECT_EQ(score(layout, "привет"), 0.0);
    EXPECT_EQ(score(layout, ""), 0.0);
    EXPECT_TRUE(layout.tri.empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamWithoutTrigrams,
                         ::testing::Values(NoTrigramCase{"EmptyText", ""}, NoTrigramCase{"OnlyEmptyLines", "\n\n\r\n"},
                                           NoTrigramCase{"OverLongFirstLine", std::string(65536, 'a') + "\nb"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace klv
