#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// The small things a player sees on the way through the game, in the game program headless on the
// virtual clock: the sidebar's help box, the side choice's captions, the score screen and the
// territory map. Each picture is a capture of the real program, held against a golden picture or read
// at the pixels that matter.

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
// The ticks of the first mission's script (won at once) between which the territory map types its
// titles.
constexpr int kTitlesFrom = 5040;
constexpr int kTitlesTo = 5600;
// The colour the territory map's titles are typed in (their colour map's entry for the score font).
constexpr int kTitleInk = 65;

class ScreenDetailsRun : public RunFolderTest {
  protected:
    // Plays the script (with %DIR% standing for the test's folder) in the program with the settings
    // given ("NAME=value ..."); false when the program did not end well.
    bool Play(std::string script, const std::string& settings = "", const std::string& program = "GAME.122") {
        for (size_t at = script.find("%DIR%"); at != std::string::npos; at = script.find("%DIR%"))
            script.replace(at, 5, dir_);
        const std::string path = dir_ + "/script.txt";
        std::ofstream(path) << script;
        const std::string folder = dir_ + "/game";
        MakeGameFolder(kBuild, dir_, "game", program);
        const std::string command = "cd " + folder + " && timeout -k 5 600 env KORVALD_VIDEO=headless " +
                                    "KORVALD_CLOCK=virtual KORVALD_INPUT=" + path + " " + settings + " ./" +
                                    program + " -CDDATA </dev/null >" + dir_ + "/output.txt 2>&1";
        const int status = std::system(command.c_str());
        const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(ended) << ReadTextFile(dir_ + "/output.txt");
        return ended;
    }
    platform::IndexedImage Capture(const std::string& name) {
        platform::IndexedImage screen;
        std::string error;
        EXPECT_TRUE(platform::ReadPngFile(dir_ + "/" + name + ".png", screen, &error)) << name << ": " << error;
        return screen;
    }
};

// The pointer rests on a strip's entry of the first mission until its help box shows: the name and,
// in a box joined below it, the price. The letters of the name keep their lowest row where the price's
// box joins (an "e" whose lowest row is lost reads as an arrow, a "B" as an "R").
TEST_F(ScreenDetailsRun, TheSidebarsHelpKeepsEveryLetterAboveItsPrice) {
    ASSERT_TRUE(Play(AfterLogo(NewCampaignScript("300 move 268 102\n"  // the power plant, left strip
                                                 "360 capture %DIR%/power_plant.png\n"
                                                 "400 move 268 126\n"  // the barracks below it
                                                 "460 capture %DIR%/barracks.png\n"
                                                 "500 move 303 102\n"  // the soldier, right strip
                                                 "560 capture %DIR%/soldier.png\n"
                                                 "600 quit\n"))));
    ExpectGoldenRectangle(Capture("power_plant"), 196, 86, 56, 22, "help_power_plant");
    ExpectGoldenRectangle(Capture("barracks"), 196, 110, 56, 22, "help_barracks");
    ExpectGoldenRectangle(Capture("soldier"), 244, 86, 48, 22, "help_soldier");
}

// The first and last columns of a band of rows that hold the colour `ink` (any but black when -1),
// within x from `left` to `right` (excluded); first -1 when there is none.
std::pair<int, int> InkColumns(const platform::IndexedImage& screen, int top, int bottom, int left, int right,
                               int ink = -1) {
    int first = -1, last = -1;
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            const uint8_t pixel = screen.pixels[static_cast<size_t>(y * screen.width + x)];
            if (ink < 0 ? pixel == 0 : pixel != ink) continue;
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

// The side choice types a caption under each side; neither touches an edge of the screen.
TEST_F(ScreenDetailsRun, TheSideChoicesCaptionsStandClearOfTheScreensEdges) {
    ASSERT_TRUE(Play(AfterLogo("30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n"
                               "85 capture %DIR%/side_choice.png\n"
                               "90 quit\n")));
    const platform::IndexedImage screen = Capture("side_choice");
    ASSERT_EQ(screen.width, 320);
    const auto [first_left, last_left] = InkColumns(screen, 180, 188, 0, 160);
    const auto [first_right, last_right] = InkColumns(screen, 180, 188, 160, 320);
    ASSERT_GE(first_left, 0) << "no caption under the first side";
    ASSERT_GE(first_right, 0) << "no caption under the second side";
    EXPECT_GE(first_left, 8);
    EXPECT_LE(last_right, 320 - 8);
}

// After the first mission is won and a name entered in the hall of fame, the territory map types the
// two sides' titles at its top left, one under the other, and erases each: each title fits the part
// that is erased, and what stays at the top is one dark band across the screen, not a box.
TEST_F(ScreenDetailsRun, TheTerritoryMapsTitlesFitWhereTheyAreErased) {
    // The titles are typed and erased while the map zooms in: a capture every 20 ticks.
    std::string captures;
    for (int tick = kTitlesFrom; tick < kTitlesTo; tick += 20)
        captures += std::to_string(tick) + " capture %DIR%/title" + std::to_string(tick) + ".png\n";
    ASSERT_TRUE(Play(AfterLogo(NewCampaignScript("5000 key a\n5010 key enter\n" + captures +
                                                 "6200 capture %DIR%/choice.png\n"
                                                 "6300 quit\n")),
                     "KORVALD_MISSION_RESULT='win 10'"));
    int typed = 0;
    for (int tick = kTitlesFrom; tick < kTitlesTo; tick += 20) {
        const platform::IndexedImage title = Capture("title" + std::to_string(tick));
        ASSERT_EQ(title.width, 320);
        const auto [first, last] = InkColumns(title, 1, 10, 0, 120, kTitleInk);
        if (first < 0) continue;
        ++typed;
        EXPECT_LT(last, 96) << "tick " << tick;
    }
    EXPECT_GT(typed, 0) << "no title typed";
    const platform::IndexedImage choice = Capture("choice");
    ASSERT_EQ(choice.width, 320);
    int other = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 320; ++x) other += choice.pixels[static_cast<size_t>(y * 320 + x)] != choice.pixels[0];
    EXPECT_EQ(other, 0) << "pixels of the top band differ from its corner's";
}

// The score screen after the first mission, won at once: the counts of the casualties and of the
// buildings lost stand beside their bars, every digit whole (the second side lost six buildings).
TEST_F(ScreenDetailsRun, TheScoreScreensCountsShowWholeDigits) {
    ASSERT_TRUE(Play(AfterLogo(NewCampaignScript("4900 capture %DIR%/score.png\n"
                                                 "4950 quit\n")),
                     "KORVALD_MISSION_RESULT='win 10'"));
    ExpectGoldenRectangle(Capture("score"), 292, 86, 26, 72, "score_losses_first");
}

// The colour (red, green, blue) most pixels of a rectangle show, leaving out the black and grey of
// the radar's box (colours 12 and 13) and black.
std::array<uint8_t, 3> MostShownColour(const platform::IndexedImage& screen, int x, int y, int width,
                                       int height) {
    std::map<std::array<uint8_t, 3>, int> counts;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const uint8_t pixel = screen.pixels[static_cast<size_t>(row * screen.width + column)];
            if (pixel == 0 || pixel == 12 || pixel == 13) continue;
            const size_t at = static_cast<size_t>(pixel) * 3;
            ++counts[{screen.palette[at], screen.palette[at + 1], screen.palette[at + 2]}];
        }
    }
    std::array<uint8_t, 3> most = {};
    int best = 0;
    for (const auto& [colour, count] : counts)
        if (count > best) most = colour, best = count;
    return most;
}

// The first mission's radar zoomed out (a right click on it with nothing selected) and in again: the
// explored clear land is the same green both ways.
TEST_F(ScreenDetailsRun, TheRadarShowsClearLandInOneColourZoomedOutAndIn) {
    ASSERT_TRUE(Play(AfterLogo(NewCampaignScript("300 click right 280 40\n"
                                                 "340 capture %DIR%/radar_out.png\n"
                                                 "360 click right 280 40\n"
                                                 "400 capture %DIR%/radar_in.png\n"
                                                 "420 quit\n"))));
    const platform::IndexedImage out = Capture("radar_out");
    const platform::IndexedImage in = Capture("radar_in");
    ASSERT_EQ(out.width, 320);
    ASSERT_EQ(in.width, 320);
    const std::array<uint8_t, 3> zoomed_in = MostShownColour(in, 244, 8, 72, 69);
    const std::array<uint8_t, 3> zoomed_out = MostShownColour(out, 244, 8, 72, 69);
    EXPECT_EQ(zoomed_out, zoomed_in);
    EXPECT_GT(zoomed_in[1], zoomed_in[0]) << "the clear land is not green";
}

}  // namespace
