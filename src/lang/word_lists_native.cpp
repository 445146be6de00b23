/*
 * Finds an embedded gzip word list by its exact name; any other name gives nullopt, which load
 * passes on as an empty span.
 */
#include "lang/word_statistics.h"

extern "C" {
// Declared as arrays so that each name yields the symbol's address; end is one past the last byte.
extern const unsigned char klv_en_txt_gz_begin[], klv_en_txt_gz_end[];
extern const unsigned char klv_ru_txt_gz_begin[], klv_ru_txt_gz_end[];
extern const unsigned char klv_uk_txt_gz_begin[], klv_uk_txt_gz_end[];
}

namespace klv {

std::optional<std::span<const unsigned char>> embeddedWordList(std::string_view name) {
    if (name == "en.txt.gz") return std::span<const unsigned char>(klv_en_txt_gz_begin, klv_en_txt_gz_end);
    if (name == "ru.txt.gz") return std::span<const unsigned char>(klv_ru_txt_gz_begin, klv_ru_txt_gz_end);
    if (name == "uk.txt.gz") return std::span<const unsigned char>(klv_uk_txt_gz_begin, klv_uk_txt_gz_end);
    return std::nullopt;
}

}  // namespace klv
