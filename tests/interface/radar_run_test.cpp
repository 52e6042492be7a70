#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// The radar in the game program, headless on the virtual clock: the first mission's player has a
// headquarters, so the radar opens beside the sidebar with the view's box on it; a right click on it
// zooms out to the whole playable area, and a left click moves the view to the cell clicked; none of
// it covers the sidebar's buttons below the radar.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;

// The view box's corner marks in a capture: the pixels of its colour inside the radar's box.
struct BoxMarks {
    int count = 0;
    int left = 1000, top = 1000, right = -1, bottom = -1;
};
BoxMarks FindBox(const platform::IndexedImage& image) {
    BoxMarks box;
    for (int y = 8; y < 8 + 69; ++y) {
        for (int x = 244; x < 244 + 72; ++x) {
            if (image.pixels[static_cast<size_t>(y * image.width + x)] != 3) continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// The pixels of the Repair, Sell and Map buttons' row (240, 77 to 319, 89) that differ from the row
// as the sidebar draws it whole (the top of the sidebar's golden picture of the first mission).
int ButtonRowDifferences(const platform::IndexedImage& screen) {
    platform::IndexedImage sidebar;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(GoldenPicturePath("sidebar_first_mission"), sidebar, &error)) << error;
    int differing = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 80; ++x)
            differing += sidebar.pixels[static_cast<size_t>(y * sidebar.width + x)] !=
                         screen.pixels[static_cast<size_t>((77 + y) * screen.width + 240 + x)];
    return differing;
}

class RadarRun : public RunFolderTest {
  protected:
    platform::IndexedImage Picture(const std::string& name) const {
        platform::IndexedImage image;
        std::string error;
        EXPECT_TRUE(platform::ReadPngFile(dir_ + "/" + name + ".png", image, &error)) << error;
        return image;
    }
};

TEST_F(RadarRun, TheRadarShowsTheViewAndAClickOnItMovesTheView) {
    const std::string script = dir_ + "/script.txt";
    std::ofstream(script) << AfterLogo(
        NewCampaignScript("300 capture " + dir_ + "/open.png\n" +
                          "310 click right 278 34\n"  // zoomed out
                          "330 capture " +
                          dir_ + "/whole.png\n" +
                          "340 click left 278 34\n"  // the view to the cell under the click
                          "345 move 120 190\n"       // the pointer off the radar, not over the box
                          "400 capture " +
                          dir_ + "/moved.png\n" + "410 quit\n"));
    const std::string command =
        "timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_INPUT=" + script + " " +
        kBuild + "/GAME.122 -CDDATA </dev/null >" + dir_ + "/output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadTextFile(dir_ + "/output.txt");

    // Zoomed in, 3 pixels a cell: the four corners of a box of 10 × 8 cells.
    const platform::IndexedImage open = Picture("open");
    ASSERT_EQ(open.width, 320);
    const BoxMarks zoomed = FindBox(open);
    EXPECT_EQ(zoomed.count, 12);
    EXPECT_EQ(zoomed.right - zoomed.left, 10 * 3 - 1);
    EXPECT_EQ(zoomed.bottom - zoomed.top, 8 * 3 - 1);

    // The whole area of 48 × 40 cells at (8, 8), one pixel a cell, centred in the radar's box: 12
    // pixels right and 14 down. The box marks the same view, at the cell the zoomed window had at
    // its middle.
    const BoxMarks whole = FindBox(Picture("whole"));
    EXPECT_EQ(whole.count, 12);
    EXPECT_EQ(whole.right - whole.left, 9);
    EXPECT_EQ(whole.bottom - whole.top, 7);
    const int column = whole.left - 244 - 12 + 8;
    const int row = whole.top - 8 - 14 + 8;
    // Zoomed in, the window of 24 × 23 cells is centred on the view's corner inside the area.
    const int window_column = std::clamp(column - 12, 8, 8 + 48 - 24);
    const int window_row = std::clamp(row - 11, 8, 8 + 40 - 23);
    EXPECT_EQ(zoomed.left, 244 + (column - window_column) * 3);
    EXPECT_EQ(zoomed.top, 8 + (row - window_row) * 3);

    // The click put the view's corner at the clicked cell (30, 20): the box's corner is the pixel
    // clicked, and the view shows ground nobody has seen yet.
    const platform::IndexedImage moved = Picture("moved");
    const BoxMarks box = FindBox(moved);
    EXPECT_EQ(box.count, 12);
    EXPECT_EQ(box.left, 278);
    EXPECT_EQ(box.top, 34);
    int changed = 0;
    for (int y = 8; y < 200; ++y) {
        for (int x = 0; x < 240; ++x) {
            const size_t at = static_cast<size_t>(y * 320 + x);
            changed += open.pixels[at] != moved.pixels[at];
        }
    }
    EXPECT_GT(changed, 240 * 192 / 2);

    // The radar's redraws (its opening, the zoom's whole repaint, the box moved) leave the sidebar's
    // buttons below it as they are: its frame ends with its own box.
    EXPECT_EQ(ButtonRowDifferences(open), 0);
    EXPECT_EQ(ButtonRowDifferences(Picture("whole")), 0);
    EXPECT_EQ(ButtonRowDifferences(moved), 0);
}

}  // namespace
