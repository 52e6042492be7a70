#include "interface/cursor_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/timer.h"
#include "tests/support/test_world.h"
#include "tools/lib/demo_cursors.h"
#include "tools/lib/shape_file_writer.h"
#include "world/cell_map.h"

namespace {

// A display object of its own with the demo set's 178 cursor frames, on a timer whose ticks the test
// gives one by one.
class CursorTest : public testing::Test {
  protected:
    void SetUp() override {
        world_.Begin(display_);
        TimerSystemStart(60, 1);
        file_ = MakeCursorFile();
        display_.UseCursorFile(file_.data(), file_.size());
    }
    void TearDown() override {
        TimerSystemStop();
        world_.End();
    }
    // Lets ticks pass, running the display's input step after each one as the game's frames do.
    void Run(int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            TimerTick();
            int32_t key = 0;
            display_.AI(key, 160, 100);
        }
    }

    std::vector<uint8_t> file_;
    CursorLayer display_;
    TestWorld world_;
};

TEST_F(CursorTest, EachRowShowsItsFrameAndHotSpotInBothSizes) {
    struct Case {
        int32_t row;
        bool small;
        int32_t frame, hot_x, hot_y;
        bool small_shown;
    };
    const Case cases[] = {
        {0, false, 0, 0, 0, false},      {0, true, 86, 0, 0, true},       {3, false, 3, 29, 12, false},
        {7, false, 7, 0, 13, false},     {13, false, 134, 15, 23, false}, {22, true, 140, 15, 12, true},
        {28, true, 151, 0, 0, true},     {28, false, 87, 0, 0, false},    {33, true, 152, 15, 12, true},
        {20, true, 53, 15, 12, false},  // no small variant: the normal size
        {24, false, 154, 15, 12, false},
    };
    for (const Case& c : cases) {
        display_.SetCursorShape(5, false);  // some other row first
        display_.SetCursorShape(c.row, c.small);
        EXPECT_EQ(display_.ShownFrame(), c.frame) << c.row;
        EXPECT_EQ(display_.ShownHotX(), c.hot_x) << c.row;
        EXPECT_EQ(display_.ShownHotY(), c.hot_y) << c.row;
        EXPECT_EQ(display_.IsSmallCursor(), c.small_shown) << c.row;
        EXPECT_EQ(display_.CursorShape(), c.row);
    }
}

TEST_F(CursorTest, TheSameShapeAskedAgainChangesNothing) {
    EXPECT_TRUE(display_.SetCursorShape(22, false));  // attack: 8 frames, 4 ticks apart
    Run(9);
    EXPECT_EQ(display_.AnimationFrame(), 2);
    EXPECT_EQ(display_.ShownFrame(), 20);
    EXPECT_FALSE(display_.SetCursorShape(22, false));
    EXPECT_EQ(display_.AnimationFrame(), 2);  // not restarted
    EXPECT_EQ(display_.ShownFrame(), 20);
    EXPECT_TRUE(display_.SetCursorShape(22, true));  // another size is a change
    EXPECT_EQ(display_.AnimationFrame(), 0);
    EXPECT_EQ(display_.ShownFrame(), 140);
}

TEST_F(CursorTest, AnimationsStepAtTheirRateAndWrap) {
    display_.SetCursorShape(23, false);  // sell: 24 frames from 62, 2 ticks apart
    std::vector<int32_t> shown;
    for (int32_t step = 0; step < 26; ++step) {
        Run(2);
        shown.push_back(display_.ShownFrame());
    }
    EXPECT_EQ(shown[0], 63);
    EXPECT_EQ(shown[22], 85);
    EXPECT_EQ(shown[23], 62);  // round again
    EXPECT_EQ(shown[25], 64);

    display_.SetCursorShape(18, false);  // move: rate 0
    Run(50);
    EXPECT_EQ(display_.ShownFrame(), 10);
    EXPECT_EQ(display_.AnimationFrame(), 0);
}

TEST_F(CursorTest, ASmallCursorWithoutVariantShowsTheArrowAndStaysStill) {
    display_.SetCursorShape(21, false);  // select: no small variant
    display_.SetSmallCursor(true);
    EXPECT_EQ(display_.ShownFrame(), 0);
    EXPECT_EQ(display_.ShownHotX(), 0);
    EXPECT_EQ(display_.ShownHotY(), 0);
    Run(20);
    EXPECT_EQ(display_.ShownFrame(), 0);  // the animation runs on unseen
    EXPECT_GT(display_.AnimationFrame(), 0);
    display_.SetSmallCursor(false);
    EXPECT_EQ(display_.ShownFrame(), 12 + display_.AnimationFrame() / 4);
    EXPECT_EQ(display_.ShownHotX(), 15);
}

TEST_F(CursorTest, RevertGoesBackToTheDefaultAtFullSize) {
    display_.SetDefaultCursor(22, true);
    EXPECT_EQ(display_.ShownFrame(), 140);
    display_.SetCursorShape(3, false);
    display_.RevertCursorShape();
    EXPECT_EQ(display_.CursorShape(), 22);
    EXPECT_FALSE(display_.IsSmallCursor());
    EXPECT_EQ(display_.ShownFrame(), 18);
    EXPECT_EQ(display_.DefaultCursor(), 22);
    display_.Init();  // a new scenario: the normal arrow is the default again
    EXPECT_EQ(display_.DefaultCursor(), kCursorArrow);
    display_.RevertCursorShape();
    EXPECT_EQ(display_.CursorShape(), kCursorArrow);
    EXPECT_EQ(display_.ShownFrame(), 0);
}

TEST_F(CursorTest, AShortCursorFileKeepsTheShownCursorForFramesItLacks) {
    std::vector<ShapeImage> images;
    for (int n = 0; n < 100; ++n) {
        const Canvas frame = CursorFrame(n);
        images.push_back({frame.Width(), frame.Height(), frame.Pixels()});
    }
    const std::vector<uint8_t> file = WriteShapeFile(images, ShapeStorage::kPacked);
    display_.UseCursorFile(file.data(), file.size());
    display_.SetCursorShape(3, false);
    EXPECT_EQ(display_.ShownFrame(), 3);
    display_.SetCursorShape(11, false);  // frame 132 is not there
    EXPECT_EQ(display_.CursorShape(), 11);
    EXPECT_EQ(display_.ShownFrame(), 3);
    EXPECT_EQ(display_.ShownHotX(), 29);
    display_.SetCursorShape(24, false);  // sell unit, 154 on
    Run(10);
    EXPECT_EQ(display_.ShownFrame(), 3);
    display_.UseCursorFile(nullptr, 0);  // no file at all: nothing changes
    EXPECT_FALSE(display_.SetCursorShape(0, false));
    EXPECT_EQ(display_.CursorShape(), 24);
}

}  // namespace
