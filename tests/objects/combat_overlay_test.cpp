/*
 * Draws a health bar and selection brackets into a small pixel view and compares the rows, read
 * back as text, with expected pictures. The canvas starts each drawing test from a one-colour
 * background, so differing pixels were drawn. Bar length and colour are also tested as plain
 * numbers.
 */
#include "objects/combat_overlay.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/draw_primitives.h"

namespace {

// A 40 × 40 view filled with colour 1, and a shade table that maps 1 to 9.
struct OverlayCanvas {
    PixelBuffer view{40, 40};
    std::array<uint8_t, 256> shade{};
    OverlayCanvas() {
        ViewClear(view, 1);
        for (int i = 0; i < 256; ++i) shade[i] = static_cast<uint8_t>(i);
        // Only the background colour is remapped, so a 9 marks a background pixel that was drawn
        // through the table.
        shade[1] = 9;
    }
    uint8_t At(int x, int y) const { return ViewReadPixel(view, x, y); }
    // One row as characters: '.' for the background, the colour in hex otherwise.
    std::string Row(int y, int x0, int x1) const {
        std::string s;
        // Only the low four bits are shown, so colours 16 apart look alike.
        for (int x = x0; x <= x1; ++x) s += At(x, y) == 1 ? '.' : "0123456789ABCDEF"[At(x, y) & 15];
        return s;
    }
};

TEST(HealthBar, LengthAndColourByRatio) {
    struct Case {
        int32_t w, ratio, length;
        uint8_t colour;
    };
    // The frame takes two pixels of the width: 24 leaves 22. Ratio 1 gives (22 + 128) >> 8 = 0,
    // raised to 1.
    const Case cases[] = {
        {24, 256, 22, kHealthGoodColour},  // full strength
        {24, 127, 11, kHealthGoodColour},  //
        {24, 126, 11, kHealthFairColour},  //
        {24, 100, 9, kHealthFairColour},   // (22 × 100 + 128) >> 8
        {24, 62, 5, kHealthPoorColour},    //
        {24, 1, 1, kHealthPoorColour},     // never shorter than one pixel
        {24, 400, 22, kHealthGoodColour},  // a repair above the maximum still fits the frame
        {48, 0x7FFFFFFF, 46, kHealthGoodColour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HealthBarLength(c.w, c.ratio), c.length) << c.w << " at " << c.ratio;
        EXPECT_EQ(HealthBarColour(c.ratio), c.colour) << c.ratio;
    }
}

TEST(HealthBar, PixelsOfAHundredRatioBar) {
    OverlayCanvas canvas;
    // Centre (20, 20), 24 × 24: left 8, top 8.
    DrawHealthBar(canvas.view, 20, 20, 24, 24, 100, canvas.shade.data());
    EXPECT_EQ(canvas.Row(7, 7, 32), "..........................");
    EXPECT_EQ(canvas.Row(8, 7, 32), ".CCCCCCCCCCCCCCCCCCCCCCCC.");
    // Nine pixels of fill, x 9 to 17, then 13 shaded ones up to the frame at x 31.
    EXPECT_EQ(canvas.Row(9, 7, 32), ".C5555555559999999999999C.");
    EXPECT_EQ(canvas.Row(10, 7, 32), ".C5555555559999999999999C.");
    EXPECT_EQ(canvas.Row(11, 7, 32), ".CCCCCCCCCCCCCCCCCCCCCCCC.");
    EXPECT_EQ(canvas.Row(12, 7, 32), "..........................");
}

TEST(SelectBrackets, CornersAndPipPosition) {
    OverlayCanvas canvas;
    int32_t px = 0, py = 0;
    // Centre (20, 20), 20 × 15: left 10, right 30, top 13 (+4 = 17), bottom 27; arms 4 and 3.
    DrawSelectBrackets(canvas.view, 20, 20, 20, 15, true, px, py);
    // The lower left arm covers x 10 to 14, so the pip position starts just right of it.
    EXPECT_EQ(px, 15);
    EXPECT_EQ(py, 24);
    EXPECT_EQ(canvas.Row(16, 9, 31), ".......................");
    EXPECT_EQ(canvas.Row(17, 9, 31), ".FFFFF...........FFFFF.");
    EXPECT_EQ(canvas.Row(18, 9, 31), ".F...................F.");
    EXPECT_EQ(canvas.Row(20, 9, 31), ".F...................F.");
    EXPECT_EQ(canvas.Row(21, 9, 31), ".......................");
    EXPECT_EQ(canvas.Row(24, 9, 31), ".F...................F.");
    EXPECT_EQ(canvas.Row(27, 9, 31), ".FFFFF...........FFFFF.");
    EXPECT_EQ(canvas.Row(28, 9, 31), ".......................");
}

}  // namespace
