// Interface texts in six languages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace klv {

using TextTable = std::unordered_map<std::string, std::string>;
extern const std::unordered_map<std::string, TextTable> uiTexts;
extern const std::unordered_map<std::string, std::string> langNames;
extern const std::array<std::string_view, 6> uiLangOrder;

// The text of a key in the interface language uiLang, else in English.
std::string T(std::string_view uiLang, std::string_view key);
// Interface language code for a Windows language identifier.
std::string uiLangForLanguageId(std::uint16_t languageId);
std::string detectUILang();
// The language after uiLang in uiLangOrder; Russian after an unknown one.
void nextUILang(std::string& uiLang);
std::string langLabel(std::string_view uiLang);
// The name put in place of the first "%s" of the format, or after the format
// and a space when it has none.
std::string fillLangLabel(std::string_view format, std::string_view name);

}  // namespace klv
