#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interface/movie_calls.h"
#include "interface/multiplayer_state.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "multiplayer/net_join.h"
#include "objects/game_object.h"
#include "platform/png_file.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/free_ports.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"
#include "tools/lib/mix_writer.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/reinforce.h"
#include "world/save_game.h"
#include "world/scenario.h"
#include "world/special_weapon.h"

// What each of the five builds does differently from the next newer one, one row per difference: the
// build where it starts (every older build keeps it), the rule, and the test that shows it. Where a
// player can see the difference, the test runs the real game program of that build and of the next
// newer one headless with an input script and compares what differs and what must not; the rows of
// rules a running program cannot show say why.

namespace {

namespace fs = std::filesystem;

const std::string kBuild = KORVALD_BUILD_DIR;
const std::string kSource = KORVALD_SOURCE_DIR;

struct Difference {
    const char* build;  // the newest build that has the difference
    const char* rule;
    // "FILE: Suite.Name" of the test that shows it, or "none: " and why no running program shows it.
    const char* shown_by;
};

constexpr const char* kRunHere = "tests/interface/build_differences_test.cpp: ";

constexpr Difference kDifferences[] = {
    // 1.20 against 1.22.
    {"1.20", "surrender, win and lose wait 15 frames also under -o",
     "tests/interface/game_builds_run_test.cpp: "
     "GameBuildsRunTest.EveryBuildPlaysTheFirstMissionAndDiffersWhereItsRulesDo"},
    {"1.20", "the network join dialog adds no own row on acceptance and takes an answer with the own name",
     "tests/multiplayer/net_setup_test.cpp: NetSetupTest.AnOlderBuildLearnsItselfFromItsOwnAnswer"},
    {"1.20", "the hidden [Options] key \"Scores\" lets the music use the .VAR files",
     "none: the key is known only by a digest of its value, and the music is not in a capture or a check "
     "log"},
    {"1.20", "the data disc is probed by \"%c:movies.mix\"; the expansion disc request never widens",
     "tests/interface/disc_on_load_run_test.cpp: "
     "DiscOnLoadRunTest.AnExpansionMissionAsksForTheNewMissionsDiscOnlyInBuildsThatHaveIt"},
    {"1.20", "[Intro] PlayIntro can only switch the intro off",
     "tests/interface/build_differences_test.cpp: BuildDifferencesRun.PlayIntroAsksForTheIntroFrom122On"},
    {"1.20", "the Stop key stops a selected building too",
     "tests/interface/build_differences_test.cpp: BuildDifferencesRun.TheStopKeyStopsAFiringTowerUpTo120"},
    {"1.20", "the title prints the version on its corner whenever it is drawn, under the main menu too",
     "tests/interface/game_builds_run_test.cpp: "
     "GameBuildsRunTest.EveryBuildPlaysTheFirstMissionAndDiffersWhereItsRulesDo"},
    {"1.20", "the side choice does not hold its animation file open",
     "none: a held file takes one of the ten file handles, which nothing at the side choice runs short of"},
    {"1.20", "a streamed animation delta at offset 0 is not refused",
     "tests/media/zva_animation_test.cpp: ZvaBuilds.OnlyNewerBuildsRefuseAStreamedDeltaAtOffsetZero"},
    {"1.20", "speech row 27 is the file RITWAWA",
     "tests/media/sound_effects_test.cpp: EffectTest.FileNamesByKindAndVariation"},
    // 1.19 against 1.20.
    {"1.19", "surrender, win and lose always wait 45 frames",
     "tests/interface/game_builds_run_test.cpp: "
     "GameBuildsRunTest.EveryBuildPlaysTheFirstMissionAndDiffersWhereItsRulesDo"},
    {"1.19", "29 music themes, without their availability and its rescan; theme numbers 8 lower",
     "tests/media/music_themes_test.cpp: ThemeTest.TheOlderBuildsKnowTwentyNineThemes"},
    {"1.19", "no expansion disc; scenarios from 20 on, their saved games and their wins ask no second disc",
     "tests/world/scenario_read_test.cpp: DataDiscs.ScenariosAndSavedGamesAskForTheirFactionsDisc"},
    {"1.19", "104 sound effects: no dinosaur sounds, creatures die and answer in silence",
     "tests/media/sound_effects_test.cpp: EffectTest.FileNamesByKindAndVariation"},
    {"1.19", "the campaign endings play no trailers",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.TheCampaignEndsWithTheTrailersFrom120On"},
    {"1.19", "saved games end without the 14-byte action movie name",
     "tests/interface/game_builds_run_test.cpp: "
     "GameBuildsRunTest.EveryBuildSavesInItsLayoutAndLoadsTheOther"},
    {"1.19", "modem replies time out after 1500 (300 for one probe, 5000 after the reset)",
     "tests/net/modem_control_test.cpp: ModemReplyBudget.OlderBuildsWaitLessForReplies"},
    {"1.19", "the free-disk check asks for 8 MiB",
     "tests/interface/program_run_test.cpp: ProgramRunTest.EveryGameProgramEndsWithTheCodesOfItsChecks"},
    {"1.19", "briefings keep 255 characters",
     "tests/world/scenario_read_test.cpp: ScenarioRead.BriefingJoinsLinesAndStopsAtTheBuildsLimit"},
    {"1.19", "the briefing plays the briefing movie alone, with no fallback to the action movie",
     "none: every mission of the demo set that has a briefing has its briefing movie"},
    {"1.19", "a team hears of an attacker also when allied, in single play",
     "none: no side of the demo set's missions is allied with another in single play"},
    {"1.19", "the temporary reinforcement team stays when its delivery fails",
     "tests/world/reinforce_test.cpp: ReinforceTest.OldBuildsKeepTheFailedTemporaryType"},
    {"1.19", "the hospital can be sold",
     "tests/interface/build_differences_test.cpp: BuildDifferencesRun.TheHospitalCanBeSoldUpTo119"},
    {"1.19", "a captured building keeps its factory",
     "none: 1.20 frees the factory at the capture's factory step, 1.19 in the same capture a step later, "
     "when the owner change detaches the building; both release it by abandoning it, which refunds what "
     "was spent to the factory's side, the old owner that paid, before the owner changes (building damage "
     "test ACapturedFactoryRefundsTheSideThatPaidForItsJob). Between the two steps only the building's own "
     "trigger can act, and no building of the demo set's missions holds one. A player's building has no "
     "factory of its own: his production of its kind is cancelled with refund by the same detach in every "
     "build. So neither side's credits, nor frames, captures or check logs differ; run as a player (an "
     "enemy barracks added beside the first mission's base, an engineer sent in while it trains a "
     "soldier) 1.19 and 1.20 play alike"},
    {"1.19", "special-weapon charges are cleared when disabled, forced or not",
     "tests/world/house_charge_test.cpp: ChargeTest.OneShotCharges"},
    {"1.19", "power output and drain are not clamped at 0 in single play",
     "none: no building of the demo set's missions gives or takes power below 0"},
    {"1.19", "the score screens queue themes 26 and 27",
     "none: the music is not in a capture or a check log"},
    {"1.19", "the message box cuts its text at 510 characters",
     "none: no box text of these builds comes near 509 characters (their briefings stop at 255)"},
    {"1.19", "game initialisation registers neither SCORES.MIX nor GENERAL.MIX a second time",
     "none: GENERAL.MIX is found the first time, and SCORES.MIX holds the music alone"},
    {"1.19", "the expansion chooser lists both factions by scenario number under caption 600",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.TheMenuOffersTheExpansionFrom118AndItsChooserSortsByFactionFrom120"},
    {"1.19", "the hidden bonus-missions switch has another digest",
     "none: the switch is known only by the digest of its text"},
    {"1.19", "BIO shows the generic civilian name",
     "tests/objects/building_type_test.cpp: BuildingTypeTest.GenericCivilianNames"},
    {"1.19", "the music shuffle draws from themes 0 to 24",
     "tests/interface/build_differences_test.cpp: BuildDifferences.EachRuleHoldsInItsBuildAndEveryOlderOne"},
    // 1.18 against 1.19.
    {"1.18", "a human side's new building need not touch its own territory",
     "tests/objects/building_production_test.cpp: "
     "BuildingProductionTest.PlacementMustTouchTheBaseFromBuild119"},
    {"1.18", "sides start without the three nuclear-weapon pieces",
     "tests/interface/build_differences_test.cpp: BuildDifferences.EachRuleHoldsInItsBuildAndEveryOlderOne"},
    {"1.18", "placement does not first unselect everything",
     "tests/interface/build_differences_test.cpp: BuildDifferencesRun.PlacementKeepsTheSelectionUpTo118"},
    {"1.18", "selection is not refused while a placement is pending",
     "tests/objects/game_object_test.cpp: GameObjectTest.SelectionBelongsToOneSide"},
    {"1.18", "the restart and briefing dialogs do not show the mouse",
     "none: the rule shows the pointer only where it was hidden; when the restart question comes after a "
     "lost mission the pointer is shown already, in either build (their captures are alike)"},
    {"1.18", "speech is stopped without asking whether there is a sound card",
     "none: without a sound card no speech plays to be stopped"},
    // 1.07 against 1.18.
    {"1.07", "no expansion missions: no EXPAND.DAT probe, chooser or menu entry",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.TheMenuOffersTheExpansionFrom118AndItsChooserSortsByFactionFrom120"},
    {"1.07", "no [Basic] BuildLevel: the build level is the scenario number",
     "tests/world/scenario_read_test.cpp: "
     "ScenarioRead.BuildLevelFollowsTheNumberBelowSixteenAndTheKeyFromThere"},
    {"1.07", "no [Options] SlowPalette",
     "none: the slow palette upload writes the same colours, only paced, and the pace costs nothing here"},
    {"1.07", "no SS*.MIX archives",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.AnSsArchiveBesideTheProgramCountsFrom118"},
    {"1.07", "no modem baud-rate fallback (14400 to 19200, 28800 to 38400)",
     "none: the emulated modems answer at every rate"},
    {"1.07", "no -o switch", "none: every rule the switch asks the later builds for is 1.07's own"},
    {"1.07", "the parameter help has no -o line",
     "tests/interface/program_run_test.cpp: ProgramRunTest.EveryGameProgramEndsWithTheCodesOfItsChecks"},
    {"1.07", "it always announces network protocol version 1, the join dialogs refuse the other version",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.TheJoinDialogRefusesAGameOfAnotherProtocolVersion"},
    {"1.07", "its version is the one the later builds announce under -o: joined, the two play",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.UnderTheCompatibilitySwitchALaterBuildPlaysWith107"},
    {"1.07", "GUN costs 250",
     "tests/interface/build_differences_test.cpp: BuildDifferencesRun.TheGunTurretCosts250In107"},
    {"1.07", "a sold building always refunds a share of the stored mineral",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.ASoldSiloRefundsItsShareOfTheMineralIn107"},
    {"1.07", "BGGY has tech level 2",
     "tests/interface/build_differences_test.cpp: "
     "BuildDifferencesRun.TheBuggyIsOfferedAtTechLevelThreeIn107"},
    {"1.07", "the music shuffle draws from themes 0 to 16",
     "tests/interface/build_differences_test.cpp: BuildDifferences.EachRuleHoldsInItsBuildAndEveryOlderOne"},
};

// The text of a source file of the tree.
std::string SourceText(const std::string& path) { return ReadTextFile(kSource + "/" + path); }

TEST(BuildDifferences, EveryRowStartsInABuildAndNamesItsTestOrWhyNone) {
    const std::set<std::string> builds = {"1.20", "1.19", "1.18", "1.07"};
    for (const Difference& d : kDifferences) {
        SCOPED_TRACE(d.rule);
        EXPECT_TRUE(builds.count(d.build) == 1) << d.build;
        const std::string shown = d.shown_by;
        if (shown.rfind("none: ", 0) == 0) {
            EXPECT_GT(shown.size(), 20u) << "a row without a test says why";
            continue;
        }
        // "FILE: Suite.Name": the file holds the test.
        const size_t colon = shown.find(": ");
        ASSERT_NE(colon, std::string::npos) << shown;
        const std::string file = shown.substr(0, colon);
        const std::string test = shown.substr(colon + 2);
        const size_t dot = test.find('.');
        ASSERT_NE(dot, std::string::npos) << shown;
        const std::string text = SourceText(file);
        ASSERT_FALSE(text.empty()) << file;
        EXPECT_NE(text.find("(" + test.substr(0, dot) + ", " + test.substr(dot + 1) + ")"), std::string::npos)
            << shown;
        // The tests of this file run in this program: the row's test is one of them.
        if (shown.rfind(kRunHere, 0) == 0) {
            const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
            bool found = false;
            for (int s = 0; s < unit.total_test_suite_count(); ++s) {
                const testing::TestSuite& suite = *unit.GetTestSuite(s);
                for (int t = 0; t < suite.total_test_count(); ++t)
                    found = found || test == std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
            }
            EXPECT_TRUE(found) << shown;
        }
    }
}

// Each older build behaves as the next newer one except where it differs: a difference of one build is
// also one of every older build. The rules that a build number decides are asked of all five builds
// here; each holds from the build its row names down to 1.07 and in no newer one.
struct BuildRule {
    const char* rule;  // the text of its row above
    bool (*differs)(GameVersion build);
};

constexpr BuildRule kBuildRules[] = {
    {"the network join dialog adds no own row on acceptance and takes an answer with the own name",
     [](GameVersion v) { return !JoinKeepsOwnEntry(v); }},
    {"the data disc is probed by \"%c:movies.mix\"; the expansion disc request never widens",
     [](GameVersion v) {
         const DiscRules rules = DiscRulesOf(v);
         return std::string(rules.probe_format) == "%c:movies.mix" && !rules.expansion_takes_any_disc;
     }},
    {"speech row 27 is the file RITWAWA",
     [](GameVersion v) { return std::string(SoundEffectAt(27, v)->name) == "RITWAWA"; }},
    {"29 music themes, without their availability and its rescan; theme numbers 8 lower",
     [](GameVersion v) { return ThemePlayer(v).ThemeCount() == 29; }},
    {"no expansion disc; scenarios from 20 on, their saved games and their wins ask no second disc",
     [](GameVersion v) { return DiscRulesOf(v).disc_count == 2; }},
    {"104 sound effects: no dinosaur sounds, creatures die and answer in silence",
     [](GameVersion v) { return SoundEffectCount(v) == 104; }},
    {"saved games end without the 14-byte action movie name",
     [](GameVersion v) { return SavedGlobalsLayoutOf(v) == SavedGlobalsLayout::WithoutActionMovie; }},
    {"briefings keep 255 characters", [](GameVersion v) { return BriefingLimit(v) == 255; }},
    {"the temporary reinforcement team stays when its delivery fails",
     [](GameVersion v) { return KeepsFailedTempTeamType(v); }},
    {"special-weapon charges are cleared when disabled, forced or not",
     [](GameVersion v) { return DisableRemovesOneShotUnforced(v); }},
    {"power output and drain are not clamped at 0 in single play",
     [](GameVersion v) { return !ClampsPowerInSinglePlayer(static_cast<int32_t>(v)); }},
    {"the music shuffle draws from themes 0 to 24",
     [](GameVersion v) { return ThemePlayer(v).ShuffleLimit() <= 24; }},
    {"sides start without the three nuclear-weapon pieces",
     [](GameVersion v) { return !StartsWithNukePieces(v); }},
    {"selection is not refused while a placement is pending",
     [](GameVersion v) { return !SelectRefusedWhilePlacing(v); }},
    {"it always announces network protocol version 1, the join dialogs refuse the other version",
     [](GameVersion v) { return ProtocolVersionFor(v, false) == 1; }},
    {"the music shuffle draws from themes 0 to 16",
     [](GameVersion v) { return ThemePlayer(v).ShuffleLimit() == 16; }},
};

TEST(BuildDifferences, EachRuleHoldsInItsBuildAndEveryOlderOne) {
    constexpr GameVersion kBuilds[] = {GameVersion::V122, GameVersion::V120, GameVersion::V119,
                                       GameVersion::V118, GameVersion::V107};
    for (const BuildRule& r : kBuildRules) {
        SCOPED_TRACE(r.rule);
        const Difference* row = nullptr;
        for (const Difference& d : kDifferences) {
            if (std::string(d.rule) == r.rule) row = &d;
        }
        ASSERT_NE(row, nullptr) << "no row of the table";
        const int newest = static_cast<int>(std::stod(row->build) * 100 + 0.5);
        for (const GameVersion build : kBuilds) {
            EXPECT_EQ(r.differs(build), static_cast<int>(build) <= newest)
                << "build " << static_cast<int>(build);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The programs as a player runs them.

// A rectangle of the screen, both corners included.
struct Area {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Area kScreen = {0, 0, 319, 199};

struct Picture {
    platform::IndexedImage image;
    bool ok = false;
};

Picture Load(const std::string& path) {
    Picture p;
    std::string error;
    p.ok = platform::ReadPngFile(path, p.image, &error) && p.image.width == 320 && p.image.height == 200;
    return p;
}

// The colour of a pixel as the screen shows it, so that pictures of different palettes compare.
uint32_t Colour(const platform::IndexedImage& image, int x, int y) {
    const uint8_t index = image.pixels[static_cast<size_t>(y) * image.width + x];
    const uint8_t* rgb = &image.palette[static_cast<size_t>(index) * 3];
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// The pixels of two captures that differ inside `area` (and the rectangle that holds them); -1 when
// one cannot be read.
struct Change {
    int count = 0;
    int left = 320, top = 200, right = -1, bottom = -1;
};

Change Compare(const std::string& a_path, const std::string& b_path, const Area& area = kScreen) {
    const Picture a = Load(a_path);
    const Picture b = Load(b_path);
    Change c;
    if (!a.ok || !b.ok) {
        c.count = -1;
        return c;
    }
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (Colour(a.image, x, y) == Colour(b.image, x, y)) continue;
            ++c.count;
            c.left = std::min(c.left, x);
            c.top = std::min(c.top, y);
            c.right = std::max(c.right, x);
            c.bottom = std::max(c.bottom, y);
        }
    }
    return c;
}

// The pixels of `area` of the capture at `a_path` that differ from those `dy` rows lower in the capture
// at `b_path`; -1 when one cannot be read.
int CompareShifted(const std::string& a_path, const Area& area, const std::string& b_path, int dy) {
    const Picture a = Load(a_path);
    const Picture b = Load(b_path);
    if (!a.ok || !b.ok || area.bottom + dy > 199) return -1;
    int count = 0;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            count += Colour(a.image, x, y) != Colour(b.image, x, y + dy);
    return count;
}

int DistinctColours(const std::string& path, const Area& area = kScreen) {
    const Picture p = Load(path);
    if (!p.ok) return -1;
    std::set<uint32_t> colours;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x) colours.insert(Colour(p.image, x, y));
    return static_cast<int>(colours.size());
}

// The number of the first line at which two check logs differ; -1 when they are the same.
int FirstDifferentLine(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return static_cast<int>(i);
    return a.size() == b.size() ? -1 : static_cast<int>(common);
}

// Two check logs agree on every frame both have, and the one ends at most `slack` frames after the
// other (machines of a network game that leave together).
bool SameFramesToTheEnd(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t slack) {
    const size_t common = std::min(a.size(), b.size());
    const int differ = FirstDifferentLine(a, b);
    return std::max(a.size(), b.size()) - common <= slack &&
           (differ == -1 || differ >= static_cast<int>(common));
}

// A folder that stands for the build folder with a settings file of its own: the game programs and
// the data are the build's.
std::string BuildFolderWithSettings(const std::string& dir, const std::string& settings) {
    const std::string folder = dir + "/build";
    fs::create_directory(folder);
    for (const char* program : {"GAME.122", "GAME.120", "GAME.119", "GAME.118", "GAME.107"})
        fs::create_symlink(kBuild + "/" + program, folder + "/" + program);
    fs::create_symlink(kBuild + "/LOCAL.MIX", folder + "/LOCAL.MIX");
    fs::create_directory_symlink(kBuild + "/DATA", folder + "/DATA");
    std::ofstream(folder + "/KORVALD.INI", std::ios::binary) << settings;
    return folder;
}

// A scenario file of the demo set's GENERAL.MIX; empty when it cannot be read.
std::string DemoScenario(const char* name) {
    const std::string general = ReadTextFile(kBuild + "/DATA/GENERAL.MIX");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ExtractMixMember(std::vector<uint8_t>(general.begin(), general.end()), name, bytes, error))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// The second faction's first mission with `extra` lines added to its buildings; empty when it cannot
// be read.
std::string SecondFactionMission(const std::string& extra) {
    std::string scenario = DemoScenario("SCB01EA.INI");
    const size_t structures = scenario.find("[STRUCTURES]\r\n");
    if (structures == std::string::npos) return {};
    scenario.insert(structures + 14, extra);
    return scenario;
}

// A new campaign of the second faction, then `script` written as if its mission started at tick 30.
std::string SecondFactionScript(const std::string& script) {
    return AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n90 click left 240 100\n" +
        ShiftScript(script, kCampaignStartTicks + kSecondFactionMoviesTicks));
}

// The player's side as the check log's last summary line gives it; -1 where it has none.
struct Side {
    int credits = -1, spent = -1, buildings = -1, infantry = -1;
};

Side SideSummary(const std::string& log_path) {
    Side s;
    const std::string log = ReadTextFile(log_path);
    const size_t at = log.rfind("player ");
    if (at != std::string::npos)
        std::sscanf(log.c_str() + at, "player credits %d spent %d harvested %*d buildings %d infantry %d",
                    &s.credits, &s.spent, &s.buildings, &s.infantry);
    return s;
}

class BuildDifferencesRun : public RunFolderTest {
  protected:
    BuildDifferencesRun() : programs_(kBuild) {}
    // Runs the programs side by side, at most four at once as the test's budget allows.
    void RunAll() { ASSERT_TRUE(programs_.WaitAll(240)); }
    std::string File(int program, const std::string& name) const {
        return programs_.Folder(program) + "/" + name;
    }
    // Starts `program` in a folder that holds `name` with `contents` beside it.
    void StartWithFile(const std::string& name, const std::string& contents, const std::string& script,
                       const char* program) {
        std::ofstream(programs_.NextFolder() + "/" + name, std::ios::binary) << contents;
        programs_.Start({}, script, program);
    }
    void ExpectEnded(GamePrograms& programs, int count) {
        for (int i = 0; i < count; ++i) EXPECT_EQ(programs.Code(i), 0) << programs.Output(i);
    }
    // One machine of a network game of two: the host (first) or the joiner of the test's game `game`,
    // each on a loopback address of its own, the two on a clock and a port of their own.
    struct Machine {
        const char* program;
        std::vector<std::string> arguments;
        std::string script;
    };
    // `files` (name, contents) are put beside both programs.
    void StartNetworkGame(int game, const Machine& host, const Machine& joiner,
                          const std::vector<std::pair<std::string, std::string>>& files = {}) {
        const std::string clock = programs_.SharedClock(2);
        const int port = FreeUdpPorts(1).front();
        const std::string addresses[] = {"127.0.0." + std::to_string(2 + 10 * game),
                                         "127.0.0." + std::to_string(3 + 10 * game)};
        const Machine* machines[] = {&host, &joiner};
        for (int i = 0; i < 2; ++i) {
            for (const auto& [name, contents] : files)
                std::ofstream(programs_.NextFolder() + "/" + name, std::ios::binary) << contents;
            programs_.Start(
                GamePrograms::NetworkSettings(addresses[i], addresses[1 - i], port, clock.c_str()),
                machines[i]->script, machines[i]->program, machines[i]->arguments);
        }
    }
    GamePrograms programs_;
};

// The main menu offers the expansion's missions first from 1.18 on: Enter on the first entry opens
// their chooser there, and starts a new campaign in 1.07, whose menu has no such entry. From 1.20 on
// the chooser lists the first faction's missions and then the second's under "Mission Description";
// 1.19 and 1.18 list them by number, both factions' side by side, under "Choose a Mission".
TEST_F(BuildDifferencesRun, TheMenuOffersTheExpansionFrom118AndItsChooserSortsByFactionFrom120) {
    // The chooser, then its second row; Esc back to the menu, whose left margin the click misses. In
    // 1.07 the click chooses the first side, and the campaign's first mission plays.
    const std::string script = AfterLogo(
        "20 capture MENU.PNG\n30 key enter\n100 capture CHOOSER.PNG\n104 key down\n110 capture SECOND.PNG\n"
        "120 key escape\n160 click left 80 100\n900 quit\n");
    const char* programs[] = {"GAME.120", "GAME.119", "GAME.118", "GAME.107"};
    for (const char* program : programs) programs_.Start({}, script, program);
    RunAll();
    ExpectEnded(programs_, 4);

    // 1.20 against 1.19: the caption, and the rows from the second on (the demo set's 20 and 21 of the
    // first faction, then 22, then the second faction's 21 and 22; by number the second faction's 21
    // comes third). The first row, the frame, the buttons and the picture behind are the same.
    constexpr Area kCaption = {42, 19, 277, 38};
    constexpr Area kRows = {52, 39, 267, 160};
    for (const char* capture : {"CHOOSER.PNG", "SECOND.PNG"}) {
        SCOPED_TRACE(capture);
        const Change caption = Compare(File(0, capture), File(1, capture), kCaption);
        const Change rows = Compare(File(0, capture), File(1, capture), kRows);
        const Change whole = Compare(File(0, capture), File(1, capture));
        EXPECT_GT(caption.count, 20);
        EXPECT_GT(rows.count, 20);
        EXPECT_GE(rows.top, 50) << "the first row is the same";
        // The corner's version is the builds' own as well.
        const Change corner = Compare(File(0, capture), File(1, capture), {240, 185, 319, 199});
        EXPECT_EQ(whole.count, caption.count + rows.count + corner.count);
    }
    // The chooser's Down moves the highlight a row on in both: the second row's text differs.
    EXPECT_GT(Compare(File(1, "CHOOSER.PNG"), File(1, "SECOND.PNG"), kRows).count, 20);
    // 1.18 lists as 1.19 does.
    EXPECT_EQ(Compare(File(1, "SECOND.PNG"), File(2, "SECOND.PNG"), {0, 0, 239, 199}).count, 0);

    // 1.07: the menu has five entries where 1.18 has six; Enter started a campaign, whose first mission
    // ran, where the others went back to their menu.
    EXPECT_GT(Compare(File(2, "MENU.PNG"), File(3, "MENU.PNG"), {98, 35, 222, 124}).count, 500);
    EXPECT_EQ(Compare(File(2, "MENU.PNG"), File(3, "MENU.PNG"), {0, 0, 84, 199}).count, 0);
    EXPECT_GT(FrameLines(programs_.Log(3)).size(), 50u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FrameLines(programs_.Log(i)).size(), 0u) << programs[i];
    EXPECT_GT(Compare(File(2, "CHOOSER.PNG"), File(3, "CHOOSER.PNG")).count, 10000);
}

// [Intro] PlayIntro=Yes: 1.22 plays the intro and goes on to the side choice of a new campaign; 1.20
// can only switch the intro off, and shows its title and main menu as with PlayIntro=No. Both write
// PlayIntro=No back.
TEST_F(BuildDifferencesRun, PlayIntroAsksForTheIntroFrom122On) {
    const std::string settings = ReadTextFile(kBuild + "/KORVALD.INI");
    std::string asking = settings;
    const size_t at = asking.find("PlayIntro=No");
    ASSERT_NE(at, std::string::npos);
    asking.replace(at, 12, "PlayIntro=Yes");
    GamePrograms asked(BuildFolderWithSettings(dir_, asking));
    const std::string script = AfterLogo("20 capture A.PNG\n170 capture B.PNG\n200 quit\n");
    asked.Start({}, script, "GAME.122");
    asked.Start({}, script, "GAME.120");
    programs_.Start({}, script, "GAME.120");  // PlayIntro=No
    ASSERT_TRUE(asked.WaitAll(240));
    RunAll();
    ExpectEnded(asked, 2);
    ExpectEnded(programs_, 1);
    const std::string side_choice = asked.Folder(0) + "/B.PNG";
    const std::string asked_menu = asked.Folder(1) + "/B.PNG";
    const std::string menu = File(0, "B.PNG");
    // 1.20 asked for the intro shows what it shows without: its main menu.
    EXPECT_EQ(Compare(asked.Folder(1) + "/A.PNG", File(0, "A.PNG")).count, 0);
    EXPECT_EQ(Compare(asked_menu, menu).count, 0);
    // 1.22 is at the side choice: the menu's box is not there, the caption strip is.
    EXPECT_GT(Compare(side_choice, menu).count, 20000);
    EXPECT_GT(DistinctColours(side_choice), 8);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(ReadTextFile(asked.Folder(i) + "/KORVALD.INI").find("PlayIntro=No"), std::string::npos);
}

// The first mission's guard tower, ordered to fire at the ground beside it, then S with the tower
// selected: 1.20 stops it, 1.22 lets it fire on (as it does without the key).
TEST_F(BuildDifferencesRun, TheStopKeyStopsAFiringTowerUpTo120) {
    // Tab hides the sidebar, so that the tower at the right of the base is in view.
    const std::string order = "400 key tab\n420 click left 263 78\n440 click left 236 104\n";
    const std::string stop = AfterLogo(NewCampaignScript(order + "600 key s\n1100 quit\n"));
    const std::string fire = AfterLogo(NewCampaignScript(order + "1100 quit\n"));
    programs_.Start({}, stop, "GAME.122");
    programs_.Start({}, stop, "GAME.120");
    programs_.Start({}, fire, "GAME.122");
    programs_.Start({}, fire, "GAME.120");
    RunAll();
    ExpectEnded(programs_, 4);
    std::vector<std::vector<std::string>> logs;
    for (int i = 0; i < 4; ++i) logs.push_back(FrameLines(programs_.Log(i)));
    ASSERT_GT(logs[0].size(), 200u);
    // Without the key the builds play alike; with it 1.22 plays as without, and 1.20 differs from the
    // frames after the key on.
    EXPECT_EQ(FirstDifferentLine(logs[2], logs[3]), -1);
    EXPECT_EQ(FirstDifferentLine(logs[0], logs[2]), -1);
    const int stopped = FirstDifferentLine(logs[1], logs[3]);
    EXPECT_GT(stopped, 60) << "the tower fired before the key";
    EXPECT_LT(stopped, static_cast<int>(logs[1].size()));
}

// A finished building taken to the placement cursor with a tank selected: 1.19 unselects the tank
// first, 1.18 keeps it selected. The rest of the screen is the same.
TEST_F(BuildDifferencesRun, PlacementKeepsTheSelectionUpTo118) {
    const std::string script = AfterLogo(NewCampaignScript(
        "310 click left 264 102\n2950 click left 165 25\n2965 capture SELECTED.PNG\n3000 click left 264 102\n"
        "3010 move 218 130\n3025 capture PLACING.PNG\n3040 quit\n"));
    programs_.Start({}, script, "GAME.119");
    programs_.Start({}, script, "GAME.118");
    RunAll();
    ExpectEnded(programs_, 2);
    // The tank is selected in both before the placement.
    EXPECT_EQ(Compare(File(0, "SELECTED.PNG"), File(1, "SELECTED.PNG")).count, 0);
    // Its selection box stays in 1.18 (around the tank at the top of the view), nothing else differs.
    const Change placing = Compare(File(0, "PLACING.PNG"), File(1, "PLACING.PNG"));
    EXPECT_GT(placing.count, 10);
    EXPECT_GE(placing.left, 140);
    EXPECT_LE(placing.right, 195);
    EXPECT_LE(placing.bottom, 50);
}

// The first faction's campaign won in its last mission (a saved game of the first mission made the
// fifteenth): the final movies and the score screen, then 1.20 plays the trailers (their picture twice,
// with the trailer movies) before the program ends; 1.19 ends after the final movies.
TEST_F(BuildDifferencesRun, TheCampaignEndsWithTheTrailersFrom120On) {
    programs_.Start(
        {}, AfterLogo(NewCampaignScript("600 key escape\n680 click left 160 85\n760 key o\n765 key n\n"
                                        "770 key e\n800 click left 130 162\n920 click left 100 139\n"
                                        "1100 quit\n")));
    RunAll();
    ExpectEnded(programs_, 1);
    std::string save = ReadTextFile(File(0, "SAVEGAME.000"));
    // The scenario number comes before the frame and the win movie's name.
    const size_t win = save.find(std::string("KELWIN1\0", 8));
    ASSERT_NE(win, std::string::npos);
    ASSERT_EQ(save[win - 8], 1);
    save[win - 8] = 15;

    // Loaded from the main menu; the mission is won from frame 60 on; the hall of fame takes a name.
    std::string script =
        "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n140 click left 130 162\n"
        "2964 key k\n2974 key a\n2984 key i\n2994 key enter\n4500 quit\n";
    constexpr int kFirst = 1000, kStep = 50, kLast = 4450;
    for (int tick = kFirst; tick <= kLast; tick += kStep)
        script += std::to_string(tick) + " capture C" + std::to_string(tick) + ".PNG\n";
    std::vector<std::string> lines;
    {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        });
    }
    script.clear();
    for (const std::string& line : lines) script += line + "\n";
    for (const char* program : {"GAME.120", "GAME.119"}) {
        std::ofstream(programs_.NextFolder() + "/SAVEGAME.000", std::ios::binary) << save;
        programs_.Start({"KORVALD_MISSION_RESULT=win 60"}, AfterLogo(script), program);
    }
    RunAll();
    ExpectEnded(programs_, 3);
    // The last capture each program made before it ended.
    const auto last = [&](int program) {
        int tick = -1;
        for (int t = kFirst; t <= kLast; t += kStep)
            if (fs::exists(File(program, "C" + std::to_string(t) + ".PNG"))) tick = t;
        return tick;
    };
    const int with = last(1);
    const int without = last(2);
    ASSERT_GT(without, kFirst + 1000) << "the score screen came in both";
    // Two trailer pictures of three seconds each, and their fades, at the least.
    EXPECT_GT(with - without, 2 * 210);
    EXPECT_LT(with, kLast) << "1.20 ended too";
    // Both show the same until 1.20's win: 1.19 comes to its win 30 frames later (its end waits 45
    // frames, 1.20's 15). Both went through the score screen and took the name into the hall of fame.
    const auto name = [](int tick) { return "C" + std::to_string(tick) + ".PNG"; };
    int differ = kFirst;
    while (differ < without && Compare(File(1, name(differ)), File(2, name(differ))).count == 0)
        differ += kStep;
    EXPECT_GT(differ, kFirst + 200) << "the mission played alike";
    const std::string hall = ReadTextFile(File(1, "HALLFAME.DAT"));
    EXPECT_EQ(hall.substr(0, 4), std::string("KAI\0", 4));
    EXPECT_TRUE(hall == ReadTextFile(File(2, "HALLFAME.DAT")));
    // What 1.20 showed after: the trailer picture among it.
    int pictures = 0;
    for (int t = without + kStep; t <= with; t += kStep)
        if (DistinctColours(File(1, name(t))) > 8) ++pictures;
    EXPECT_GT(pictures, 2);
}

// An SS archive beside the program, holding a title picture of its own (the demo set's trailer
// picture): 1.18 registers it before the game's own archives and shows that picture behind its main
// menu; 1.07 knows no SS archives and shows its title as without the archive.
TEST_F(BuildDifferencesRun, AnSsArchiveBesideTheProgramCountsFrom118) {
    const std::string general = ReadTextFile(kBuild + "/DATA/GENERAL.MIX");
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(ExtractMixMember(std::vector<uint8_t>(general.begin(), general.end()), "ATTRACT2.CPS",
                                 picture, error))
        << error;
    std::vector<uint8_t> archive;
    ASSERT_TRUE(PackMixArchive({{"TITLE.CPS", picture}}, archive, error)) << error;
    const std::string script = AfterLogo("20 capture MENU.PNG\n40 quit\n");
    for (const char* program : {"GAME.118", "GAME.107"}) {
        std::ofstream(programs_.NextFolder() + "/SS01.MIX", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()),
                   static_cast<std::streamsize>(archive.size()));
        programs_.Start({}, script, program);
        programs_.Start({}, script, program);
    }
    RunAll();
    ExpectEnded(programs_, 4);
    // Left of the menu's box the title picture shows.
    constexpr Area kBesideTheMenu = {0, 0, 84, 199};
    EXPECT_GT(Compare(File(0, "MENU.PNG"), File(1, "MENU.PNG"), kBesideTheMenu).count, 5000);
    EXPECT_EQ(Compare(File(2, "MENU.PNG"), File(3, "MENU.PNG")).count, 0);
    // Without the archive the two builds' titles are the same picture.
    EXPECT_EQ(Compare(File(1, "MENU.PNG"), File(3, "MENU.PNG"), kBesideTheMenu).count, 0);
}

// The player's side has a hospital (the first mission with one added beside the base, as a loose
// scenario file in the program's folder, read before the archives): in sell mode a click on it sells
// it in 1.19, for money and the soldiers who leave it; 1.20 refuses. Until the click both play alike.
TEST_F(BuildDifferencesRun, TheHospitalCanBeSoldUpTo119) {
    std::string scenario = DemoScenario("SCG01EA.INI");
    const size_t structures = scenario.find("[STRUCTURES]\r\n");
    ASSERT_NE(structures, std::string::npos);
    // Cell 2449 is column 17 of row 38, above the barracks.
    scenario.insert(structures + 14, "99=GoodGuy,HOSP,256,2449,0,None\r\n");
    const std::string script = AfterLogo(
        NewCampaignScript("385 click left 285 82\n405 move 192 80\n425 click left 192 80\n1600 quit\n"));
    for (const char* program : {"GAME.120", "GAME.119"})
        StartWithFile("SCG01EA.INI", scenario, script, program);
    RunAll();
    ExpectEnded(programs_, 2);
    const Side kept = SideSummary(programs_.Log(0));
    const Side sold = SideSummary(programs_.Log(1));
    ASSERT_GE(kept.credits, 0) << "no summary line";
    EXPECT_EQ(sold.buildings, kept.buildings - 1);
    EXPECT_GT(sold.credits, kept.credits);
    EXPECT_GT(sold.infantry, kept.infantry);
    const int changed = FirstDifferentLine(FrameLines(programs_.Log(0)), FrameLines(programs_.Log(1)));
    EXPECT_GT(changed, 50) << "the mission played alike until the sale";
}

// The second faction's first mission, saved by 1.18 and its build level raised to 8, where the gun
// turret may be built: loaded by 1.18 and 1.07, whose sidebars offer the turret at once, a power plant
// is built and placed, then the turret's entry clicked. Its help shows "$600" in 1.18 and "$250" in
// 1.07, and the money spent on it differs by the same 350; the sidebar and the rest of the screen are
// alike.
TEST_F(BuildDifferencesRun, TheGunTurretCosts250In107) {
    // The second side chosen, then the game saved from the options menu.
    const std::string save_script = SecondFactionScript(
        "300 key escape\n380 click left 160 85\n460 key o\n465 key n\n470 key e\n500 click left 130 162\n"
        "620 click left 100 139\n700 quit\n");
    programs_.Start({}, save_script, "GAME.118");
    RunAll();
    ExpectEnded(programs_, 1);
    std::string save = ReadTextFile(File(0, "SAVEGAME.000"));
    // The build level comes just before the briefing movie's name.
    const size_t brief = save.find(std::string("BRF-B01EA\0", 10));
    ASSERT_NE(brief, std::string::npos);
    ASSERT_EQ(save.substr(brief - 4, 4), std::string("\1\0\0\0", 4));
    save[brief - 4] = 8;

    // Loaded from the main menu; the power plant built and placed above the base; the turret is the
    // third entry of the buildings.
    const std::string script = AfterLogo(
        "30 key up\n32 key up\n34 key up\n36 key up\n40 key enter\n140 click left 130 162\n"
        "300 capture LOADED.PNG\n340 click left 264 102\n3100 click left 264 102\n3110 move 180 30\n"
        "3120 click left 180 30\n3395 capture OFFERED.PNG\n3400 click left 264 150\n3405 capture PRICE.PNG\n"
        "9000 quit\n");
    for (const char* program : {"GAME.118", "GAME.107"}) StartWithFile("SAVEGAME.000", save, script, program);
    RunAll();
    ExpectEnded(programs_, 3);
    // Right after the load the buildings' strip shows the turret's entry third, where the saved game
    // had none.
    constexpr Area kThirdBuilding = {250, 139, 281, 162};
    for (int i = 1; i <= 2; ++i) EXPECT_GT(DistinctColours(File(i, "LOADED.PNG"), kThirdBuilding), 8) << i;
    // The sidebar offers the same entries in both, the turret's among them.
    EXPECT_EQ(Compare(File(1, "OFFERED.PNG"), File(2, "OFFERED.PNG")).count, 0);
    // The click brought the turret's name and price beside its entry.
    EXPECT_GT(Compare(File(1, "OFFERED.PNG"), File(1, "PRICE.PNG"), {195, 130, 245, 160}).count, 50);
    // The price under the turret's name is all that differs.
    const Change price = Compare(File(1, "PRICE.PNG"), File(2, "PRICE.PNG"));
    EXPECT_GT(price.count, 5);
    EXPECT_GE(price.left, 205);
    EXPECT_LE(price.right, 239);
    EXPECT_GE(price.top, 144) << price.left << "," << price.top << " " << price.right << "," << price.bottom;
    EXPECT_LE(price.bottom, 156);
    // The money: both spent 300 on the power plant, then the turret's price.
    const Side expensive = SideSummary(programs_.Log(1));
    const Side cheap = SideSummary(programs_.Log(2));
    ASSERT_GE(expensive.credits, 0) << "no summary line";
    EXPECT_EQ(expensive.spent, 300 + 600);
    EXPECT_EQ(cheap.spent, 300 + 250);
    EXPECT_EQ(cheap.credits - expensive.credits, 350);
    EXPECT_EQ(cheap.buildings, expensive.buildings);
}

// The second faction's first mission with a silo added above its base: after the harvester has
// brought its first load, the silo sold. 1.18 refunds half its price; 1.07 refunds the silo's share
// of the stored mineral as well. Before the sale both show the same.
TEST_F(BuildDifferencesRun, ASoldSiloRefundsItsShareOfTheMineralIn107) {
    const std::string scenario = SecondFactionMission("11=BadGuy,SILO,256,686,0,None\r\n");
    ASSERT_FALSE(scenario.empty());
    const std::string script = SecondFactionScript(
        "300 capture BEFORE.PNG\n6000 click left 285 82\n6020 move 180 54\n6040 click left 180 54\n"
        "6600 quit\n");
    for (const char* program : {"GAME.118", "GAME.107"})
        StartWithFile("SCB01EA.INI", scenario, script, program);
    RunAll();
    ExpectEnded(programs_, 2);
    EXPECT_EQ(Compare(File(0, "BEFORE.PNG"), File(1, "BEFORE.PNG")).count, 0);
    const Side newer = SideSummary(programs_.Log(0));
    const Side older = SideSummary(programs_.Log(1));
    ASSERT_GE(newer.credits, 0) << "no summary line";
    // The mission's 2000, the first load, and half the silo's 150.
    EXPECT_EQ(newer.credits, 2000 + 700 + 75);
    EXPECT_EQ(newer.buildings, 6) << "the silo was sold";
    EXPECT_EQ(older.buildings, newer.buildings);
    // The share of the stored mineral: more than nothing, less than all of it.
    EXPECT_GT(older.credits - newer.credits, 100);
    EXPECT_LT(older.credits - newer.credits, 700);
}

// The lines of a network game's set-up: the host, named "one", opens a new game and starts it at
// `start` (never when 0); the joiner, named "two", clicks Join at tick 600, by which it sees the game.
// Both leave at `quit`; `extra` lines are added.
std::string NetworkScript(bool host, int start, int quit, const std::string& extra = "") {
    std::vector<std::pair<int, std::string>> lines = {{201, "click left 160 65"}};
    for (int k = 0; k < 6; ++k) lines.emplace_back(300 + k, "key backspace");
    const char* name = host ? "one" : "two";
    for (int k = 0; k < 3; ++k) lines.emplace_back(310 + k, std::string("key ") + name[k]);
    if (host) {
        lines.emplace_back(400, "click left 255 139");
        if (start != 0) lines.emplace_back(start, "click left 107 125");
    } else {
        lines.emplace_back(600, "click left 63 139");
    }
    std::istringstream in(extra);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        lines.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
    }
    lines.emplace_back(quit, "quit");
    return MultiplayerMenuScript() + OrderedScript(lines);
}

// The join dialog's message box (sized to its text), and the line of its text.
constexpr Area kJoinBox = {43, 66, 277, 131};
constexpr Area kJoinBoxText = {62, 90, 258, 100};

// The join dialog of a network game: a joiner that speaks another protocol version than the game is
// refused. 1.07 announces version 1, the later builds 2: against 1.22's game 1.07 is told the game is
// played with a newer version (text 275), 1.22 against 1.07's with an older one (276). Until the click
// both dialogs show the same; then the two boxes differ in their text (and the width it takes) alone,
// and Enter closes them alike. Neither game starts.
TEST_F(BuildDifferencesRun, TheJoinDialogRefusesAGameOfAnotherProtocolVersion) {
    const std::string host = NetworkScript(true, 0, 1000);
    const std::string joiner = NetworkScript(
        false, 0, 1000,
        "590 capture LISTED.PNG\n660 capture REFUSED.PNG\n700 key enter\n760 capture CLOSED.PNG");
    StartNetworkGame(0, {"GAME.122", {}, host}, {"GAME.107", {}, joiner});
    StartNetworkGame(1, {"GAME.107", {}, host}, {"GAME.122", {}, joiner});
    RunAll();
    ExpectEnded(programs_, 4);
    // The game listed alike.
    EXPECT_EQ(Compare(File(1, "LISTED.PNG"), File(3, "LISTED.PNG")).count, 0);
    // Each joiner shows a box where there was none.
    for (int i : {1, 3}) {
        EXPECT_GT(Compare(File(i, "LISTED.PNG"), File(i, "REFUSED.PNG"), kJoinBoxText).count, 200) << i;
        EXPECT_EQ(FrameLines(programs_.Log(i)).size(), 0u) << i;
    }
    // "newer" against "older": only the box differs, most in its text.
    const Change refused = Compare(File(1, "REFUSED.PNG"), File(3, "REFUSED.PNG"));
    EXPECT_EQ(Compare(File(1, "REFUSED.PNG"), File(3, "REFUSED.PNG"), kJoinBox).count, refused.count);
    EXPECT_GT(Compare(File(1, "REFUSED.PNG"), File(3, "REFUSED.PNG"), kJoinBoxText).count, 200);
    // Closed, the two dialogs are the same again, and the box is gone.
    EXPECT_EQ(Compare(File(1, "CLOSED.PNG"), File(3, "CLOSED.PNG")).count, 0);
    EXPECT_EQ(Compare(File(1, "LISTED.PNG"), File(1, "CLOSED.PNG"), kJoinBoxText).count, 0);
}

// Under -o a later build announces version 1, as 1.07 does: 1.07 joins the game of 1.22 under the
// switch and the two play it in step, while 1.22 under the switch is refused by a game of its own
// build just as 1.07 is (the same box, "That game is played with a newer version.").
TEST_F(BuildDifferencesRun, UnderTheCompatibilitySwitchALaterBuildPlaysWith107) {
    const std::string refused = NetworkScript(false, 0, 1000, "660 capture REFUSED.PNG");
    StartNetworkGame(0, {"GAME.122", {"-O"}, NetworkScript(true, 1000, 2400)},
                     {"GAME.107", {}, NetworkScript(false, 0, 2400, "660 capture JOINED.PNG")});
    StartNetworkGame(1, {"GAME.122", {}, NetworkScript(true, 0, 1000)}, {"GAME.122", {"-o"}, refused});
    RunAll();
    StartNetworkGame(2, {"GAME.122", {}, NetworkScript(true, 0, 1000)}, {"GAME.107", {}, refused});
    RunAll();
    ExpectEnded(programs_, 6);
    // The joined game: both machines play the same frames to the end, give or take the last.
    const std::vector<std::string> host = FrameLines(programs_.Log(0));
    const std::vector<std::string> guest = FrameLines(programs_.Log(1));
    EXPECT_GT(guest.size(), 250u);
    EXPECT_TRUE(SameFramesToTheEnd(host, guest, 3));
    // Joined, the dialog shows the game's options where the others show the box.
    EXPECT_GT(Compare(File(1, "JOINED.PNG"), File(5, "REFUSED.PNG"), kJoinBoxText).count, 200);
    // The switched 1.22 and 1.07 refused alike, and neither played.
    EXPECT_GT(DistinctColours(File(3, "REFUSED.PNG")), 4);
    EXPECT_EQ(Compare(File(3, "REFUSED.PNG"), File(5, "REFUSED.PNG")).count, 0);
    for (int i : {3, 5}) EXPECT_EQ(FrameLines(programs_.Log(i)).size(), 0u) << i;
}

// A network game of two players of one build on the first map at the default tech level, 3, each
// side given an airstrip by a copy of the map beside the programs: the airstrip's units on the
// sidebar are those of tech level 3 and below, where 1.07 counts the buggy (at 4 in the later
// builds). Two programs of 1.18 and two of 1.07 play it side by side.
TEST_F(BuildDifferencesRun, TheBuggyIsOfferedAtTechLevelThreeIn107) {
    std::string map = DemoScenario("SCM01EA.INI");
    ASSERT_FALSE(map.empty());
    map += "\r\n[STRUCTURES]\r\n";
    const int cells[] = {1300, 1310, 1320, 2580, 2590, 2600};
    for (int k = 0; k < 6; ++k)
        map += std::to_string(k) + "=Multi" + std::to_string(k + 1) + ",AFLD,256," +
               std::to_string(cells[k]) + ",0,None\r\n";
    // Both players take the second faction, ZUR, the buggy's.
    const std::string extra = "320 click left 181 35\n1800 capture B.PNG\n";
    for (int game = 0; game < 2; ++game) {
        const char* program = game == 0 ? "GAME.118" : "GAME.107";
        StartNetworkGame(game, {program, {}, NetworkScript(true, 1000, 2000, extra)},
                         {program, {}, NetworkScript(false, 0, 2000, extra)}, {{"SCM01EA.INI", map}});
    }
    RunAll();
    ExpectEnded(programs_, 4);
    // The four machines play the same frames (the two games alike), give or take the last.
    std::vector<std::vector<std::string>> logs;
    for (int i = 0; i < 4; ++i) logs.push_back(FrameLines(programs_.Log(i)));
    EXPECT_GT(logs[0].size(), 200u);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(SameFramesToTheEnd(logs[0], logs[i], 3)) << i;
    // The right strip of the sidebar: its entries one under the other. 1.18 offers the light tank and
    // the bike; 1.07 the light tank, the buggy and the bike. Nothing else on the screen differs.
    constexpr int kEntry = 24;
    const auto entry = [&](int row) { return Area{284, 90 + row * kEntry, 319, 112 + row * kEntry}; };
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const std::string newer = File(i, "B.PNG");
        const std::string older = File(i + 2, "B.PNG");
        EXPECT_EQ(Compare(newer, older, {0, 0, 319, 113}).count, 0);
        EXPECT_EQ(Compare(newer, older).count, Compare(newer, older, {284, 114, 319, 161}).count);
        // The buggy's entry is new, the bike's comes one entry lower.
        EXPECT_GT(Compare(newer, older, entry(1)).count, 100);
        EXPECT_GT(Compare(newer, older, entry(2)).count, 100);
        EXPECT_EQ(CompareShifted(newer, entry(1), older, kEntry), 0);
    }
}

}  // namespace
