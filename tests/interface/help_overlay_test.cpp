#include "interface/help_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/timer.h"
#include "interface/cursor_layer.h"
#include "interface/text_print.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/test_world.h"
#include "world/game_state.h"

namespace {

// The display, with what the levels below are asked to repaint written down.
class HelpDisplay : public CursorLayer {
  public:
    void RefreshCells(CellNumber cell, const int16_t* offsets) override {
        refreshed.push_back(offsets != nullptr ? offsets[0] : 0);
        CursorLayer::RefreshCells(cell, offsets);
    }
    void ClearRedrawFlags() { redrawFlags_ = 0; }
    std::vector<int16_t> refreshed;
};

Coordinate CellCorner(int32_t column, int32_t row) {
    return MakeCoord(static_cast<uint32_t>(column * 256), static_cast<uint32_t>(row * 256));
}

// The demo set's fonts and a display of its own: the view 10 cells wide beside the sidebar's place,
// on a timer the test ticks.
class HelpTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        world_.Begin(display_);
        TimerSystemStart(60, 1);
        display_.SetViewDimensions(0, 8, 10, -1);
        ++ScenarioSetupDepth;
        display_.SetTacticalPosition(CellCorner(10, 10));
        --ScenarioSetupDepth;
        PrintText(nullptr, 0, 0, 0, 0, 0x11);  // the help's font, for the widths below
    }
    void TearDown() override {
        TimerSystemStop();
        world_.End();
        InterfaceTest::TearDown();
    }
    // Ticks pass with the mouse resting at (x, y), the display's input step after each.
    void Rest(int32_t x, int32_t y, int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            TimerTick();
            Pass(x, y);
        }
    }
    void Pass(int32_t x, int32_t y) {
        int32_t key = 0;
        display_.AI(key, x, y);
    }

    HelpDisplay display_;
    TestWorld world_;
};

TEST_F(HelpTest, AppearsAfterTheMouseRestsASecondAndGoesWhenItLeaves) {
    MoveMouse(100, 100);
    display_.ShowHelp("Tank", -1, -1, 14, false);
    Rest(100, 100, 59);
    EXPECT_FALSE(display_.IsHelpShown());
    Rest(100, 100, 1);
    EXPECT_TRUE(display_.IsHelpShown());
    EXPECT_EQ(display_.HelpBoxX(), 110);
    EXPECT_EQ(display_.HelpBoxY(), 100);
    EXPECT_EQ(display_.HelpTextWidth(), FontTextWidth("Tank"));

    // The same text asked for again, the mouse elsewhere: the box stays where it was.
    MoveMouse(120, 120);
    const std::string again = "Tank";
    display_.ShowHelp(again.c_str(), -1, -1, 14, false);
    EXPECT_TRUE(display_.IsHelpShown());
    EXPECT_EQ(display_.HelpAnchorX(), 100);
    Pass(100, 100);
    EXPECT_TRUE(display_.IsHelpShown());
    Pass(101, 100);  // off the anchor
    EXPECT_EQ(display_.HelpText(), nullptr);
}

TEST_F(HelpTest, MovingWhileWaitingStartsTheDelayAgain) {
    MoveMouse(100, 100);
    display_.ShowHelp("Tank", -1, -1, 14, false);
    Rest(100, 100, 30);
    Rest(104, 100, 1);
    EXPECT_EQ(display_.HelpAnchorX(), 104);
    Rest(104, 100, 59);
    EXPECT_FALSE(display_.IsHelpShown());
    Rest(104, 100, 1);
    EXPECT_TRUE(display_.IsHelpShown());
    EXPECT_EQ(display_.HelpBoxX(), 114);
}

TEST_F(HelpTest, AFixedBoxEndsAtItsPointAndStaysWhenTheMouseMoves) {
    display_.ShowHelp("Harvester", 200, 50, 14, true);
    Rest(10, 10, 1);
    EXPECT_TRUE(display_.IsHelpShown());
    EXPECT_TRUE(display_.IsHelpFixed());
    EXPECT_EQ(display_.HelpBoxX(), 200 - FontTextWidth("Harvester"));
    EXPECT_EQ(display_.HelpBoxY(), 50);
    Rest(30, 40, 100);
    EXPECT_TRUE(display_.IsHelpShown());
}

TEST_F(HelpTest, BoxesNearTheViewsEdgesAreShiftedInside) {
    struct Case {
        int32_t x, y;
        const char* text;
        int32_t box_x, box_y;
    };
    const int32_t w = FontTextWidth("Construction Yard");
    const Case cases[] = {
        {235, 100, "Construction Yard", 237 - w, 100},  // ends 3 pixels inside the view
        {100, 195, "Construction Yard", 110, 189},      // moved up to end on the view's last row
        {2, 2, "Construction Yard", 12, 9},             // no higher than a pixel inside the view
    };
    for (const Case& c : cases) {
        display_.HideHelp();
        MoveMouse(c.x, c.y);
        display_.ShowHelp(c.text, -1, -1, 14, true);
        Rest(c.x, c.y, 1);
        EXPECT_EQ(display_.HelpBoxX(), c.box_x) << c.x << ", " << c.y;
        EXPECT_EQ(display_.HelpBoxY(), c.box_y) << c.x << ", " << c.y;
    }
}

TEST_F(HelpTest, ScrollingHidesTheHelpButAskingDoesNot) {
    MoveMouse(100, 100);
    display_.ShowHelp("Tank", -1, -1, 14, true);
    Rest(100, 100, 1);
    int32_t distance = 256;
    EXPECT_TRUE(display_.ScrollMap(64, distance, false));
    EXPECT_TRUE(display_.IsHelpShown());
    display_.SetTacticalPosition(display_.TacticalPosition());
    EXPECT_TRUE(display_.IsHelpShown());
    EXPECT_TRUE(display_.ScrollMap(64, distance, true));
    EXPECT_EQ(display_.HelpText(), nullptr);

    display_.ShowHelp("Tank", -1, -1, 14, true);
    Rest(100, 100, 1);
    display_.SetTacticalPosition(CellCorner(20, 20));
    EXPECT_EQ(display_.HelpText(), nullptr);
}

TEST_F(HelpTest, TheCellsUnderTheBoxAreRepaintedAndTheSidebarWhenItReachesTheEdge) {
    MoveMouse(100, 100);
    display_.ShowHelp("Tank", -1, -1, 14, true);
    Rest(100, 100, 1);
    // The box at (110, 100) and 24 pixels below: columns 4 to 5 or 6, rows 3 to 5 of the view.
    const int16_t* cells = display_.HelpCells();
    EXPECT_EQ(cells[0], 3 * 64 + 4);
    display_.HideHelp();
    ASSERT_EQ(display_.refreshed.size(), 1u);
    EXPECT_EQ(display_.refreshed[0], 3 * 64 + 4);

    MoveMouse(230, 100);
    display_.ShowHelp("Tank", -1, -1, 14, true);
    Rest(230, 100, 1);
    EXPECT_EQ(display_.HelpCells()[0], 0x7FFE);
    display_.HideHelp();
    EXPECT_EQ(display_.refreshed.back(), 0x7FFE);
    EXPECT_NE(display_.RadarFlags() & RadarMap::kRadarRedraw, 0u);
}

TEST_F(HelpTest, ABoxOnTheSidebarAloneRepaintsTheSidebarWhenItGoes) {
    // A right strip's help ends at that strip's cell and lies over the left strip, right of the view.
    const int32_t cell_x = 283;
    display_.ShowHelp("Rifleman", cell_x, 90, 3, true);
    Rest(cell_x + 5, 95, 1);
    ASSERT_GT(cell_x - FontTextWidth("Rifleman") - 1, 240) << "the box reaches into the view";
    EXPECT_EQ(display_.HelpCells()[0], 0x7FFE);
    EXPECT_EQ(display_.HelpCells()[1], 0x7FFF);
    display_.HideHelp();
    ASSERT_EQ(display_.refreshed.size(), 1u);
    EXPECT_EQ(display_.refreshed[0], 0x7FFE);
}

TEST_F(HelpTest, ATextWiderThanTheCellListRepaintsEverything) {
    // From the view's left edge to its right and over three rows: 30 cells.
    MoveMouse(4, 32);
    const std::string wide(40, 'W');
    display_.ShowHelp(wide.c_str(), -1, -1, 14, true);
    Rest(4, 32, 1);
    EXPECT_EQ(display_.HelpCells()[0], 0x7FFF);
    display_.ClearRedrawFlags();
    display_.HideHelp();
    EXPECT_TRUE(display_.refreshed.empty());
    EXPECT_NE(display_.RedrawFlags() & ScreenLayer::kRedrawComplete, 0);
}

TEST_F(HelpTest, TheBoxIsFramedInItsColourWithThePriceBelow) {
    display_.ShowHelp("Tank", 150, 60, 14, true);
    display_.SetCost(600);
    Rest(0, 0, 1);
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    ViewClear(HiddenPage, 0);
    display_.Draw(false);
    RestoreDrawSurface(previous);
    const int32_t x = 150 - FontTextWidth("Tank");
    EXPECT_EQ(ViewReadPixel(HiddenPage, x - 1, 59), 14);  // the frame's corner
    EXPECT_EQ(ViewReadPixel(HiddenPage, 151, 67), 14);
    const int32_t h = FontHeight;
    EXPECT_EQ(ViewReadPixel(HiddenPage, x - 1, 60 + h + 6), 14);  // the price's frame
    // The first letter keeps a column of the box's background between itself and the frame, and
    // the text is there beyond it.
    int32_t inked = 0;
    for (int32_t y = 60; y < 60 + h; ++y) {
        EXPECT_EQ(ViewReadPixel(HiddenPage, x, y), 12) << "row " << y;
        inked += ViewReadPixel(HiddenPage, x + 1, y) != 12 ? 1 : 0;
    }
    EXPECT_GT(inked, 0);
}

}  // namespace
