#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_order.h"
#include "platform/png_file.h"
#include "tests/interface/campaign_checks.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// A campaign played through by the program itself, as a player plays it: GAME.122 headless on the
// virtual clock with one input script, from the title and the side choice through missions with their
// briefings, score screens, names typed into the hall of fame and territory choices, with a save and
// a load in the middle of the second mission. Each mission is won by the test setting that blows up
// the enemy's forces from the mission's 60th frame on; the scenario's own trigger then ends it once
// the start's grace is over, some 470 frames into the mission. Every run is made twice, at once, and
// the two must give the same pictures and the same game checks.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kRunSeconds = 120;

// One entry of HALLFAME.DAT: the name, the score and the mission it was made in.
struct FameEntry {
    std::string name;
    uint32_t score = 0;
    uint32_t mission = 0;
};
std::vector<FameEntry> HallOfFame(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    std::vector<FameEntry> entries;
    if (bytes.size() != 7 * 20) {
        ADD_FAILURE() << path << " holds " << bytes.size() << " bytes";
        return entries;
    }
    for (size_t i = 0; i < 7; ++i) {
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + i * 20;
        FameEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(record),
                          strnlen(reinterpret_cast<const char*>(record), 12));
        entry.score = ReadLittle32(record + 12);
        entry.mission = ReadLittle32(record + 16);
        if (entry.score != 0) entries.push_back(entry);
    }
    return entries;
}

class CampaignRunTest : public RunFolderTest {
  protected:
    // Plays the script twice at once; true when both runs ended by themselves with exit code 0 and
    // gave the same check log and the same captures. `folders_` then holds the two game folders and
    // `captures_` the first run's capture folder.
    void PlayTwice(const CampaignScript& script) {
        GamePrograms programs(kBuild);
        std::vector<std::string> shots;
        for (int pass = 0; pass < 2; ++pass) {
            shots.push_back(dir_ + "/pass" + std::to_string(pass));
            fs::create_directory(shots.back());
            programs.Start({"KORVALD_MISSION_RESULT=win 60"}, script.Text(shots.back()));
        }
        ASSERT_TRUE(programs.WaitAll(kRunSeconds)) << "a run did not end by itself";
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(programs.Code(pass), 0) << programs.Output(pass);
            const std::string folder = fs::path(programs.Log(pass)).parent_path();
            // The game folders go with `programs`: keep what is looked at afterwards.
            for (const char* name : {"check.txt", "HALLFAME.DAT", "SAVEGAME.000"}) {
                if (fs::exists(folder + "/" + name))
                    fs::copy_file(folder + "/" + name, shots[pass] + "/" + name);
            }
        }
        captures_ = shots[0];
        check_log_ = captures_ + "/check.txt";
        EXPECT_EQ(ReadTextFile(check_log_), ReadTextFile(shots[1] + "/check.txt"));
        for (const std::string& name : script.Captures()) {
            const std::string picture = "/" + name + ".png";
            ASSERT_TRUE(fs::exists(captures_ + picture)) << name;
            EXPECT_EQ(ReadTextFile(captures_ + picture), ReadTextFile(shots[1] + picture)) << name;
            EXPECT_GT(DistinctColours(captures_ + picture), 3) << name << " is blank";
        }
    }

    std::string Capture(const std::string& name) const { return captures_ + "/" + name + ".png"; }
    void ExpectDifferent(const std::string& a, const std::string& b) const {
        EXPECT_NE(ReadTextFile(Capture(a)), ReadTextFile(Capture(b))) << a << " and " << b;
    }

    // A movie's picture stands on a cleared screen: its corners are colour 0.
    void ExpectDarkAround(const std::string& name) const {
        platform::IndexedImage image;
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(Capture(name), image, &error)) << error;
        for (const int at : {0, 319, 199 * 320, 199 * 320 + 319}) EXPECT_EQ(image.pixels[at], 0) << name;
    }

    std::string captures_;
    std::string check_log_;
};

// The first faction: missions 1 to 3 won, with a save and its load in the second, to the fourth
// mission's start.
TEST_F(CampaignRunTest, TheFirstFactionPlaysThreeMissionsToTheFourth) {
    CampaignScript s;
    // The movies: the first mission's arrival and battle, its win, and each later mission's arrival.
    s.Movie(208, kFirstFactionMoviesTicks);
    s.Movie(2275, kEndMovieTicks);
    s.Movie(5401, kArrivalMovieTicks);
    s.Movie(11601, kArrivalMovieTicks);
    s.Movie(17051, kArrivalMovieTicks);
    s.Capture(20, "title");
    s.NewCampaign(80);
    // The first mission: its arrival and battle movies (no briefing movie for the first faction's
    // first mission), then the battle.
    s.CaptureInMovie(208, 40, "mission1_arrival");
    s.CaptureInMovie(208, 100, "mission1_action");
    s.Capture(600, "mission1");
    s.Capture(2150, "mission1_won");
    s.CaptureInMovie(2275, 35, "mission1_win_movie");
    s.Capture(2500, "score1_counting");
    s.Name(3790, "KAI");
    s.Capture(4100, "territory_zoom");
    s.Territory(4900, 0, 149, 5400);
    // The second mission: its briefing and battle movies, then the battle; a save into the first slot
    // from the options menu, the load of it 600 ticks later.
    s.Capture(5450, "mission2_briefing");
    s.Capture(5560, "mission2_action");
    s.Capture(5750, "mission2");
    s.Key(5800, "escape");
    s.Click(5880, 160, 85);  // save
    for (const auto& [tick, key] : {std::pair{5960, "o"}, {5965, "n"}, {5970, "e"}}) s.Key(tick, key);
    s.Capture(5990, "mission2_save");
    s.Click(6000, 130, 162);  // the dialog's save button
    s.Click(6120, 100, 139);  // resume
    s.Key(6600, "escape");
    s.Click(6660, 160, 75);  // load
    s.Capture(6730, "mission2_load");
    s.Click(6740, 130, 162);  // the dialog's load button
    s.Capture(8450, "mission2_won");
    s.Name(9990, "LEE");
    s.Territory(11100, 0, 128, 11600);
    // The third mission, won; of the three countries the second.
    s.Capture(12000, "mission3");
    s.Name(15440, "MAY");
    s.Territory(16550, 0, 130, 17050);
    s.Capture(17150, "mission4_briefing");
    s.Capture(17500, "mission4");
    s.Quit(17600);
    PlayTwice(s);
    if (HasFatalFailure()) return;

    // The hall of fame holds a name for each mission won, with its mission.
    const std::vector<FameEntry> fame = HallOfFame(captures_ + "/HALLFAME.DAT");
    std::map<std::string, uint32_t> missions;
    for (const FameEntry& entry : fame) missions[entry.name] = entry.mission;
    EXPECT_EQ(missions, (std::map<std::string, uint32_t>{{"KAI", 1}, {"LEE", 2}, {"MAY", 3}}));
    EXPECT_TRUE(fs::exists(captures_ + "/SAVEGAME.000"));

    // The frames played again after the load repeat the checks they had after the save.
    const RepeatedFrames frames = ExpectRepeatedFramesAlike(ReadTextFile(check_log_));
    EXPECT_GE(frames.repeated, 100);
    // Four missions in all: three of some 470 frames each and the start of the fourth.
    EXPECT_GT(frames.distinct, 3u * 466);

    for (const char* movie : {"mission1_arrival", "mission1_action", "mission1_win_movie",
                              "mission2_briefing", "mission2_action", "mission4_briefing"})
        ExpectDarkAround(movie);
    for (const auto& [a, b] : {std::pair{"mission1", "mission2"},
                               {"mission2", "mission3"},
                               {"mission3", "mission4"},
                               {"mission2_briefing", "mission4_briefing"},
                               {"territory_map_149", "territory_map_130"},
                               {"territory_stats_149", "territory_stats_128"}})
        ExpectDifferent(a, b);
}

// The second faction: missions 1 and 2 won, with the second faction's score screen and its scenes
// seen through, to the third mission's start.
TEST_F(CampaignRunTest, TheSecondFactionPlaysTwoMissionsToTheThird) {
    CampaignScript s;
    // The movies: the first mission's briefing and battle, its win, and each later mission's arrival.
    s.Movie(250, kSecondFactionMoviesTicks);
    s.Movie(2320, kEndMovieTicks);
    s.Movie(5601, kArrivalMovieTicks);
    s.Movie(11151, kArrivalMovieTicks);
    s.NewCampaign(230);
    s.Capture(200, "side_movie");
    s.CaptureInMovie(250, 60, "mission1_briefing");
    s.Capture(600, "mission1");
    s.Capture(2150, "mission1_won");
    s.CaptureInMovie(2320, 35, "mission1_win_movie");
    // The score screen as it goes: the count-up, the infantry scene, the building scene, the money.
    for (int tick = 2400; tick <= 3400; tick += 100) s.Capture(tick, "score1_" + std::to_string(tick));
    s.Name(3990, "RED");
    s.Territory(5100, 1, 129, 5600);
    s.Capture(5700, "mission2_briefing");
    s.Capture(6000, "mission2");
    s.Capture(7750, "mission2_won");
    s.Name(9540, "ZED");
    s.Territory(10650, 1, 131, 11150);
    s.Capture(11300, "mission3_action");
    s.Capture(11600, "mission3");
    s.Quit(11700);
    PlayTwice(s);
    if (HasFatalFailure()) return;

    std::map<std::string, uint32_t> missions;
    for (const FameEntry& entry : HallOfFame(captures_ + "/HALLFAME.DAT"))
        missions[entry.name] = entry.mission;
    EXPECT_EQ(missions, (std::map<std::string, uint32_t>{{"RED", 1}, {"ZED", 2}}));
    EXPECT_GT(CheckLines(ReadTextFile(check_log_)).size(), 2u * 466);
    // Every picture of the score screen shows more of it than the one before.
    for (int tick = 2500; tick <= 3400; tick += 100)
        ExpectDifferent("score1_" + std::to_string(tick - 100), "score1_" + std::to_string(tick));
    // The second mission's briefing plays on a screen cleared of the territory map.
    for (const char* movie :
         {"mission1_briefing", "mission1_win_movie", "mission2_briefing", "mission3_action"})
        ExpectDarkAround(movie);
    for (const auto& [a, b] : {std::pair{"mission1", "mission2"},
                               {"mission2", "mission3"},
                               {"territory_map_129", "territory_map_131"}})
        ExpectDifferent(a, b);
}

}  // namespace
