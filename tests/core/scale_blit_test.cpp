/*
 * Draws small sources through ScaleBlit and checks which source pixel reached each destination
 * position. Numbered encodes a pixel's origin in its value, and Column and Row decode it after the
 * blit. The tests go from plain enlarging and shrinking to clipping, transparency with a remap
 * table, and wide rows at exact 2× steps, where a fixed-point formula gives the expected column.
 */
#include "core/scale_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A source whose pixel at column c, row r is 16 × r + c + 1, so a destination pixel names its origin.
struct Numbered {
    PixelBuffer buffer;
    // Values fit a byte and decode uniquely only for widths up to 16 and heights up to 15. None is
    // 0, which leaves 0 free to mark undrawn pixels.
    Numbered(int w, int h) : buffer(w, h) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) buffer.Offset()[c + r * w] = static_cast<uint8_t>(16 * r + c + 1);
    }
};

// An undrawn 0 decodes to column -1 but to row 0, so only the column check notices it.
int Column(uint8_t v) { return (v - 1) % 16; }
int Row(uint8_t v) { return (v - 1) / 16; }

TEST(ScaleBlit, EnlargingRepeatsColumnsAndFollowsTheErrorTermInRows) {
    Numbered source(5, 5);
    PixelBuffer destination(10, 10);
    std::memset(destination.Offset(), 0, 100);
    ScaleBlit(source.buffer, destination, 0, 0, 0, 0, 5, 5, 10, 10, 0, nullptr);
    // Rows do not follow y / 2 as columns do: the first source row appears three times and the
    // last only once.
    const int rows[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint8_t v = destination.Offset()[x + y * 10];
            EXPECT_EQ(Column(v), x / 2) << x << "," << y;
            EXPECT_EQ(Row(v), rows[y]) << x << "," << y;
        }
}

TEST(ScaleBlit, ShrinkingTakesEverySecondColumnAndRow) {
    Numbered source(10, 10);
    PixelBuffer destination(5, 5);
    ScaleBlit(source.buffer, destination, 0, 0, 0, 0, 10, 10, 5, 5, 0, nullptr);
    const int rows[] = {0, 2, 4, 6, 8};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t v = destination.Offset()[x + y * 5];
            EXPECT_EQ(Column(v), 2 * x);
            EXPECT_EQ(Row(v), rows[y]);
        }
}

TEST(ScaleBlit, ClippedDestinationsStartFurtherIntoTheSource) {
    struct Case {
        int dx, dy;
        int firstColumn, firstRow;  // of the pixel drawn at the destination's clipped corner
        int cornerX, cornerY;
    };
    // Clipped starts scale by the size ratio: dy -6 cuts 6 rows, and 6 × 5 / 10 gives source row
    // 3. The unclipped drawing above shows row 2 at its row 6, so the two row rules must not be
    // merged.
    const Case cases[] = {
        {-4, 0, 2, 0, 0, 0},  // 2× wide: four destination columns are two source columns
        {0, -6, 0, 3, 0, 0},
        {-3, -3, 1, 1, 0, 0},
        {10, 8, 0, 0, 10, 8},  // cut at the right and bottom only
    };
    for (const Case& c : cases) {
        Numbered source(5, 5);
        PixelBuffer destination(16, 12);
        std::memset(destination.Offset(), 0, 16 * 12);
        ScaleBlit(source.buffer, destination, 0, 0, c.dx, c.dy, 5, 5, 10, 10, 0, nullptr);
        const uint8_t v = destination.Offset()[c.cornerX + c.cornerY * 16];
        EXPECT_EQ(Column(v), c.firstColumn) << c.dx << "," << c.dy;
        EXPECT_EQ(Row(v), c.firstRow) << c.dx << "," << c.dy;
        // The drawn area must equal the overlap of the 10 × 10 target with the 16 × 12 buffer; dx
        // -4, dy 0 leaves 6 × 10 = 60 pixels.
        int drawn = 0;
        for (int i = 0; i < 16 * 12; ++i) drawn += destination.Offset()[i] != 0;
        const int w = std::min(c.dx + 10, 16) - std::max(c.dx, 0);
        const int h = std::min(c.dy + 10, 12) - std::max(c.dy, 0);
        EXPECT_EQ(drawn, w * h);
    }
    // A source start left of the view moves the destination start right.
    Numbered source(5, 5);
    PixelBuffer destination(20, 10);
    std::memset(destination.Offset(), 0, 200);
    ScaleBlit(source.buffer, destination, -2, 0, 0, 0, 5, 5, 10, 10, 0, nullptr);
    // Two missing source columns at 2× are four destination columns, so 0 to 3 stay untouched and
    // column 0 lands at 4.
    EXPECT_EQ(destination.Offset()[3], 0);
    EXPECT_EQ(Column(destination.Offset()[4]), 0);
}

TEST(ScaleBlit, TransparencyIsTestedBeforeTheRemap) {
    PixelBuffer source(4, 1);
    const uint8_t pixels[4] = {0, 5, 6, 0};
    std::memcpy(source.Offset(), pixels, 4);
    uint8_t remap[256];
    for (int i = 0; i < 256; ++i) remap[i] = static_cast<uint8_t>(i + 100);
    PixelBuffer destination(8, 2);
    std::memset(destination.Offset(), 9, 16);
    ScaleBlit(source, destination, 0, 0, 0, 0, 4, 1, 8, 2, 1, remap);
    // Source 0 is skipped although the table maps it to 100; testing after the remap would draw
    // 100 in place of the 9s.
    const uint8_t row[8] = {9, 9, 105, 105, 106, 106, 9, 9};
    EXPECT_EQ(std::memcmp(destination.Offset(), row, 8), 0);
    EXPECT_EQ(std::memcmp(destination.Offset() + 8, row, 8), 0);
    ScaleBlit(source, destination, 0, 0, 0, 0, 4, 1, 8, 2, 0, remap);  // opaque: 0 becomes 100
    EXPECT_EQ(destination.Offset()[0], 100);
    ScaleBlit(source, destination, 0, 0, 0, 0, 0, 1, 8, 2, 0, nullptr);  // a size of 0: nothing
}

TEST(ScaleBlit, WholeRowsDoubledAndHalvedTakeTheSameColumnsAsAnyOtherStep) {
    // Wide rows go through the fast forms of the exact 2× steps; each pixel still comes from column
    // (i × step) >> 16 of its row.
    struct Case {
        int sw, dw;
    };
    for (const Case c :
         {Case{40, 80}, Case{80, 40}, Case{33, 66}, Case{70, 35}, Case{16, 32}, Case{34, 17}}) {
        PixelBuffer source(80, 4);
        // Steps of 7 modulo 256 give 80 different values in a row, so a wrong column cannot match
        // by chance.
        for (int i = 0; i < 80 * 4; ++i) source.Offset()[i] = static_cast<uint8_t>(i * 7 + 1);
        PixelBuffer destination(80, 4);
        std::memset(destination.Offset(), 0, 80 * 4);
        ScaleBlit(source, destination, 0, 0, 0, 0, c.sw, 2, c.dw, 2, 0, nullptr);
        // 40 to 80 gives 32768, so x = 5 reads column 2; 80 to 40 gives 131072, so x = 5 reads
        // column 10.
        const uint32_t step = static_cast<uint32_t>((c.sw << 16) / c.dw);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_EQ(destination.Offset()[x + y * 80], source.Offset()[((x * step) >> 16) + y * 80])
                    << c.sw << " to " << c.dw << " at " << x;
        // The pixel just behind a narrower row must stay 0, which catches a fast form that writes
        // too far.
        if (c.dw < 80) {
            EXPECT_EQ(destination.Offset()[c.dw], 0);
        }
    }
}

}  // namespace
