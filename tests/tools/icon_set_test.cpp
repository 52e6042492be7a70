#include "core/icon_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <vector>

#include "tools/lib/icon_set_writer.h"

namespace {

// Three stored 24 × 24 icons: 0 opaque with a colour-0 pixel in every row, 1 transparent, 2 opaque.
// Pixel (x, y) of icon k is 1 + k × 50 + (x + y) % 40, except column 5, which is 0.
IconSetSource ThreeIcons() {
    IconSetSource source;
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                source.pixels.push_back(x == 5 ? 0 : static_cast<uint8_t>(1 + k * 50 + (x + y) % 40));
    source.map = {2, 0, 1, 255, 1};
    source.transparency = {0, 1, 0};
    return source;
}

// The stamp routines cache the current set by address, as the game's sets live for the whole run;
// so do the test's.
std::vector<uint8_t>& Kept(std::vector<uint8_t> image) {
    static std::list<std::vector<uint8_t>> kept_;
    std::list<std::vector<uint8_t>>* kept = &kept_;
    kept->push_back(std::move(image));
    return kept->back();
}

uint8_t IconPixel(int k, int x, int y) {
    return x == 5 ? 0 : static_cast<uint8_t>(1 + k * 50 + (x + y) % 40);
}

struct Page {
    std::vector<uint8_t> memory = std::vector<uint8_t>(100 * 60, 0xEE);
    PixelBuffer view{100, 60, memory.data()};
    uint8_t At(int x, int y) const { return memory[x + y * 100]; }
};

TEST(IconSet, AccessorsReadTheImageLayout) {
    const std::vector<uint8_t>& image = Kept(BuildIconSetImage(ThreeIcons()));
    EXPECT_EQ(IconSetIconWidth(image.data()), 24);
    EXPECT_EQ(IconSetIconHeight(image.data()), 24);
    EXPECT_EQ(IconSetIconCount(image.data()), 5);
    EXPECT_EQ(IconSetSize(image.data()), image.size());
    EXPECT_EQ(IconSetPixels(image.data()), image.data() + 32);
    EXPECT_EQ(IconSetMap(image.data())[3], 255);
    EXPECT_EQ(IconSetTransparency(image.data())[1], 1);
    EXPECT_EQ(IconSetIconCount(nullptr), 0);
    EXPECT_EQ(IconSetMap(nullptr), nullptr);
}

TEST(IconSet, WholeStampsHonourTransparencyAndTheRemap) {
    IconSetSource source = ThreeIcons();
    source.map = {2, 0, 1, 255};
    source.transparency = {0, 1, 0};
    std::vector<uint8_t>& image = Kept(BuildIconSetImage(source));
    image[4] = 3;  // icon count: map entry 255 lies beyond it
    Page page;
    DrawIcon(page.view, image.data(), 1, 4, 8, nullptr);  // stored icon 0, opaque: colour 0 written
    EXPECT_EQ(page.At(4 + 5, 8), 0);
    EXPECT_EQ(page.At(4, 8), IconPixel(0, 0, 0));
    EXPECT_EQ(page.At(4 + 23, 8 + 23), IconPixel(0, 23, 23));
    EXPECT_EQ(page.At(4 + 24, 8), 0xEE);
    DrawIcon(page.view, image.data(), 2, 50, 8, nullptr);  // stored icon 1, transparent
    EXPECT_EQ(page.At(50 + 5, 10), 0xEE);
    EXPECT_EQ(page.At(50 + 6, 10), IconPixel(1, 6, 2));
    Page untouched;
    DrawIcon(untouched.view, image.data(), 3, 0, 0, nullptr);  // map 255: nothing
    EXPECT_EQ(untouched.memory, std::vector<uint8_t>(100 * 60, 0xEE));

    uint8_t remap[256];
    for (int c = 0; c < 256; ++c) remap[c] = static_cast<uint8_t>(c + 1);
    remap[IconPixel(2, 0, 0)] = 0;  // this colour becomes transparent
    Page remapped;
    DrawIcon(remapped.view, image.data(), 0, 0, 0, remap);
    EXPECT_EQ(remapped.At(0, 0), 0xEE);
    EXPECT_EQ(remapped.At(1, 0), IconPixel(2, 1, 0) + 1);
    EXPECT_EQ(remapped.At(5, 0), 1);  // colour 0 of an opaque icon goes through the table too
}

TEST(IconSet, ClippedStampsCutAtTheWindow) {
    const std::vector<uint8_t>& image = Kept(BuildIconSetImage(ThreeIcons()));
    struct Case {
        int x, y;
        int drawn;
    };
    // Window at (20, 10), 40 × 30.
    const Case cases[] = {{-10, 0, 14 * 24}, {0, 0, 24 * 24}, {30, 20, 10 * 10},
                          {40, 0, 0},        {-24, 0, 0},     {0, -20, 24 * 4}};
    for (const Case& c : cases) {
        Page page;
        DrawIconClipped(page.view, image.data(), 0, c.x, c.y, nullptr, 20, 10, 40, 30);
        int drawn = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) {
                if (page.At(x, y) == 0xEE) continue;
                ++drawn;
                ASSERT_TRUE(x >= 20 && x < 60 && y >= 10 && y < 40) << x << "," << y;
                ASSERT_EQ(page.At(x, y), IconPixel(2, x - 20 - c.x, y - 10 - c.y));
            }
        EXPECT_EQ(drawn, c.drawn) << c.x << "," << c.y;
    }
    Page page;  // x = −10: columns 10 to 23 at the window's left edge
    DrawIconClipped(page.view, image.data(), 0, -10, 0, nullptr, 20, 10, 40, 30);
    EXPECT_EQ(page.At(20, 10), IconPixel(2, 10, 0));
    // A transparent icon clipped with an odd width keeps the background under colour 0.
    Page transparent;
    DrawIconClipped(transparent.view, image.data(), 2, -3, 0, nullptr, 20, 10, 40, 30);
    EXPECT_EQ(transparent.At(20 + 2, 10), 0xEE);  // column 5 of the icon
    EXPECT_EQ(transparent.At(20, 10), IconPixel(1, 3, 0));
}

TEST(IconSet, SelectionCachesAndRadarSamples) {
    const std::vector<uint8_t>& first = Kept(BuildIconSetImage(ThreeIcons()));
    IconSetSource other = ThreeIcons();
    other.map = {1, 0, 2};
    const std::vector<uint8_t>& second = Kept(BuildIconSetImage(other));
    Page page;
    DrawIcon(page.view, first.data(), 0, 0, 0, nullptr);
    DrawIcon(page.view, second.data(), 0, 30, 0, nullptr);  // a different set replaces the cache
    EXPECT_EQ(page.At(30, 0), IconPixel(1, 0, 0));

    const uint8_t* samples = IconRadarPixels(first.data(), 0);
    const int points[9][2] = {{4, 4},   {12, 4}, {20, 4},  {4, 12}, {12, 12},
                              {20, 12}, {4, 20}, {12, 20}, {20, 20}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(samples[i], IconPixel(2, points[i][0], points[i][1]));
    const uint8_t* again = IconRadarPixels(first.data(), 1);
    EXPECT_EQ(again, samples);
    EXPECT_EQ(samples[0], IconPixel(0, 4, 4));
    EXPECT_EQ(IconRadarPixels(nullptr, 0), samples);
    EXPECT_EQ(samples[0], IconPixel(0, 4, 4));
}

}  // namespace
