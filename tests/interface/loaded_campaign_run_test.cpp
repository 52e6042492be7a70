#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tests/interface/campaign_checks.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// A saved game of each faction's first mission, loaded as a player loads it, goes on with the loaded
// campaign whatever the program played before: loaded from the main menu of a fresh start, and loaded
// inside a game of the other faction; then restarted from the options menu, saved and loaded once more
// and restarted again, left for the main menu and a new campaign of the other side; or won, through
// the score screen, the hall of fame and the territory map to the next mission's briefing and battle.
// Each screen is held to the same screen of the loaded faction's own campaign, played without a load
// (it must look more like that one than like the other faction's), and the side the player has at the
// end to the loaded campaign's.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kRunSeconds = 240;

// The side-choice click and the first mission's movies of each faction, and the country each one's
// territory map is clicked on after the first mission.
constexpr int kSideX[2] = {80, 230};
constexpr int kFirstMovieTick[2] = {208, 250};
constexpr long kFirstMovieTicks[2] = {kFirstFactionMoviesTicks, kSecondFactionMoviesTicks};
constexpr int32_t kCountry[2] = {149, 129};
// The player's buildings in each faction's first mission, as the census at the end counts them.
constexpr int kFirstMissionBuildings[2] = {7, 6};

// The options menu's buttons and those of its dialogs and of the abort question.
void OptionsLoad(CampaignScript& s, int tick) {
    s.Key(tick, "escape");
    s.Click(tick + 60, 160, 75);
    s.Click(tick + 140, 130, 162);  // the first row of the load dialog
}
// Saved with the name typed: into a new slot, or over the slot of the save dialog's second row (the
// first below the empty slot's).
void OptionsSave(CampaignScript& s, int tick, const std::string& name, bool over_second_row = false) {
    s.Key(tick, "escape");
    s.Click(tick + 80, 160, 85);
    if (over_second_row) s.Click(tick + 120, 130, 59);
    int at = tick + 160;
    for (const char c : name) s.Key(at += 5, std::string(1, c));
    s.Click(tick + 200, 130, 162);  // the dialog's save button
    s.Click(tick + 320, 100, 139);  // resume
}
void OptionsAbort(CampaignScript& s, int tick, bool restart) {
    s.Key(tick, "escape");
    s.Click(tick + 60, 160, 119);
    if (restart) {
        s.Click(tick + 140, 160, 124);
        s.Key(tick + 220, "enter");  // the box that says the mission restarts
    } else {
        s.Click(tick + 140, 103, 124);  // to the menu
    }
}

// A new campaign from the main menu for `side`, from `tick` on (the first mission's movies follow the
// side choice).
void NewCampaignAt(CampaignScript& s, int tick, int side) {
    for (int at = tick; at <= tick + 8; at += 2) s.Key(at, "up");
    s.Key(tick + 10, "enter");
    s.Click(tick + 60, kSideX[side], 100);
    s.Movie(tick + 60 + (kFirstMovieTick[side] - 90), kFirstMovieTicks[side]);
}

// From the moment a loaded mission plays (or a saved one resumes) at `tick`: the win the test setting
// brings, its score screen, a name for the hall of fame, the territory map and its country, the next
// mission's briefing and battle; the captures are named with `prefix`.
int WinOnward(CampaignScript& s, int tick, int side, const std::string& prefix) {
    s.Capture(tick + 2900, prefix + "score");
    int at = tick + 3400;
    for (const char c : std::string("KAY")) s.Key(at += 10, std::string(1, c));
    s.Key(at + 10, "enter");
    const TerritoryPoint site = TerritorySiteOf(TerritoryMapOf(side, false), kCountry[side]);
    s.Capture(tick + 4650, prefix + "territory");
    s.Click(tick + 4700, site.x, site.y);
    s.Key(tick + 5200, "space");
    s.Capture(tick + 5350, prefix + "briefing");
    s.Capture(tick + 5800, prefix + "mission2");
    return tick + 5900;
}

// What a loaded game is followed by.
enum class Then { Win, RestartSaveLoadAbort };

// One run: the saved game of `side` loaded (from the main menu of a fresh start, or inside a game of
// the other faction), then what `then` says. The captures are named for the run.
CampaignScript LoadedRun(int side, bool inside_other, Then then) {
    CampaignScript s;
    int loaded = 0;  // the tick the loaded game plays from
    if (inside_other) {
        s.NewCampaign(kSideX[1 - side]);
        s.Movie(kFirstMovieTick[1 - side], kFirstMovieTicks[1 - side]);
        s.Capture(600, "other_mission");
        OptionsLoad(s, 700);
        loaded = 840;
    } else {
        // Four steps up from the expansion's button reach the load button.
        for (int tick = 30; tick <= 36; tick += 2) s.Key(tick, "up");
        s.Key(40, "enter");
        s.Click(120, 130, 162);
        loaded = 120;
    }
    if (then == Then::Win) {
        s.Quit(WinOnward(s, loaded, side, ""));
        return s;
    }
    // Restarted: the first mission again, without its movies.
    OptionsAbort(s, loaded + 300, true);
    s.Capture(loaded + 700, "restarted");
    // Saved again over the loaded slot, loaded once more, and restarted again.
    OptionsSave(s, loaded + 800, "two", true);
    s.Capture(loaded + 1150, "saved_again");
    OptionsLoad(s, loaded + 1200);
    OptionsAbort(s, loaded + 1600, true);
    s.Capture(loaded + 2000, "restarted_again");
    // Left for the main menu, and a new campaign of the other side.
    OptionsAbort(s, loaded + 2100, false);
    s.Capture(loaded + 2400, "menu");
    NewCampaignAt(s, loaded + 2450, 1 - side);
    s.Capture(loaded + 2450 + 600, "new_campaign");
    s.Quit(loaded + 2450 + 700);
    return s;
}

// Each faction's own campaign: a new campaign, the save of its first mission, and the mission
// resumed and won on to the next mission, with the same captures as the loaded runs.
CampaignScript OwnCampaign(int side) {
    CampaignScript s;
    s.NewCampaign(kSideX[side]);
    s.Movie(kFirstMovieTick[side], kFirstMovieTicks[side]);
    s.Capture(600, "mission1");
    OptionsSave(s, 700, "one");
    s.Quit(WinOnward(s, 1020, side, ""));
    return s;
}

platform::IndexedImage Picture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    if (image.pixels.size() != 320u * 200u) {
        ADD_FAILURE() << path << " is not a 320 × 200 screen";
        image.pixels.assign(320u * 200u, 0);
        image.width = 320;
        image.height = 200;
    }
    return image;
}

int Differing(const platform::IndexedImage& a, const platform::IndexedImage& b) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
}

class LoadedCampaignRunTest : public RunFolderTest {
  protected:
    // A capture of a run, by name.
    static std::string Shot(const GamePrograms& programs, int run, const std::string& name) {
        return programs.Folder(run) + "/" + name + ".png";
    }
    // The capture is the screen of `side`'s campaign: it looks more like that campaign's own screen
    // than like the other's.
    static void ExpectCampaignsScreen(const std::string& capture, const std::string& own,
                                      const std::string& other, const std::string& what) {
        const platform::IndexedImage shown = Picture(capture);
        EXPECT_GT(DistinctColours(capture), 3) << what << " is blank";
        EXPECT_LT(Differing(shown, Picture(own)), Differing(shown, Picture(other))) << what;
    }
};

TEST_F(LoadedCampaignRunTest, ALoadedFirstMissionGoesOnWithItsOwnCampaign) {
    GamePrograms programs(kBuild);
    const std::vector<std::string> win = {"KORVALD_MISSION_RESULT=win 60"};
    // Each faction's own campaign, which also makes its saved game.
    int own[2];
    for (int side = 0; side < 2; ++side) {
        const std::string folder = programs.NextFolder();
        own[side] = programs.Start(win, OwnCampaign(side).Text(folder));
    }
    ASSERT_TRUE(programs.WaitAll(kRunSeconds)) << "a run did not end by itself";
    std::string saved[2];
    PlayerCensus own_census[2];
    for (int side = 0; side < 2; ++side) {
        ASSERT_EQ(programs.Code(own[side]), 0) << programs.Output(own[side]);
        saved[side] = ReadTextFile(programs.Folder(own[side]) + "/SAVEGAME.000");
        ASSERT_GT(saved[side].size(), 20000u);
        own_census[side] = ReadPlayerCensus(ReadTextFile(programs.Log(own[side])));
    }
    // The two campaigns differ where the tests below tell them apart.
    EXPECT_NE(ReadTextFile(Shot(programs, own[0], "territory")),
              ReadTextFile(Shot(programs, own[1], "territory")));

    struct Case {
        int side;
        bool inside_other;
        Then then;
        int run = -1;
    };
    std::vector<Case> cases;
    for (int side = 0; side < 2; ++side) {
        for (const bool inside_other : {false, true}) {
            for (const Then then : {Then::Win, Then::RestartSaveLoadAbort})
                cases.push_back({side, inside_other, then});
        }
    }
    for (Case& c : cases) {
        const std::string folder = programs.NextFolder();
        std::ofstream(folder + "/SAVEGAME.000", std::ios::binary) << saved[c.side];
        c.run = programs.Start(c.then == Then::Win ? win : std::vector<std::string>{},
                               LoadedRun(c.side, c.inside_other, c.then).Text(folder));
    }
    ASSERT_TRUE(programs.WaitAll(kRunSeconds)) << "a run did not end by itself";

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "faction " << c.side
                     << (c.inside_other ? ", loaded in the other's game" : ", loaded from the menu")
                     << (c.then == Then::Win ? ", won" : ", restarted"));
        ASSERT_EQ(programs.Code(c.run), 0) << programs.Output(c.run);
        const int mine = own[c.side];
        const int others = own[1 - c.side];
        const PlayerCensus census = ReadPlayerCensus(ReadTextFile(programs.Log(c.run)));
        if (c.then == Then::Win) {
            for (const char* screen : {"score", "territory", "briefing", "mission2"}) {
                ExpectCampaignsScreen(Shot(programs, c.run, screen), Shot(programs, mine, screen),
                                      Shot(programs, others, screen), screen);
            }
            // The next mission is the loaded campaign's, with the money the won mission left.
            EXPECT_EQ(census.credits, own_census[c.side].credits);
            EXPECT_EQ(census.buildings, own_census[c.side].buildings);
            EXPECT_EQ(census.infantry, own_census[c.side].infantry);
            EXPECT_EQ(census.units, own_census[c.side].units);
            continue;
        }
        for (const char* screen : {"restarted", "restarted_again"}) {
            ExpectCampaignsScreen(Shot(programs, c.run, screen), Shot(programs, mine, "mission1"),
                                  Shot(programs, others, "mission1"), screen);
        }
        const std::string again = ReadTextFile(programs.Folder(c.run) + "/SAVEGAME.000");
        EXPECT_NE(again, saved[c.side]) << "saved again";
        ASSERT_GT(again.size(), 48u);
        EXPECT_EQ(again[48], saved[c.side][48]) << "the saved side";
        // The new campaign is the side chosen for it.
        ExpectCampaignsScreen(Shot(programs, c.run, "new_campaign"), Shot(programs, others, "mission1"),
                              Shot(programs, mine, "mission1"), "new campaign");
        EXPECT_EQ(census.buildings, kFirstMissionBuildings[1 - c.side]);
    }
}

}  // namespace
