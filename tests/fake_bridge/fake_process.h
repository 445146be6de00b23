// Settable facts about the process for native tests.
#pragma once

#include <cstdint>
#include <string>

namespace klv::fake {

void setExecutablePath(std::string path);
void setUserDefaultUILanguage(std::uint16_t languageId);

}  // namespace klv::fake
