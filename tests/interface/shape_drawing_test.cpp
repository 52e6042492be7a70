#include "interface/shape_drawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/game_file.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "interface/name_lookups.h"
#include "objects/aircraft_type.h"
#include "objects/building_type.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "world/tactical_map.h"

namespace {

std::vector<uint8_t> Shape(const std::vector<std::vector<uint8_t>>& frames, int width, int height) {
    return WriteKeyframeShape(frames, width, height, PlanKeyframes(frames));
}

TEST(RadarIcons, CellsAreCountedFromTwelvePixels) {
    struct Case {
        int width, height;
        uint8_t columns, rows;
    } const cases[] = {{12, 12, 1, 1}, {11, 24, 0, 1}, {36, 36, 2, 2}, {24, 11, 1, 0}, {48, 30, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<uint8_t> shape =
            Shape({std::vector<uint8_t>(static_cast<size_t>(c.width * c.height), 7)}, c.width, c.height);
        const std::vector<uint8_t> block = BuildRadarIcons(shape.data(), 0, -1);
        ASSERT_EQ(block.size(), static_cast<size_t>(c.columns) * c.rows * 9 + 2);
        EXPECT_EQ(block[0], c.columns);
        EXPECT_EQ(block[1], c.rows);
    }
    EXPECT_TRUE(BuildRadarIcons(nullptr, 0, -1).empty());
}

TEST(RadarIcons, SamplesProbeDiagonallyAndReadZeroOutsideTheFrame) {
    // 37 x 37: two cells each way, the second reaching 13 pixels into its cell.
    constexpr int kSide = 37;
    std::vector<uint8_t> pixels(kSide * kSide, 0);
    const auto put = [&](int x, int y, uint8_t c) { pixels[y * kSide + x] = c; };
    put(4, 4, 9);    // sample (4, 4) hits directly
    put(13, 5, 8);   // sample (12, 4) finds its probe down and right
    put(20, 4, 4);   // sample (20, 4): the shadow colour counts as nothing...
    put(19, 3, 6);   // ...so the probe up and left finds 6
    put(0, 6, 6);    // what lies behind the row end of (37, 5), the probe of sample (36, 4): not read
    put(27, 27, 5);  // the probe up and left of sample (28, 28)
    const std::vector<uint8_t> shape = Shape({pixels, std::vector<uint8_t>(kSide * kSide, 1)}, kSide, kSide);
    const std::vector<uint8_t> block = BuildRadarIcons(shape.data(), 0, 3);  // frame 2 does not exist
    ASSERT_EQ(block.size(), 2u + 3 * 4 * 9);
    const uint8_t* const cell00 = block.data() + 2;
    EXPECT_EQ(cell00[0], 9);
    EXPECT_EQ(cell00[1], 8);
    EXPECT_EQ(cell00[2], 6);
    EXPECT_EQ(cell00[3], 0);
    const uint8_t* const cell01 = cell00 + 9;
    EXPECT_EQ(cell01[1], 0);
    EXPECT_EQ(cell00[27], 5);
    // Frame 1 is colour 1 wherever it is sampled inside the frame, 0 where a sample lies outside.
    const uint8_t* const frame1 = block.data() + 2 + 36;
    EXPECT_EQ(frame1[0], 1);
    EXPECT_EQ(frame1[9 + 1], 1);  // (36, 4)
    EXPECT_EQ(frame1[9 + 2], 0);  // (44, 4)
    EXPECT_EQ(frame1[27 + 8], 0);
    // The frame that cannot be decoded is all zeros.
    const uint8_t* const frame2 = block.data() + 2 + 72;
    for (int i = 0; i < 36; ++i) EXPECT_EQ(frame2[i], 0);
}

TEST(NameLookups, SourcesAndTheatersByNameInAnyCase) {
    EXPECT_EQ(SourceFromName("homebase"), 9);
    EXPECT_EQ(SourceFromName("North"), 0);
    EXPECT_EQ(SourceFromName("OCEAN"), 10);
    EXPECT_EQ(SourceFromName("Nowhere"), -1);
    EXPECT_EQ(SourceFromName(nullptr), -1);
    EXPECT_EQ(TheaterFromName("Temperate"), Theater::Temperate);
    EXPECT_EQ(TheaterFromName("desert"), Theater::Desert);
    EXPECT_EQ(TheaterFromName("Arctic"), Theater::None);
    EXPECT_STREQ(FadeTableFileName("GREEN", Theater::Desert), "DGREEN.MRF");
    EXPECT_STREQ(FadeTableFileName("SHADE", Theater::Winter), "WSHADE.MRF");
    EXPECT_EQ(FadeTableFileName("SHADE", Theater::None), nullptr);
}

TEST(NameLookups, TypesByKindComeFromTheTypeTables) {
    for (int8_t id : {int8_t{0}, int8_t{3}, int8_t{-1}, int8_t{100}}) {
        SCOPED_TRACE(static_cast<int>(id));
        EXPECT_EQ(TypeFromKind(1, id), InfantryTypeAt(id));
        EXPECT_EQ(TypeFromKind(2, id), InfantryTypeAt(id));
        EXPECT_EQ(TypeFromKind(3, id), UnitTypeAt(id));
        EXPECT_EQ(TypeFromKind(4, id), UnitTypeAt(id));
        EXPECT_EQ(TypeFromKind(5, id), AircraftTypeAt(id));
        EXPECT_EQ(TypeFromKind(6, id), AircraftTypeAt(id));
        EXPECT_EQ(TypeFromKind(7, id), BuildingTypeAt(id));
        EXPECT_EQ(TypeFromKind(8, id), BuildingTypeAt(id));
        EXPECT_EQ(TypeFromKind(0, id), nullptr);
        EXPECT_EQ(TypeFromKind(9, id), nullptr);
    }
    ASSERT_NE(TypeFromKind(2, 0), nullptr);
    EXPECT_STREQ(TypeFromKind(2, 0)->IniName(), InfantryTypeAt(0)->IniName());
    EXPECT_EQ(TypeFromKind(8, kBuildingTypeCount - 1), BuildingTypeAt(kBuildingTypeCount - 1));
    EXPECT_EQ(TypeFromKind(8, kBuildingTypeCount), nullptr);
}

// Fade and shimmer together draw as a ghost through the cloak tint table, which reads only its own
// 512 bytes: every colour selects the one tint row.
TEST(ShapeDrawing, FadeWithShimmerDrawsThroughTheCloakTint) {
    uint8_t storage[8 * 5] = {};
    for (int i = 0; i < 40; ++i) storage[i] = static_cast<uint8_t>(20 + i % 8);
    PixelBuffer page(sizeof storage, 8, 4, storage);
    PixelView* const previous = SelectDrawSurface(&page);
    const TextWindow saved = TextWindows[2];
    TextWindows[2] = {0, 0, 1, 4, 0, 0, 0, 0};
    uint8_t row[256];
    for (int i = 0; i < 256; ++i) row[i] = static_cast<uint8_t>(255 - i);
    SetCloakTintRow(row);
    const std::vector<uint8_t> shape = Shape({{0, 1, 1, 0}}, 2, 2);
    const uint8_t fade[256] = {};
    DrawShapeFrame(shape.data(), 0, 0, 0, 2, 0x300, fade, nullptr);
    DrawShapeFrame(shape.data(), -1, 0, 0, 2, 0, nullptr, nullptr);  // frame -1 draws nothing
    EXPECT_EQ(storage[0], 20);        // colour 0 of the shape stays transparent
    EXPECT_EQ(storage[1], 255 - 21);  // under the shape: the tint of what was there
    EXPECT_EQ(storage[8], 255 - 20);
    EXPECT_EQ(storage[9], 21);
    EXPECT_EQ(CloakTintTable()[0], 0);
    EXPECT_EQ(CloakTintTable()[256 + 3], 252);
    for (int i = 0; i < 256; ++i) row[i] = static_cast<uint8_t>(i);
    SetCloakTintRow(row);
    TextWindows[2] = saved;
    RestoreDrawSurface(previous);
}

// On a child view (a part of the page with an origin of its own) a frame is placed at the window's
// corner within the child, and cut at the child's edges: nothing lands outside it.
TEST(ShapeDrawing, AFrameOnAChildViewIsPlacedAndCutWithinIt) {
    constexpr int kPage = 32;
    std::vector<uint8_t> storage(kPage * kPage, 0);
    PixelBuffer page(static_cast<uint32_t>(storage.size()), kPage, kPage, storage.data());
    PixelView child(&page, 8, 6, 12, 10);
    PixelView* const previous = SelectDrawSurface(&child);
    const TextWindow saved = TextWindows[2];
    TextWindows[2] = {0, 2, 4, 20, 0, 0, 0, 0};  // 2 rows down in the child, wider and taller than it
    const std::vector<uint8_t> shape = Shape({std::vector<uint8_t>(6 * 6, 9)}, 6, 6);
    DrawShapeFrame(shape.data(), 0, 9, 5, 2, 0, nullptr, nullptr);
    TextWindows[2] = saved;
    RestoreDrawSurface(previous);
    // Inside the child the frame covers x 9 to 11 (cut at its right edge, 12 wide) and y 7 to 9 (the
    // window starts at its row 2, and the child is 10 high): on the page x 17 to 19, y 13 to 15.
    for (int y = 0; y < kPage; ++y) {
        for (int x = 0; x < kPage; ++x) {
            const bool inside = x >= 17 && x <= 19 && y >= 13 && y <= 15;
            ASSERT_EQ(storage[static_cast<size_t>(y * kPage + x)], inside ? 9 : 0) << x << "," << y;
        }
    }
}

// Nine 16 x 16 frames with no transparent pixel, a key frame, a delta on it and a chain of seven;
// `seed` makes each set its own.
std::vector<uint8_t> ChainShape(int seed) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 9; ++f) {
        std::vector<uint8_t> frame(16 * 16);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>(1 + (i * 7 + f * 13 + seed) % 200);
        frames.push_back(std::move(frame));
    }
    std::vector<KeyframeKind> kinds(9, KeyframeKind::kChained);
    kinds[0] = KeyframeKind::kKey;
    kinds[1] = KeyframeKind::kDeltaOnKey;
    return WriteKeyframeShape(frames, 16, 16, kinds);
}

class HeldShapes : public FileTest {};

// Shapes inside archives held in memory are drawn from frames decoded once: any order of frames
// draws what decoding each frame draws, and an archive that goes takes its frames with it, wherever
// the next archive's body lands.
TEST_F(HeldShapes, DrawEveryFrameAsDecodedAndForgetThemWithTheirArchive) {
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    const auto drawn = [] {
        std::vector<uint8_t> pixels(16 * 16);
        ViewToBuffer(HiddenPage, 40, 30, 16, 16, pixels.data(), static_cast<uint32_t>(pixels.size()));
        return pixels;
    };
    const auto decoded = [](const uint8_t* shape, uint16_t frame) {
        std::vector<uint8_t> pixels(16 * 16);
        EXPECT_GT(BuildKeyframe(shape, KeyframeShapeSize(shape), frame, pixels.data(), pixels.size()), 0u);
        return pixels;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PackArchive("SHAPES.MIX", {{"CHAIN.SHP", ChainShape(round * 50)}});
        MixFile archive("SHAPES.MIX");
        ASSERT_TRUE(archive.Cache());
        const uint8_t* const shape = RetrieveMixData("CHAIN.SHP");
        ASSERT_NE(shape, nullptr);
        for (const uint16_t frame : {8, 3, 8, 0, 5, 1, 8, 7, 2}) {
            SCOPED_TRACE(frame);
            DrawShapeFrame(shape, frame, 40, 30, 0, 0, nullptr, nullptr);
            EXPECT_EQ(drawn(), decoded(shape, frame));
        }
    }
    RestoreDrawSurface(previous);
}

}  // namespace
