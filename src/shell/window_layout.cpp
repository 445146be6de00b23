#include "shell/window_layout.h"

#include <cstdint>

namespace klv {

namespace {

// The design at 96 DPI.
constexpr int windowWidth = 560, windowHeight = 612;
constexpr int fontHeight = -16;
constexpr int controlX = 16, controlWidth = 515;
constexpr int helpY = 12, helpHeight = 270;
constexpr int firstButtonY = 295, buttonStep = 50, buttonHeight = 40;

}  // namespace

int scaleForDpi(int pixels, unsigned dpi) {
    if (dpi == 0) dpi = designDpi;
    const std::int64_t product = static_cast<std::int64_t>(pixels) * dpi;
    const std::int64_t half = designDpi / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / designDpi : -((-product + half) / designDpi);
    return static_cast<int>(rounded);
}

WindowLayout windowLayoutFor(unsigned dpi) {
    if (dpi == 0) dpi = designDpi;
    WindowLayout layout;
    layout.dpi = dpi;
    layout.width = scaleForDpi(windowWidth, dpi);
    layout.height = scaleForDpi(windowHeight, dpi);
    layout.fontHeight = scaleForDpi(fontHeight, dpi);
    // Positions and sizes are scaled one by one: every button keeps the same
    // height, and the gaps between them differ by a pixel at most.
    const int x = scaleForDpi(controlX, dpi), width = scaleForDpi(controlWidth, dpi);
    layout.controls[0] = {idHelp, x, scaleForDpi(helpY, dpi), width, scaleForDpi(helpHeight, dpi)};
    for (int i = 0; i + 1 < static_cast<int>(layout.controls.size()); ++i) {
        layout.controls[static_cast<std::size_t>(i) + 1] = {
            idAuto + i, x, scaleForDpi(firstButtonY + i * buttonStep, dpi), width, scaleForDpi(buttonHeight, dpi)};
    }
    return layout;
}

}  // namespace klv
