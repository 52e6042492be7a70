#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"

// The single player's screens in the first mission, in the game program headless on the virtual
// clock, as a player meets them: the sidebar hidden and shown with Tab, a power plant built and put
// down (refused away from the base, taken beside it) with the power bar following, the sell mode left
// with a right click and used to sell the headquarters (the radar closes with it), and the home key.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;

using ScriptLines = std::vector<std::pair<int, std::string>>;

// The whole script of a player who begins a new campaign for the first side and then plays `lines`,
// timed from the mission's start.
std::string MissionScript(const ScriptLines& lines) {
    return AfterLogo(NewCampaignScript(OrderedScript(lines)));
}

// Screen areas, in pixels of the 320 × 200 screen.
struct Area {
    int x, y, width, height;
};
constexpr Area kBattlefield{0, 8, 240, 192};
constexpr Area kRadar{244, 8, 72, 69};
constexpr Area kStrips{250, 88, 70, 112};  // the two strips with their arrows
constexpr Area kPowerBar{240, 88, 10, 112};

platform::IndexedImage Picture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    if (image.pixels.size() != 320u * 200u) {
        ADD_FAILURE() << path << " is not a 320 × 200 screen";
        image.width = 320;
        image.height = 200;
        image.pixels.assign(320u * 200u, 0);
    }
    return image;
}

// How many pixels of the area differ between two captures.
int Differing(const platform::IndexedImage& a, const platform::IndexedImage& b, const Area& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const size_t at = static_cast<size_t>(y * a.width + x);
            count += a.pixels[at] != b.pixels[at];
        }
    }
    return count;
}

// The player's side as the game ended, from the check log's last line.
struct Census {
    int credits = -1, spent = -1, harvested = -1, buildings = -1, infantry = -1, units = -1;
};
Census ReadCensus(const std::string& log) {
    Census c;
    const size_t at = log.rfind("player ");
    if (at == std::string::npos) return c;
    std::sscanf(log.c_str() + at, "player credits %d spent %d harvested %d buildings %d infantry %d units %d",
                &c.credits, &c.spent, &c.harvested, &c.buildings, &c.infantry, &c.units);
    return c;
}

// The first mission's money and the price of a power plant.
constexpr int kStartingMoney = 2000;
constexpr int kPowerPlantPrice = 300;

TEST(MissionScreensRun, TheSidebarPlacementSellModeAndHomeKeyAnswerThePlayer) {
    const ScriptLines lines = {
        {300, "capture start.png"},
        {310, "key tab"},  // the sidebar goes, the battlefield takes the screen's width
        {330, "capture hidden.png"},
        {340, "key tab"},  // and comes back
        {360, "capture shown.png"},
        {370, "click left 264 102"},   // a power plant, first of the left strip
        {3000, "click left 264 102"},  // ready: to the placement cursor
        // Over open ground a cell off the base (above the barracks): the click leaves it pending.
        {3020, "move 200 50"},
        {3030, "capture refused_cursor.png"},
        {3040, "click left 200 50"},
        {3060, "capture refused.png"},
        // Beside the barracks, touching the base: it goes down.
        {3070, "move 218 130"},
        {3090, "click left 218 130"},
        {3100, "move 120 190"},
        {3300, "capture placed.png"},
        // The sell mode, its cursor over the headquarters, and left with a right click.
        {3310, "click left 286 83"},
        {3320, "move 85 40"},
        {3340, "capture sell_cursor.png"},
        {3350, "click right 85 40"},
        {3360, "capture sell_ended.png"},
        // Again, and the headquarters sold: the radar closes.
        {3370, "click left 286 83"},
        {3380, "move 85 40"},
        {3390, "click left 85 40"},
        {3400, "move 120 190"},
        {3700, "capture sold.png"},
        // H finds the home base: the yard, selected and in the middle of the view.
        {3710, "key h"},
        {3730, "capture home.png"},
        {3740, "quit"},
    };
    GamePrograms programs(kBuild);
    const int idle = programs.Start({}, MissionScript({{3740, "quit"}}));
    const int game = programs.Start({}, MissionScript(lines));
    ASSERT_TRUE(programs.WaitAll(120));
    ASSERT_EQ(programs.Code(game), 0) << programs.Output(game);
    ASSERT_EQ(programs.Code(idle), 0) << programs.Output(idle);
    const std::string dir = programs.Folder(game) + "/";
    const auto start = Picture(dir + "start.png"), hidden = Picture(dir + "hidden.png"),
               shown = Picture(dir + "shown.png"), refused_cursor = Picture(dir + "refused_cursor.png"),
               refused = Picture(dir + "refused.png"), placed = Picture(dir + "placed.png"),
               sell_cursor = Picture(dir + "sell_cursor.png"), sell_ended = Picture(dir + "sell_ended.png"),
               sold = Picture(dir + "sold.png"), home = Picture(dir + "home.png");

    // Tab: the strips and the power bar give way to the battlefield, and come back as they were.
    EXPECT_GT(Differing(start, hidden, kStrips), kStrips.width * kStrips.height / 2);
    EXPECT_GT(Differing(start, hidden, kPowerBar), 0);
    EXPECT_EQ(Differing(start, shown, kStrips), 0);
    EXPECT_EQ(Differing(start, shown, kPowerBar), 0);

    // The refused click left the placement cursor's footprint where it was, the building still in
    // the strip's entry.
    const Area footprint{150, 40, 60, 55};
    EXPECT_EQ(Differing(refused_cursor, refused, footprint), 0);
    EXPECT_GT(Differing(start, refused, footprint), 100);
    EXPECT_EQ(Differing(refused_cursor, refused, kStrips), 0);
    // The accepted one put it down: the strip's entry is free again, the battlefield shows the new
    // plant, and the power bar shows the power it makes.
    EXPECT_GT(Differing(refused, placed, kStrips), 0);
    EXPECT_GT(Differing(shown, placed, kPowerBar), 0);

    // The sell cursor goes with the right click; the sale of the headquarters closes the radar and
    // changes the power the base uses.
    const Area pointer{77, 32, 16, 16};
    EXPECT_GT(Differing(sell_cursor, sell_ended, pointer), 0);
    EXPECT_GT(Differing(placed, sold, kRadar), kRadar.width * kRadar.height / 2);
    EXPECT_GT(Differing(placed, sold, kPowerBar), 0);

    // The home key moved the view onto the yard.
    EXPECT_GT(Differing(sold, home, kBattlefield), kBattlefield.width * kBattlefield.height / 4);

    // One plant paid for and standing; the headquarters gone.
    const Census played = ReadCensus(ReadTextFile(programs.Log(game)));
    const Census untouched = ReadCensus(ReadTextFile(programs.Log(idle)));
    ASSERT_GE(played.credits, 0) << "no census line";
    ASSERT_GE(untouched.credits, 0) << "no census line";
    EXPECT_EQ(played.spent, kPowerPlantPrice);
    EXPECT_EQ(untouched.spent, 0);
    EXPECT_EQ(played.buildings, untouched.buildings);  // one built, one sold
    EXPECT_GT(played.credits, kStartingMoney + played.harvested - kPowerPlantPrice)
        << "no refund for the sale";
}

}  // namespace
