// Where the window and its controls go at a given DPI: the 96-DPI design
// scaled, so the window looks the same on a 150 % screen, only sharper.
#pragma once

#include <array>

namespace klv {

inline constexpr unsigned designDpi = 96;
inline constexpr int idHelp = 100, idAuto = 101, idSpell = 102, idStart = 103, idLang = 104, idSecondLang = 105;

struct ControlPlace {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowLayout {
    unsigned dpi = designDpi;
    int width = 0, height = 0;             // outer size of the top-level window
    int fontHeight = 0;                    // negative: a character height, as CreateFontW takes it
    std::array<ControlPlace, 6> controls;  // help text, then the five buttons, top to bottom
};

// A length of the 96-DPI design at this DPI, rounded to the nearest pixel
// (halves away from zero, as MulDiv does). A DPI of 0, what a failed query
// gives, counts as 96.
int scaleForDpi(int pixels, unsigned dpi);
WindowLayout windowLayoutFor(unsigned dpi);

}  // namespace klv
