/*
 * Maps the language codes en, ru and uk to byte ranges linked into the program, each a view from
 * its begin symbol to its end symbol without a copy; any other code, capitals included, gives
 * nullopt.
 */
#include "lang/spelling_set.h"

extern "C" {
extern const unsigned char klv_en_spell_begin[], klv_en_spell_end[];
extern const unsigned char klv_ru_spell_begin[], klv_ru_spell_end[];
extern const unsigned char klv_uk_spell_begin[], klv_uk_spell_end[];
}

namespace klv {

std::optional<std::span<const unsigned char>> embeddedSpellingSet(std::string_view language) {
    if (language == "en") return std::span<const unsigned char>(klv_en_spell_begin, klv_en_spell_end);
    if (language == "ru") return std::span<const unsigned char>(klv_ru_spell_begin, klv_ru_spell_end);
    if (language == "uk") return std::span<const unsigned char>(klv_uk_spell_begin, klv_uk_spell_end);
    return std::nullopt;
}

}  // namespace klv
