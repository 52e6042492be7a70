#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_checks.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// The single player's screens in the first mission, in the game program headless on the virtual
// clock, as a player meets them: the sidebar hidden and shown with Tab, a power plant built and put
// down (refused away from the base, taken beside it) with the power bar following, the sell mode left
// with a right click and used to sell the headquarters (the radar closes with it), and the home key;
// a stored view and a team brought back by their keys; then the options menu with its game and
// sound controls, the abort question answered with Cancel, a save and a load through their dialogs,
// and the loaded game's sidebar starting production.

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

// The power bar as read from a capture: the top row of its level (the power the base makes, filled
// from the bottom in the colour of its lowest row) and the row of the mark of the power it uses (the
// first row whose left edge is not the edge's own colour). Both rows count down from the screen's top.
struct PowerReading {
    int level = -1, used = -1;
};
PowerReading ReadPowerBar(const platform::IndexedImage& image) {
    const auto pixel = [&](int x, int y) { return image.pixels[static_cast<size_t>(y * image.width + x)]; };
    PowerReading reading;
    const uint8_t fill = pixel(243, 196), edge = pixel(240, 100);
    for (int y = 90; y < 198 && reading.level < 0; ++y)
        if (pixel(243, y) == fill) reading.level = y;
    for (int y = 90; y < 198 && reading.used < 0; ++y)
        if (pixel(240, y) != edge) reading.used = y;
    return reading;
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
    const PowerReading before = ReadPowerBar(shown), with_plant = ReadPowerBar(placed);
    ASSERT_GT(before.level, 0);
    ASSERT_GT(before.used, 0);
    EXPECT_LT(with_plant.level, before.level) << "the level rises with the new plant";
    EXPECT_EQ(with_plant.used, before.used);

    // The sell cursor goes with the right click; the sale of the headquarters closes the radar and
    // changes the power the base uses.
    const Area pointer{77, 32, 16, 16};
    EXPECT_GT(Differing(sell_cursor, sell_ended, pointer), 0);
    EXPECT_GT(Differing(placed, sold, kRadar), kRadar.width * kRadar.height / 2);
    const PowerReading without_headquarters = ReadPowerBar(sold);
    EXPECT_EQ(without_headquarters.level, with_plant.level);
    EXPECT_GT(without_headquarters.used, with_plant.used) << "the mark of the power used falls";

    // The home key moved the view onto the yard.
    EXPECT_GT(Differing(sold, home, kBattlefield), kBattlefield.width * kBattlefield.height / 4);

    // One plant paid for and standing; the headquarters gone.
    const PlayerCensus played = ReadPlayerCensus(ReadTextFile(programs.Log(game)));
    const PlayerCensus untouched = ReadPlayerCensus(ReadTextFile(programs.Log(idle)));
    ASSERT_GE(played.credits, 0) << "no census line";
    ASSERT_GE(untouched.credits, 0) << "no census line";
    EXPECT_EQ(played.spent, kPowerPlantPrice);
    EXPECT_EQ(untouched.spent, 0);
    EXPECT_EQ(played.buildings, untouched.buildings);  // one built, one sold
    EXPECT_GT(played.credits, kStartingMoney + played.harvested - kPowerPlantPrice)
        << "no refund for the sale";
}

// The options menu's Briefing shows the mission's briefing in a box under its title: the title's
// underline, a straight run of the caption colour, stands centred in the box's top rows.
TEST(MissionScreensRun, TheBriefingBoxCarriesItsTitle) {
    const ScriptLines lines = {
        {300, "key escape"},          // the options menu
        {360, "click left 222 139"},  // Briefing
        {420, "move 120 190"},       {440, "capture briefing.png"}, {500, "quit"},
    };
    GamePrograms programs(kBuild);
    const int game = programs.Start({}, MissionScript(lines));
    ASSERT_TRUE(programs.WaitAll(120));
    ASSERT_EQ(programs.Code(game), 0) << programs.Output(game);
    const auto briefing = Picture(programs.Folder(game) + "/briefing.png");
    // The underline of a title some letters wide: at least 16 pixels of colour 3 side by side across
    // the screen's middle, on a row of the box above its text.
    constexpr uint8_t kCaptionColour = 3;
    int underline_row = -1;
    for (int y = 8; y < 100 && underline_row < 0; ++y) {
        bool run = true;
        for (int x = 152; x < 168 && run; ++x)
            run = briefing.pixels[static_cast<size_t>(y * 320 + x)] == kCaptionColour;
        if (run) underline_row = y;
    }
    EXPECT_GE(underline_row, 0) << "no title over the briefing";
}

TEST(MissionScreensRun, AStoredViewAndATeamComeBackAtTheirKeys) {
    const ScriptLines lines = {
        {300, "capture start.png"},
        {310, "down lshift"},  // Shift + F7 stores the view
        {312, "key f7"},
        {314, "up lshift"},
        {320, "click left 278 34"},  // the radar moves the view away
        {330, "move 120 190"},
        {380, "capture moved.png"},
        {390, "key f7"},  // and F7 brings it back, at the stored view's cell
        {420, "capture back.png"},
        {430, "click left 262 60"},  // away again, elsewhere
        {440, "move 120 190"},
        {450, "key f7"},  // and back to the same view
        {480, "capture back_again.png"},
        // A band over the soldiers and tanks at the top of the view, made team 1 with Ctrl + 1.
        {490, "press left 100 12"},
        {495, "move 180 50"},
        {500, "move 236 90"},
        {505, "release left 236 90"},
        {510, "down lctrl"},
        {512, "key 1"},
        {514, "up lctrl"},
        {520, "click right 120 190"},  // unselected
        {540, "capture unselected.png"},
        {550, "key 1"},  // selected again
        {570, "capture team.png"},
        {580, "click right 120 190"},
        {590, "key h"},  // the view on the yard
        {620, "capture home.png"},
        {630, "down lalt"},  // Alt + 1: the team selected and in view
        {632, "key 1"},
        {634, "up lalt"},
        {660, "capture team_view.png"},
        {670, "quit"},
    };
    GamePrograms programs(kBuild);
    const int game = programs.Start({}, MissionScript(lines));
    ASSERT_TRUE(programs.WaitAll(120));
    ASSERT_EQ(programs.Code(game), 0) << programs.Output(game);
    const std::string dir = programs.Folder(game) + "/";
    const auto start = Picture(dir + "start.png"), moved = Picture(dir + "moved.png"),
               back = Picture(dir + "back.png"), back_again = Picture(dir + "back_again.png"),
               unselected = Picture(dir + "unselected.png"), team = Picture(dir + "team.png"),
               home = Picture(dir + "home.png"), team_view = Picture(dir + "team_view.png");
    const int battlefield = kBattlefield.width * kBattlefield.height;
    EXPECT_GT(Differing(start, moved, kBattlefield), battlefield / 2);
    // The view comes back to the cell at its top left corner, not to the pixel: the same view from
    // wherever F7 is pressed, near the one stored.
    EXPECT_LT(Differing(back, back_again, kBattlefield), battlefield / 20);
    EXPECT_GT(Differing(moved, back, kBattlefield), battlefield / 2);
    // The team's selection boxes, gone with the right click and back with its digit.
    const Area band{100, 12, 136, 78};
    EXPECT_GT(Differing(unselected, team, band), 20);
    EXPECT_GT(Differing(home, team_view, kBattlefield), battlefield / 4);
}

// The options menu's buttons, from the top, and those of its dialogs.
constexpr const char* kOptionsLoad = "click left 160 75";
constexpr const char* kOptionsSave = "click left 160 85";
constexpr const char* kOptionsGameControls = "click left 160 107";
constexpr const char* kOptionsAbort = "click left 160 119";
constexpr const char* kOptionsResume = "click left 100 139";
constexpr const char* kDialogAccept = "click left 130 162";  // the save or load dialog's button

class MissionOptionsRun : public RunFolderTest {};

// The sound controls open only in a game with digital sound, so this one plays with the build's own
// settings (sound on, through the null device headless); its first line comes well after the
// mission's start.
TEST_F(MissionOptionsRun, TheOptionsDialogsAnswerAndALoadedGameBuildsFromItsSidebar) {
    const ScriptLines lines = {
        {390, "capture battle.png"},
        {400, "key escape"},
        {450, "move 120 190"},
        {460, "capture options.png"},
        {470, kOptionsGameControls},
        {530, "capture game_controls.png"},
        {540, "click left 160 142"},  // sound controls
        {595, "capture sound_controls.png"},
        {600, "click left 180 69"},  // the effects volume a step lower
        {620, "capture sound_set.png"},
        {630, "click left 260 160"},  // done: back to the options
        {680, "move 120 190"},
        {690, "capture back_options.png"},
        {770, kOptionsAbort},
        {830, "capture abort.png"},
        {840, "click left 215 124"},  // cancel: back to the options
        {880, "move 120 190"},
        {890, "capture cancelled.png"},
        {900, kOptionsResume},  // and on with the mission
        {920, "move 120 190"},
        {960, "capture resumed.png"},
        // Saved into the first slot as "one".
        {1000, "key escape"},
        {1060, kOptionsSave},
        {1120, "key o"},
        {1125, "key n"},
        {1130, "key e"},
        {1140, kDialogAccept},
        {1270, kOptionsResume},
        {1300, "click left 299 102"},  // a soldier, which the load forgets
        {1310, "move 120 190"},
        {1390, "capture before_load.png"},
        {1400, "key escape"},
        {1460, kOptionsLoad},
        {1520, "capture load_dialog.png"},
        {1530, kDialogAccept},
        {1700, "capture loaded.png"},
        {1710, "click left 264 102"},  // a power plant from the loaded game's strip
        {1800, "move 120 190"},
        {1900, "capture producing.png"},
        {1910, "quit"},
    };
    const std::string folder = dir_ + "/game";
    MakeGameFolder(kBuild, dir_, "game", "GAME.122", ReadTextFile(kBuild + "/KORVALD.INI"));
    std::ofstream(folder + "/input.txt") << MissionScript(lines);
    const std::string command = "cd " + folder +
                                " && timeout -k 5 600 env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual "
                                "KORVALD_INPUT=input.txt KORVALD_CHECK_LOG=check.txt ./GAME.122 -CDDATA "
                                "</dev/null >output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadTextFile(folder + "/output.txt");
    const std::string dir = folder + "/";
    const auto battle = Picture(dir + "battle.png"), options = Picture(dir + "options.png"),
               game_controls = Picture(dir + "game_controls.png"),
               sound_controls = Picture(dir + "sound_controls.png"),
               sound_set = Picture(dir + "sound_set.png"), back_options = Picture(dir + "back_options.png"),
               abort = Picture(dir + "abort.png"), cancelled = Picture(dir + "cancelled.png"),
               resumed = Picture(dir + "resumed.png"), load_dialog = Picture(dir + "load_dialog.png"),
               before_load = Picture(dir + "before_load.png"), loaded = Picture(dir + "loaded.png"),
               producing = Picture(dir + "producing.png");

    // Each dialog stands over the battlefield in turn; the options menu comes back as it was once the
    // sound controls are done.
    const Area dialogs{50, 30, 220, 140};
    const Area options_menu{50, 45, 220, 85};  // its buttons down to the abort
    EXPECT_GT(Differing(battle, options, dialogs), dialogs.width * dialogs.height / 4);
    EXPECT_GT(Differing(options, game_controls, dialogs), 1000);
    EXPECT_GT(Differing(game_controls, sound_controls, dialogs), 1000);
    EXPECT_EQ(Differing(options, back_options, options_menu), 0);
    // The click on the effects volume moved its knob, and only on its own row.
    const Area effects_row{160, 64, 112, 10};
    EXPECT_GT(Differing(sound_controls, sound_set, effects_row), 0);
    EXPECT_EQ(Differing(sound_controls, sound_set, Area{160, 52, 112, 10}), 0);  // the music volume's
    // The abort question, and Cancel: the options again, and the battle once resumed.
    EXPECT_GT(Differing(options, abort, Area{60, 70, 200, 60}), 500);
    EXPECT_EQ(Differing(options, cancelled, options_menu), 0);
    EXPECT_LT(Differing(battle, resumed, dialogs), dialogs.width * dialogs.height / 10);
    EXPECT_GT(Differing(battle, load_dialog, dialogs), dialogs.width * dialogs.height / 4);
    EXPECT_TRUE(std::filesystem::exists(folder + "/SAVEGAME.000"));

    // The loaded game is the saved one: the soldier ordered after the save is gone, his strip as it
    // was before his clock started.
    EXPECT_GT(Differing(battle, before_load, kStrips), 50);
    EXPECT_EQ(Differing(battle, loaded, kStrips), 0);
    // Its sidebar takes the click: the plant's entry shows its clock, and the side pays as it builds.
    EXPECT_GT(Differing(loaded, producing, Area{250, 88, 32, 24}), 50);
    const PlayerCensus census = ReadPlayerCensus(ReadTextFile(dir + "check.txt"));
    EXPECT_GT(census.spent, 0);
    EXPECT_LT(census.spent, kPowerPlantPrice);
}

}  // namespace
