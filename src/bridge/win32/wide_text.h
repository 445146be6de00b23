// Text the bridge already holds in UTF-16 goes to a W function as it is:
// char16_t and wchar_t are both UTF-16 code units on Windows. Conversion from
// and to the program's UTF-8 is toUtf16 and fromUtf16, nowhere else.
#pragma once

#include <string>

namespace klv::os {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is a UTF-16 code unit on Windows");

inline const wchar_t* wideText(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline wchar_t* wideBuffer(std::u16string& buffer) {
    return reinterpret_cast<wchar_t*>(buffer.data());
}

}  // namespace klv::os
