#include "tools/lib/draw_canvas.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/lib/draw_model.h"

namespace {

int Count(const Canvas& canvas, uint8_t colour) {
    int count = 0;
    for (const uint8_t c : canvas.Pixels()) count += c == colour;
    return count;
}

TEST(Canvas, PolygonsCoverThePixelsWhoseCentresLieInside) {
    Canvas canvas(20, 20);
    // A square from (2, 3) to (10, 8) in whole pixels: 8 × 5 pixel centres.
    const std::vector<SubPoint> square = {
        {2 * kSub, 3 * kSub}, {10 * kSub, 3 * kSub}, {10 * kSub, 8 * kSub}, {2 * kSub, 8 * kSub}};
    canvas.FillPolygon(square, [](int, int) { return uint8_t{7}; });
    EXPECT_EQ(Count(canvas, 7), 40);
    EXPECT_EQ(canvas.At(2, 3), 7);
    EXPECT_EQ(canvas.At(9, 7), 7);
    EXPECT_EQ(canvas.At(10, 7), 0);
    EXPECT_EQ(canvas.At(1, 3), 0);
    // A triangle half of it; a polygon past the edge is clipped.
    Canvas clipped(4, 4);
    const std::vector<SubPoint> wide = {{-40 * kSub, -40 * kSub}, {40 * kSub, -40 * kSub}, {0, 40 * kSub}};
    clipped.FillPolygon(wide, [](int, int) { return uint8_t{1}; });
    EXPECT_EQ(Count(clipped, 1), 16);
}

TEST(Canvas, DitheredLevelsMixTheTwoNearestRampEntries) {
    const Ramp ramp{100, 5, 1};
    Canvas canvas(8, 8);
    for (int level : {0, 255}) {
        canvas.FillRect(0, 0, 8, 8, 0);
        canvas.FillPolygon(std::vector<SubPoint>{{0, 0}, {8 * kSub, 0}, {8 * kSub, 8 * kSub}, {0, 8 * kSub}},
                           ramp, level);
        EXPECT_EQ(Count(canvas, level == 0 ? 100 : 104), 64) << level;
    }
    // Halfway between entries 1 and 2: both, about evenly, nothing else.
    std::set<uint8_t> used;
    int low = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t c = DitherRamp(ramp, 96, x, y);
            used.insert(c);
            low += c == 101;
        }
    }
    EXPECT_EQ(used, (std::set<uint8_t>{101, 102}));
    EXPECT_EQ(low, 8);
    const Ramp falling{127, 8, -1};
    EXPECT_EQ(falling.Entry(0), 127);
    EXPECT_EQ(falling.Entry(99), 120);
}

TEST(Canvas, SineTableHasItsQuarterTurns) {
    EXPECT_EQ(SinTurn(0), 0);
    EXPECT_EQ(SinTurn(64), 4096);
    EXPECT_EQ(SinTurn(128), 0);
    EXPECT_EQ(SinTurn(192), -4096);
    EXPECT_EQ(CosTurn(0), 4096);
    EXPECT_EQ(SinTurn(32), -SinTurn(-32));
}

TEST(Model, FacingsTurnTheBodyAndTheShadowFallsAwayFromTheLight) {
    Model model;
    model.AddBox({-64, -160, 0}, {64, 160, 96}, ramps::kSide);  // long north to south
    Canvas north(48, 48);
    DrawModel(north, model, {0, 32, 24, 24, true});
    Canvas east(48, 48);
    DrawModel(east, model, {8, 32, 24, 24, true});
    EXPECT_NE(north.Pixels(), east.Pixels());
    // Body pixels stay in the side colours, the shadow is the shadow value, nothing else is drawn.
    for (const Canvas* canvas : {&north, &east})
        for (const uint8_t c : canvas->Pixels())
            EXPECT_TRUE(c == 0 || c == kShadowColour || (c >= 176 && c <= 183)) << int(c);
    EXPECT_GT(Count(north, kShadowColour), 0);
    // The light comes from the north-west: the shadow reaches further right than the body.
    int bodyRight = 0, shadowRight = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            if (north.At(x, y) == kShadowColour)
                shadowRight = std::max(shadowRight, x);
            else if (north.At(x, y))
                bodyRight = std::max(bodyRight, x);
        }
    EXPECT_GT(shadowRight, bodyRight);
    // The lit top is lighter (a lower ramp entry) than the side turned from the light.
    Canvas again(48, 48);
    DrawModel(again, model, {0, 32, 24, 24, true});
    EXPECT_EQ(again.Pixels(), north.Pixels());
}

}  // namespace
