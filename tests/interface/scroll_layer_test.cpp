/*
 * Tests edge scrolling: how far a step goes, which way a point on the screen's border leads, and
 * what the display does when the mouse rests there. Two tests call the static helpers of the layer
 * directly. The others share a fixture that places the view, feeds mouse points to the display's
 * AI, and reads back the cursor shape and the pending position. A move stays pending until a test
 * makes it current, and the time between steps advances through TimerTick calls.
 */
#include "interface/scroll_layer.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/timer.h"
#include "interface/cursor_layer.h"
#include "interface/game_options.h"
#include "objects/coordinate.h"
#include "tests/support/test_world.h"
#include "tools/lib/demo_cursors.h"
#include "world/game_state.h"

namespace {

// Reaches the inherited flags_, so a test can turn the band box on without a mouse drag.
class ScrollDisplay : public CursorLayer {
  public:
    void ShowBand(bool on) { flags_ = on ? flags_ | kBandShown : flags_ & ~kBandShown; }
};

// A cell is 256 units to a side: column 20 starts at 5120.
Coordinate CellCorner(int32_t column, int32_t row) {
    return MakeCoord(static_cast<uint32_t>(column * 256), static_cast<uint32_t>(row * 256));
}

// A display of its own on a 62 × 62 area at (1, 1), the view 10 × 8 cells, the scroll rate 0.
class ScrollTest : public testing::Test {
  protected:
    // Options is global, so the old rate and flags are kept here for TearDown to put back.
    void SetUp() override {
        world_.Begin(display_);
        saved_rate_ = Options.scroll_rate;
        saved_flags_ = Options.flags;
        Options.scroll_rate = 0;
        Options.flags &= ~kOptionFreeScrolling;
        TimerSystemStart(60, 1);
        cursors_ = MakeCursorFile();
        display_.UseCursorFile(cursors_.data(), cursors_.size());
        display_.SetViewDimensions(0, 8, 10, 8);
        Place(CellCorner(20, 20));
        display_.ResetButtons();
    }
    void TearDown() override {
        TimerSystemStop();
        Options.scroll_rate = saved_rate_;
        Options.flags = saved_flags_;
        world_.End();
    }
    // Moves the view at once: the pending position already equals the corner afterwards, and tests
    // that expect no scroll compare against it.
    void Place(Coordinate corner) {
        ++ScenarioSetupDepth;
        display_.SetTacticalPosition(corner);
        --ScenarioSetupDepth;
    }
    void Pass(int32_t x, int32_t y) {
        int32_t key = 0;
        display_.AI(key, x, y);
    }

    // Declared before display_, so these bytes outlive the display that was given a pointer to
    // them.
    std::vector<uint8_t> cursors_;
    ScrollDisplay display_;
    TestWorld world_;
    int32_t saved_rate_ = 0;
    uint32_t saved_flags_ = 0;
};

TEST(ScrollSteps, TheRateAndTheRightButtonChooseTheDistance) {
    struct Case {
        int32_t rate;
        bool right;
        int32_t distance;
    };
    // The right button halves the distance, 384 to 192 at rate 0. Rates out of range are limited:
    // 99 gives the 16 of rate 7, and -9 gives 448, one step longer than rate 0.
    const Case cases[] = {{0, false, 384}, {6, true, 16},  {6, false, 32},  {0, true, 192},
                          {3, true, 128},  {7, false, 16}, {99, false, 16}, {-9, false, 448}};
    for (const Case& c : cases)
        EXPECT_EQ(kScrollDistances[ScrollLayer::ScrollStep(c.rate, c.right)], c.distance)
            << c.rate << c.right;
}

TEST(ScrollSteps, CornersPushThePointAwayFromTheCentre) {
    struct Case {
        int32_t x, y, xs, ys;
    };
    // On the top edge x 40 moves out to 20, but x 100 moves in to 130, nearer the middle at 160.
    // The border test expects the same split: north-west from 40, straight north from 100.
    const Case cases[] = {{0, 0, 0, 0},     {40, 0, 20, 0},       {0, 100, 0, 100},     {160, 0, 160, 0},
                          {100, 0, 130, 0}, {319, 199, 320, 200}, {290, 199, 320, 200}, {319, 30, 320, 10}};
    for (const Case& c : cases) {
        int32_t xs = 0;
        int32_t ys = 0;
        ScrollLayer::BendEdgePoint(c.x, c.y, xs, ys);
        EXPECT_EQ(xs, c.xs) << c.x << ", " << c.y;
        EXPECT_EQ(ys, c.ys) << c.x << ", " << c.y;
    }
}

TEST_F(ScrollTest, TheBorderScrollsTowardTheMouseWithItsArrow) {
    struct Case {
        int32_t x, y;
        int32_t octant;
        int32_t dx, dy;  // sign of the move
    };
    const Case cases[] = {
        {0, 0, 7, -1, -1},   {0, 100, 6, -1, 0},  {40, 0, 7, -1, -1},  {160, 0, 0, 0, -1},
        {319, 100, 2, 1, 0}, {160, 199, 4, 0, 1}, {319, 199, 3, 1, 1}, {100, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        Place(CellCorner(20, 20));
        // No tick passes between cases, and a second step on the same tick would be refused.
        display_.ResetButtons();
        Pass(c.x, c.y);
        // Octants run clockwise from north as 0, so shapes 1 to 8 are the scrolling arrows: east,
        // octant 2, is shape 3.
        EXPECT_EQ(display_.CursorShape(), 1 + c.octant) << c.x << ", " << c.y;
        const int32_t dx = static_cast<int32_t>(CoordX(display_.PendingPosition())) - 20 * 256;
        const int32_t dy = static_cast<int32_t>(CoordY(display_.PendingPosition())) - 20 * 256;
        EXPECT_EQ((dx > 0) - (dx < 0), c.dx) << c.x << ", " << c.y;
        EXPECT_EQ((dy > 0) - (dy < 0), c.dy) << c.x << ", " << c.y;
        if (c.dy == 0) {
            EXPECT_NEAR(dx, c.dx * 384, 8);  // the move's own rounding
        }
    }
}

TEST_F(ScrollTest, StepsComeTwoTicksApart) {
    // Each pass's move is made current at once, as the next draw would.
    const auto pass = [this](int32_t x, int32_t y) {
        Pass(x, y);
        display_.MakePendingPositionCurrent();
        return static_cast<int32_t>(CoordY(display_.TacticalPosition()));
    };
    const int32_t start = 20 * 256;
    // From 5120 the view goes to about 4736, then to about 4352 once two ticks have passed.
    const int32_t first = pass(160, 0);
    EXPECT_NEAR(first, start - 384, 8);
    EXPECT_EQ(pass(160, 0), first);  // too soon
    TimerTick();
    EXPECT_EQ(pass(160, 0), first);
    TimerTick();
    const int32_t second = pass(160, 0);
    EXPECT_NEAR(second, first - 384, 8);
    TimerTick();
    TimerTick();
    EXPECT_EQ(pass(160, 100), second);  // off the border: nothing
}

TEST_F(ScrollTest, AtTheMapsEdgeTheArrowSaysItCannotScroll) {
    Place(CellCorner(1, 1));  // the area's top-left corner
    display_.SetCursorShape(kCursorArrow, false);
    // The refusing arrows follow the eight scrolling ones, 9 plus the octant: north is 9,
    // north-west 9 + 7 = 16.
    Pass(160, 0);
    EXPECT_EQ(display_.CursorShape(), 9);  // cannot scroll north
    Pass(0, 0);
    EXPECT_EQ(display_.CursorShape(), 16);  // nor north-west
    EXPECT_EQ(display_.PendingPosition(), CellCorner(1, 1));

    Place(CellCorner(20, 1));  // along the top edge a diagonal scrolls along it
    display_.ResetButtons();
    Pass(0, 0);
    // Still the north-west scrolling arrow, 1 + 7, although only x changes.
    EXPECT_EQ(display_.CursorShape(), 8);
    EXPECT_LT(CoordX(display_.PendingPosition()), 20u * 256);
    EXPECT_EQ(CoordY(display_.PendingPosition()), 256u);
}

TEST_F(ScrollTest, TheBandBoxAndTheTabGuardStopScrolling) {
    display_.SetCursorShape(kCursorArrow, false);
    display_.ShowBand(true);
    Pass(160, 0);
    display_.ShowBand(false);
    EXPECT_EQ(display_.CursorShape(), kCursorArrow);
    EXPECT_EQ(display_.PendingPosition(), CellCorner(20, 20));

    // SpecialOptions is global too. EXPECT checks carry on after a failure, so the restore at the
    // end is still reached.
    const uint32_t saved = SpecialOptions;
    SpecialOptions |= kSpecialTabBarEdge;
    Pass(40, 0);
    Pass(300, 0);
    EXPECT_EQ(display_.CursorShape(), kCursorArrow);
    Pass(160, 0);  // between the tabs it scrolls
    EXPECT_EQ(display_.CursorShape(), 1);
    SpecialOptions = saved;
}

}  // namespace
