#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_checks.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// A campaign as a player meets it, played by GAME.122 headless on the virtual clock with one input
// script and a capture at each screen: the main menu and the side choice with the pointer, the first
// mission with a power plant and a barracks built from the sidebar, a save and its load (the sidebar
// answers the mouse again and looks as it did), the briefing replayed from the options menu, the win,
// the score screen, the territory map and the second mission.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kRunSeconds = 150;

platform::IndexedImage ReadCapture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    if (image.pixels.size() != 320u * 200u) image.pixels.assign(320u * 200u, 0);
    return image;
}

// The pixels of a rectangle of a capture.
std::vector<uint8_t> Part(const platform::IndexedImage& image, int x, int y, int width, int height) {
    std::vector<uint8_t> part;
    for (int row = y; row < y + height; ++row) {
        const auto first = image.pixels.begin() + row * 320 + x;
        part.insert(part.end(), first, first + width);
    }
    return part;
}

class CampaignAsPlayed : public RunFolderTest {
  protected:
    // From tick `at` of a mission: a save named `name` into the first slot from the options menu,
    // its load, a soldier ordered from the loaded game's right strip, and the briefing replayed from
    // the options menu with its first button. Captures before the save and after the load, of the
    // production, of the briefing box and the movie.
    static void SaveLoadAndReplayBriefing(CampaignScript& s, int at, const char (&name)[4]) {
        s.Capture(at - 10, "mission1_saved");
        s.Key(at, "escape");
        s.Click(at + 80, 160, 85);
        for (int i = 0; i < 3; ++i) s.Key(at + 160 + 5 * i, std::string(1, name[i]));
        s.Click(at + 200, 130, 162);
        s.Click(at + 320, 100, 139);
        s.Key(at + 400, "escape");
        s.Click(at + 460, 160, 75);
        s.Click(at + 540, 130, 162);
        s.Move(at + 550, 200, 120);
        s.Capture(at + 700, "mission1_loaded");
        s.Click(at + 750, 299, 102);
        s.Move(at + 760, 200, 120);
        s.Capture(at + 800, "mission1_producing");
        s.Key(at + 900, "escape");
        s.Click(at + 960, 222, 139);
        s.Capture(at + 1020, "briefing_box");
        s.Click(at + 1040, 38, 130);
        s.Capture(at + 1060, "briefing_movie");
    }

    // Plays the script once; the captures land in `dir_`.
    void Play(const CampaignScript& script, const std::vector<std::string>& settings) {
        GamePrograms programs(kBuild);
        programs.Start(settings, script.Text(dir_));
        ASSERT_TRUE(programs.WaitAll(kRunSeconds)) << "the run did not end by itself";
        ASSERT_EQ(programs.Code(0), 0) << programs.Output(0);
        for (const std::string& name : script.Captures())
            ASSERT_TRUE(fs::exists(Capture(name))) << name << " was not captured";
    }
    std::string Capture(const std::string& name) const { return dir_ + "/" + name + ".png"; }

    // What both factions' runs show: the pointer on the side choice; the first mission's yard seen from
    // the start, its buildings offered on the left strip (an empty cell of the strip has 3 colours, an
    // icon many); the sidebar of the loaded game as it was saved (the buttons, the strips and the power
    // bar), its soldier's icon answering a click with the clock; the briefing's first button playing
    // the movie (on a cleared screen); the second mission after the territory map.
    void ExpectPlayedAsAPlayer() {
        ExpectPointer("side_pointer_a", 20, 20, "side_pointer_b", 290, 20);
        const std::vector<uint8_t> first_building = Part(ReadCapture(Capture("mission1")), 250, 91, 32, 24);
        EXPECT_GT(std::set<uint8_t>(first_building.begin(), first_building.end()).size(), 8u)
            << "the yard's buildings are not offered at the start";
        const platform::IndexedImage saved = ReadCapture(Capture("mission1_saved"));
        const platform::IndexedImage loaded = ReadCapture(Capture("mission1_loaded"));
        EXPECT_EQ(Part(saved, 240, 77, 80, 123), Part(loaded, 240, 77, 80, 123));
        const platform::IndexedImage producing = ReadCapture(Capture("mission1_producing"));
        EXPECT_NE(Part(loaded, 284, 91, 32, 24), Part(producing, 284, 91, 32, 24));
        const platform::IndexedImage movie = ReadCapture(Capture("briefing_movie"));
        for (const int at : {0, 319, 199 * 320, 199 * 320 + 319}) EXPECT_EQ(movie.pixels[at], 0);
        EXPECT_NE(ReadCapture(Capture("mission1")).pixels, ReadCapture(Capture("mission2")).pixels);
    }

    // The pointer drawn on a still screen: two captures with the mouse at two places differ, and only
    // in the pointer's boxes there.
    void ExpectPointer(const std::string& first, int x1, int y1, const std::string& second, int x2, int y2) {
        const platform::IndexedImage a = ReadCapture(Capture(first));
        const platform::IndexedImage b = ReadCapture(Capture(second));
        int differing = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (a.pixels[y * 320 + x] == b.pixels[y * 320 + x]) continue;
                ++differing;
                const bool near_first = x >= x1 && x < x1 + 16 && y >= y1 && y < y1 + 20;
                const bool near_second = x >= x2 && x < x2 + 16 && y >= y2 && y < y2 + 20;
                EXPECT_TRUE(near_first || near_second)
                    << first << " and " << second << " at " << x << ", " << y;
            }
        }
        EXPECT_GT(differing, 20) << "no pointer on " << first;
    }
};

// The first faction, through its first mission to its second.
TEST_F(CampaignAsPlayed, TheFirstFactionToItsSecondMission) {
    CampaignScript s;
    s.Movie(208, kFirstFactionMoviesTicks);
    // The main menu and the side choice, each with the pointer at two places.
    s.Move(14, 20, 180);
    s.Capture(16, "menu_pointer_a");
    s.Move(18, 300, 20);
    s.Capture(20, "menu_pointer_b");
    s.NewCampaign(80);
    s.Move(81, 20, 20);
    s.Capture(83, "side_pointer_a");
    s.Move(85, 290, 20);
    s.Capture(87, "side_pointer_b");
    // The first mission: a power plant, then a barracks, from the left strip, each put down beside
    // the base.
    s.Capture(480, "mission1");
    s.Click(490, 264, 102);
    s.Click(3180, 264, 102);
    s.Move(3200, 218, 130);
    s.Click(3220, 218, 130);
    s.Click(3280, 264, 126);
    s.Click(6180, 264, 126);
    s.Move(6200, 218, 58);
    s.Click(6220, 218, 58);
    s.Move(6240, 200, 120);
    SaveLoadAndReplayBriefing(s, 6300, "one");
    // The win, its movie, the score screen with a name for the hall of fame, the territory map.
    constexpr int kWon = 6650;  // the ticks from the win of a mission won at frame 60 to this one's
    s.Movie(2275 + kWon, kEndMovieTicks);
    s.Movie(5401 + kWon, kArrivalMovieTicks);
    s.Capture(2150 + kWon, "mission1_won");
    s.Capture(2500 + kWon, "score1");
    s.Name(3790 + kWon, "KAI");
    s.Capture(4100 + kWon, "territory_zoom");
    for (int tick = 4300; tick < 4900; tick += 100)
        s.Capture(tick + kWon, "territory_" + std::to_string(tick));
    s.Territory(4900 + kWon, 0, 149, 5400 + kWon);
    s.Capture(5450 + kWon, "mission2_briefing");
    s.Capture(5750 + kWon, "mission2");
    s.Quit(5800 + kWon);
    Play(s, {"KORVALD_MISSION_RESULT=win 1900"});
    if (HasFatalFailure()) return;

    ExpectPointer("menu_pointer_a", 20, 180, "menu_pointer_b", 300, 20);
    ExpectPlayedAsAPlayer();
}

// The second faction, through its first mission (a save, its load and the briefing replayed) to its
// second.
TEST_F(CampaignAsPlayed, TheSecondFactionToItsSecondMission) {
    CampaignScript s;
    s.Movie(250, kSecondFactionMoviesTicks);
    s.NewCampaign(230);
    s.Move(81, 20, 20);
    s.Capture(83, "side_pointer_a");
    s.Move(85, 290, 20);
    s.Capture(87, "side_pointer_b");
    s.Capture(600, "mission1");
    // The Sell button, the pointer over the gun turret and over the yard, and the button again: once
    // before the save and once after the load.
    for (const auto& [at, when] : {std::pair(610, "saved"), std::pair(1510, "loaded")}) {
        s.Click(at, 285, 82);
        s.Move(at + 10, 24, 128);
        s.Capture(at + 20, std::string("sell_turret_") + when);
        s.Move(at + 25, 190, 100);
        s.Capture(at + 30, std::string("sell_yard_") + when);
        s.Click(at + 35, 285, 82);
        s.Move(at + 40, 200, 120);
    }
    SaveLoadAndReplayBriefing(s, 700, "two");
    // The win, the score screen with a name, the territory map and the second mission.
    constexpr int kWon = 850;  // the ticks from the win of a mission won at frame 60 to this one's
    s.Movie(2320 + kWon, kEndMovieTicks);
    s.Movie(5601 + kWon, kArrivalMovieTicks);
    s.Capture(2150 + kWon, "mission1_won");
    s.Name(3990 + kWon, "RED");
    s.Territory(5100 + kWon, 1, 129, 5600 + kWon);
    s.Capture(5700 + kWon, "mission2_briefing");
    s.Capture(6000 + kWon, "mission2");
    s.Quit(6100 + kWon);
    Play(s, {"KORVALD_MISSION_RESULT=win 60"});
    if (HasFatalFailure()) return;
    ExpectPlayedAsAPlayer();
    // The loaded game's Sell button answers, and the pointer over the player's turret and yard is the
    // one the saved game showed there.
    for (const auto& [name, x, y] : {std::tuple("turret", 24, 128), std::tuple("yard", 190, 100)}) {
        const platform::IndexedImage saved = ReadCapture(Capture(std::string("sell_") + name + "_saved"));
        const platform::IndexedImage loaded = ReadCapture(Capture(std::string("sell_") + name + "_loaded"));
        EXPECT_EQ(Part(saved, x - 12, y - 12, 24, 24), Part(loaded, x - 12, y - 12, 24, 24)) << name;
        EXPECT_NE(Part(saved, x - 12, y - 12, 24, 24),
                  Part(ReadCapture(Capture("mission1_saved")), x - 12, y - 12, 24, 24))
            << name;
    }
}

// The first run after the intro was asked for (PlayIntro=Yes): the intro plays whole in the game's
// screen mode, Esc does not break it off, and the side choice and the first mission follow on the
// screen. The run whose player presses Esc in the intro shows every screen as the run of a player who
// only watches, and plays the same mission frame for frame.
TEST_F(CampaignAsPlayed, TheFirstRunsIntroPlaysWholeAndLeadsToTheSideChoice) {
    std::string settings = SilentSettings(kBuild);
    const size_t at = settings.find("PlayIntro=No");
    ASSERT_NE(at, std::string::npos);
    settings.replace(at, 12, "PlayIntro=Yes");
    std::string command;
    for (const std::string run : {"intro", "watched"}) {
        const std::string game = MakeGameFolder(kBuild, dir_, run, "GAME.122", settings);
        const std::string captures = dir_ + "/" + run + "/";
        std::ofstream(dir_ + "/" + run + ".txt") << "15 capture " << captures << "intro_15.png\n"
                                                 << (run == "intro" ? "25 key escape\n" : "") << "45 capture "
                                                 << captures << "intro_45.png\n120 capture " << captures
                                                 << "side_choice.png\n130 click left 80 100\n600 capture "
                                                 << captures << "mission1.png\n700 quit\n";
        command += "(cd " + dir_ + "/" + run + " && timeout -k 5 120 env KORVALD_VIDEO=headless " +
                   "KORVALD_CLOCK=virtual KORVALD_INPUT=" + dir_ + "/" + run +
                   ".txt KORVALD_CHECK_LOG=" + dir_ + "/" + run + ".log " + game + " -CDDATA >" + dir_ + "/" +
                   run + ".out 2>&1 </dev/null) & ";
    }
    ASSERT_EQ(std::system((command + "wait").c_str()), 0) << ReadTextFile(dir_ + "/intro.out");
    const auto capture = [&](const std::string& run, const char* name) {
        return dir_ + "/" + run + "/" + name + ".png";
    };
    for (const char* name : {"intro_15", "intro_45", "side_choice", "mission1"}) {
        ASSERT_TRUE(fs::exists(capture("intro", name))) << name << ": " << ReadTextFile(dir_ + "/intro.out");
        EXPECT_EQ(ReadTextFile(capture("intro", name)), ReadTextFile(capture("watched", name))) << name;
    }
    // The intro's picture stands on black; the side choice's band does not.
    for (const char* name : {"intro_15", "intro_45"}) {
        EXPECT_EQ(ReadCapture(capture("intro", name)).pixels[100 * 320], 0) << name << " is not the intro";
        EXPECT_GT(DistinctColours(capture("intro", name)), 3) << name;
    }
    EXPECT_NE(ReadCapture(capture("intro", "side_choice")).pixels[100 * 320], 0);
    EXPECT_GT(DistinctColours(capture("intro", "mission1")), 3);
    const std::vector<std::string> frames = FrameLines(dir_ + "/intro.log");
    EXPECT_GE(frames.size(), 20u);
    EXPECT_EQ(frames, FrameLines(dir_ + "/watched.log"));
    // And the intro is not asked for again.
    EXPECT_NE(ReadTextFile(dir_ + "/intro/KORVALD.INI").find("PlayIntro=No"), std::string::npos);
}

// A mission left through the options menu's abort with a soldier selected and the move cursor shown:
// the main menu it returns to shows the normal arrow, as at the start.
TEST_F(CampaignAsPlayed, TheMenuAfterAnAbortShowsTheNormalArrow) {
    CampaignScript s;
    s.Movie(208, kFirstFactionMoviesTicks);
    s.Move(18, 60, 150);
    s.Capture(20, "menu_at_start");
    s.NewCampaign(80);
    s.Click(480, 117, 22);
    s.Move(500, 150, 60);
    s.Capture(560, "move_cursor");
    s.Key(600, "escape");
    s.Click(660, 160, 118);
    s.Capture(720, "abort_box");
    s.Click(740, 103, 124);  // to the menu
    s.Move(980, 60, 150);
    s.Capture(1000, "menu_after_abort");
    s.Quit(1050);
    Play(s, {});
    if (HasFatalFailure()) return;
    EXPECT_EQ(Part(ReadCapture(Capture("menu_after_abort")), 56, 146, 24, 24),
              Part(ReadCapture(Capture("menu_at_start")), 56, 146, 24, 24));
}

}  // namespace
