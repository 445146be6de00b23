/*
 * Loads the word lists up front for the fuzz targets, and turns a broken property into a message
 * on stderr followed by an abort.
 */
#include "fuzz_support.h"

#include "lang/word_statistics.h"

namespace klv::fuzz {

void loadAllLists() {
    loadedEN();
    loadedRU();
    loadedUK();
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped too, so an escape cannot be confused with literal
        // text.
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out.push_back(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out + "\"";
}

void propertyFailed(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "\n%s:%d: property does not hold: %s\n  %s\n", file, line, condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace klv::fuzz
