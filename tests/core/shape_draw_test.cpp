/*
 * Compares FrameBlitter with ReferenceDraw, a slow per-pixel version of the same rules, over
 * combinations of transparency, ghost, fade and shimmer. Draw turns a 4-bit variant number into
 * flags and the matching argument list, while ReferenceDraw reads the same bits directly. Both
 * start from equal copies of a pseudo-random background, and the whole root is compared
 * afterwards. Two further tests use fixed numbers for centring, the fade count and the shimmer
 * offsets.
 */
#include "core/shape_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The view lies inside the root with a margin on all four sides, so a clipping error changes
// margin bytes that the comparison covers. Shimmer reads beyond the view's right and bottom edges
// also stay inside the root.
constexpr int kRootWidth = 140, kRootHeight = 90;
constexpr int kViewX = 20, kViewY = 10, kViewWidth = 90, kViewHeight = 60;

uint32_t Next(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

struct Tables {
    std::vector<uint8_t> ghost = std::vector<uint8_t>(256 + 2 * 256);
    uint8_t fade[256];
    Tables() {
        uint32_t seed = 99;
        // The first 256 entries choose a blend table for each frame colour, 0 or 1, or 0xFF for no
        // blending. The two tables behind them are indexed by the background pixel.
        for (int c = 0; c < 256; ++c) ghost[c] = c % 3 == 0 ? 0 : (c % 3 == 1 ? 1 : 0xFF);
        for (int i = 256; i < 768; ++i) ghost[i] = static_cast<uint8_t>(Next(seed));
        // No colour maps to itself, since 6 × c + 3 is odd, so a missing fade step always shows.
        for (int c = 0; c < 256; ++c) fade[c] = static_cast<uint8_t>(c * 7 + 3);
    }
};

// The per-pixel rule, one pixel at a time in drawing order.
void ReferenceDraw(std::vector<uint8_t>& root, int x, int y, int w, int h, const std::vector<uint8_t>& frame,
                   int variant, const Tables& tables, int fadeCount, int start, int rate) {
    const bool transparent = variant & 1, ghost = variant & 2, fade = variant & 4, shimmer = variant & 8;
    int offsets[8];
    // A start of 0 or more reads 1 to 5 pixels to the right; a negative one reads the next row, 1
    // to 5 pixels to the left. Both lie ahead in drawing order, so shimmer picks up background
    // that this frame has not yet changed.
    const int same[8] = {1, 3, 2, 5, 2, 3, 4, 1}, below[8] = {1, 3, 2, 5, 2, 4, 3, 1};
    for (int i = 0; i < 8; ++i) offsets[i] = start >= 0 ? same[i] : kRootWidth - below[i];
    int index = start >= 0 ? start % 8 : (-start) % 8;
    int accumulator = 0;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const int vx = x + col, vy = y + row;
            // Clipped pixels are skipped before the shimmer state moves, and so are transparent
            // ones below. Only pixels that pass both tests advance the accumulator.
            if (vx < 0 || vy < 0 || vx >= kViewWidth || vy >= kViewHeight) continue;
            const size_t at = (kViewX + vx) + static_cast<size_t>(kViewY + vy) * kRootWidth;
            int value = frame[col + row * w];
            if (transparent && value == 0) continue;
            if (shimmer) {
                // Rate 256 shimmers every such pixel; rate 128 reaches 256 on every second one.
                accumulator += rate;
                if (accumulator >= 256) {
                    accumulator &= 0xFF;
                    value = root[at + offsets[index]];
                    index = (index + 1) % 8;
                } else if (variant == 8) {
                    // With shimmer alone, pixels between the shimmering ones keep the background.
                    // In the other shimmer variants they go on with their own frame colour.
                    continue;
                }
            }
            // Ghost works on the value that shimmer may have replaced, and fade follows on the
            // blended result; swapping the steps changes the colours.
            if (ghost && tables.ghost[value] != 0xFF)
                value = tables.ghost[256 + 256 * tables.ghost[value] + root[at]];
            if (fade)
                for (int n = 0; n < fadeCount; ++n) value = tables.fade[value];
            root[at] = static_cast<uint8_t>(value);
        }
    }
}

void Draw(PixelView& view, int x, int y, int w, int h, const uint8_t* frame, int variant, const Tables& t,
          int fadeCount, int start, int rate, bool withRate) {
    uint32_t flags = (variant & 1) ? kFrameTransparent : 0;
    // Set for variants without shimmer too, where it must have no effect.
    if (withRate) flags |= kFrameShimmerRate;
    // Transparency is masked out because it adds no arguments. The rest come in a fixed order:
    // ghost table, fade table and count, then shimmer start and rate.
    switch (variant & 14) {
        case 0: FrameBlitter(x, y, w, h, frame, view, flags); break;
        case 2: FrameBlitter(x, y, w, h, frame, view, flags | kFrameGhost, t.ghost.data()); break;
        case 4: FrameBlitter(x, y, w, h, frame, view, flags | kFrameFade, t.fade, fadeCount); break;
        case 6:
            FrameBlitter(x, y, w, h, frame, view, flags | kFrameGhost | kFrameFade, t.ghost.data(), t.fade,
                         fadeCount);
            break;
        case 8: FrameBlitter(x, y, w, h, frame, view, flags | kFrameShimmer, start, rate); break;
        case 10:
            FrameBlitter(x, y, w, h, frame, view, flags | kFrameShimmer | kFrameGhost, t.ghost.data(), start,
                         rate);
            break;
        case 12:
            FrameBlitter(x, y, w, h, frame, view, flags | kFrameShimmer | kFrameFade, t.fade, fadeCount,
                         start, rate);
            break;
        case 14:
            FrameBlitter(x, y, w, h, frame, view, flags | kFrameShimmer | kFrameGhost | kFrameFade,
                         t.ghost.data(), t.fade, fadeCount, start, rate);
            break;
    }
}

TEST(FrameBlitter, EveryVariantMatchesThePerPixelRuleAtEveryPosition) {
    const Tables tables;
    const int widths[] = {1, 9, 10, 31, 32, 33, 70};
    const int h = 7;
    for (int w : widths) {
        const int positions[][2] = {{10, 10},
                                    {-3, 10},
                                    {kViewWidth - w + 3, 10},
                                    {10, -3},
                                    {10, kViewHeight - 4},
                                    {-w - 1, 10},
                                    {kViewWidth + 1, 10},
                                    {10, -h - 1},
                                    {10, kViewHeight + 1},
                                    {kViewWidth, 5},
                                    {-w, 5}};
        for (const auto& p : positions) {
            for (int variant = 0; variant < 16; ++variant) {
                uint32_t seed = static_cast<uint32_t>(w * 131 + variant);
                std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
                for (auto& v : frame) v = static_cast<uint8_t>(Next(seed) % 3 == 0 ? 0 : Next(seed));
                std::vector<uint8_t> memory(kRootWidth * kRootHeight);
                for (auto& v : memory) v = static_cast<uint8_t>(Next(seed));
                std::vector<uint8_t> expected = memory;
                PixelBuffer root(kRootWidth, kRootHeight, memory.data());
                PixelView view(&root, kViewX, kViewY, kViewWidth, kViewHeight);
                const int start = (variant & 2) ? -5 : 3;  // both shimmer tables
                // Odd widths leave the rate flag out and expect the behaviour of 256; the 0 that
                // Draw then passes must be ignored. Even widths pass 128 with the flag.
                const int rate = w % 2 ? 256 : 128;
                Draw(view, p[0], p[1], w, h, frame.data(), variant, tables, 2, start, rate & 0xFF,
                     rate != 256);
                ReferenceDraw(expected, p[0], p[1], w, h, frame, variant, tables, 2, start, rate);
                ASSERT_EQ(memory, expected)
                    << "variant " << variant << " width " << w << " at " << p[0] << "," << p[1];
            }
        }
    }
}

TEST(FrameBlitter, CentringFadeCountAndTheRowOffsetTable) {
    std::vector<uint8_t> memory(320 * 201, 0);
    PixelBuffer page(320, 201, memory.data());
    std::vector<uint8_t> frame(24 * 24, 5);
    FrameBlitter(100, 50, 24, 24, frame.data(), page, kFrameCentre);
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 320; ++x) {
            // The point 100, 50 is the centre, so 24 pixels run from 100 - 12 = 88 to 111 across
            // and from 38 to 61 down.
            const bool inside = x >= 88 && x <= 111 && y >= 38 && y <= 61;
            ASSERT_EQ(memory[x + y * 320], inside ? 5 : 0) << x << "," << y;
        }
    uint8_t fade[256];
    for (int c = 0; c < 256; ++c) fade[c] = static_cast<uint8_t>(c + 1);
    FrameBlitter(0, 0, 24, 24, frame.data(), page, kFrameFade, fade, 65);
    // Sixty-five real steps would have given 70.
    EXPECT_EQ(memory[0], 6);  // 65 counts as 1
    FrameBlitter(0, 0, 24, 24, frame.data(), page, kFrameShimmer | kFrameTransparent, -1);
    // The negative start selects the row below: each entry is the page width of 320 less 1, 3, 2,
    // 5, 2, 4, 3, 1.
    const int16_t expected[8] = {319, 317, 318, 315, 318, 316, 317, 319};
    EXPECT_EQ(std::memcmp(ShimmerRowOffsets, expected, sizeof expected), 0);
    FrameBlitter(0, 0, 24, 24, nullptr, page, 0);  // null pixels: nothing
}

TEST(FrameBlitter, ShimmerCyclesThroughTheOffsetsFromTheStartEntry) {
    // Background columns numbered, so each drawn pixel names the column it copied.
    std::vector<uint8_t> memory(64 * 4);
    for (int i = 0; i < 64 * 4; ++i) memory[i] = static_cast<uint8_t>(i % 64 + 100);
    PixelBuffer root(64, 4, memory.data());
    const std::vector<uint8_t> frame(16, 1);
    FrameBlitter(0, 0, 16, 1, frame.data(), root, kFrameTransparent | kFrameShimmer, 2);
    const int same[8] = {1, 3, 2, 5, 2, 3, 4, 1};
    std::vector<uint8_t> expected(64);
    for (int i = 0; i < 64; ++i) expected[i] = static_cast<uint8_t>(i + 100);
    // Updating in place works because each read lies further right than the writes so far. Start 2
    // gives x = 0 the offset 2, so value 102, and x = 1 the offset 5, so 106.
    for (int x = 0; x < 16; ++x) expected[x] = expected[x + same[(2 + x) % 8]];
    EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 64), expected);
}

}  // namespace
