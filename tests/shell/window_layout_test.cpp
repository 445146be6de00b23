/*
 * Checks the conversion of 96 DPI design pixels to other scales and the window layout built on it.
 * Exact tables fix the results at chosen DPI values, and a sweep then checks spacing and alignment
 * at scales the tables leave out. The sweep takes its expected gap from scaleForDpi, so it relies
 * on the rounding that the first test establishes.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "shell/window_layout.h"

namespace klv {
namespace {

TEST(ScaleForDpi, RoundsHalvesAwayFromZeroAsMulDivDoes) {
    struct Case {
        int pixels;
        unsigned dpi;
        int scaled;
    };
    // The result is pixels * dpi / 96. 515 at 144 gives 772.5 and becomes 773, and -1 at 144 gives
    // -1.5 and becomes -2, so rounding that always goes up would fail here.
    const Case cases[] = {
        {560, 96, 560},  {560, 144, 840},  {515, 144, 773}, {295, 144, 443},
        {345, 120, 431}, {1, 144, 2},      {-16, 144, -24}, {-16, 120, -20},
        {-15, 120, -19}, {-1, 144, -2},    {40, 192, 80},   {40, 0, 40},  // a failed DPI query counts as 96
        {0, 144, 0},     {515, 480, 2575},
    };
    for (const Case& c : cases) EXPECT_EQ(scaleForDpi(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
}

TEST(WindowLayout, IsTheDesignAt96DpiAndItsScaledCopyAbove) {
    // The help text (id 100) and the five buttons (101 to 105) share their
    // left edge and width; the buttons share their height.
    struct Case {
        unsigned dpi;
        int width, height, fontHeight;
        int x, controlWidth;
        std::array<int, 6> y;
        int helpHeight, buttonHeight;
    };
    // Each value is scaled from the design by itself, not added up from scaled parts: at 120 DPI
    // the y of 345 gives 431.25, so 431, and 395 gives 493.75, so 494.
    const Case cases[] = {
        {96, 560, 612, -16, 16, 515, {12, 295, 345, 395, 445, 495}, 270, 40},
        {0, 560, 612, -16, 16, 515, {12, 295, 345, 395, 445, 495}, 270, 40},  // an unknown DPI gives the design
        {120, 700, 765, -20, 20, 644, {15, 369, 431, 494, 556, 619}, 338, 50},
        {144, 840, 918, -24, 24, 773, {18, 443, 518, 593, 668, 743}, 405, 60},
        {192, 1120, 1224, -32, 32, 1030, {24, 590, 690, 790, 890, 990}, 540, 80},
    };
    for (const Case& c : cases) {
        const WindowLayout layout = windowLayoutFor(c.dpi);
        EXPECT_EQ(layout.width, c.width) << c.dpi;
        EXPECT_EQ(layout.height, c.height) << c.dpi;
        EXPECT_EQ(layout.fontHeight, c.fontHeight) << c.dpi;
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            const ControlPlace& got = layout.controls[i];
            // Ids run from 100 in array order, so this also fixes the order of the controls.
            const ControlPlace want{100 + static_cast<int>(i), c.x, c.y[i], c.controlWidth,
                                    i == 0 ? c.helpHeight : c.buttonHeight};
            EXPECT_EQ(std::tie(got.id, got.x, got.y, got.width, got.height),
                      std::tie(want.id, want.x, want.y, want.width, want.height))
                << "control " << want.id << " at " << c.dpi << " DPI";
        }
    }
}

TEST(WindowLayout, KeepsTheControlsApartAndEvenAtEveryCommonScale) {
    // 100 % to 500 % in the steps Windows offers.
    for (unsigned dpi = 96; dpi <= 480; dpi += 24) {
        const WindowLayout layout = windowLayoutFor(dpi);
        // Position and height are rounded separately, so a real gap may differ from the scaled 10
        // by a pixel. At 120 DPI this is 13, while the first two buttons lie 431 - (369 + 50) = 12
        // apart.
        const int gap = scaleForDpi(10, dpi);
        for (std::size_t i = 1; i < layout.controls.size(); ++i) {
            const ControlPlace& above = layout.controls[i - 1];
            const ControlPlace& below = layout.controls[i];
            // The first button is the reference, because the help text at index 0 has a height of
            // its own.
            EXPECT_EQ(below.height, layout.controls[1].height) << dpi;
            EXPECT_EQ(below.x, above.x) << dpi;
            EXPECT_EQ(below.width, above.width) << dpi;
            const int space = below.y - (above.y + above.height);
            if (i >= 2) {
                EXPECT_GE(space, gap - 1) << "buttons " << above.id << " and " << below.id << " at " << dpi;
                EXPECT_LE(space, gap + 1) << "buttons " << above.id << " and " << below.id << " at " << dpi;
            } else {
                // The help text stands 13 design pixels above the first button, not 10, so only an
                // overlap or a touch is ruled out here.
                EXPECT_GT(space, 0) << "help text reaches the first button at " << dpi;
            }
        }
        const ControlPlace& last = layout.controls.back();
        EXPECT_LT(last.y + last.height, layout.height) << dpi;
        EXPECT_LT(last.x + last.width, layout.width) << dpi;
    }
}

}  // namespace
}  // namespace klv
