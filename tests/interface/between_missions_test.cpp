/*
 * Tests the screens between two missions in two ways. The territory choice, statistics and
 * bar-length functions are called directly and their results compared with expected numbers, with
 * the click maps decoded from generated demo files. The score screens are drawn on the virtual
 * clock, then checked both for the ticks they took and against stored golden pictures. Keys reach
 * those screens through a pump hook, which copies the visible page just before it queues the key.
 * Many of these functions work on globals (pages, key queue, score tables, theater colours), so
 * the tests set what they need first and some put it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/picture.h"
#include "core/random.h"
#include "core/timer.h"
#include "interface/casualty_scenes.h"
#include "interface/cursor_layer.h"
#include "interface/mission_score.h"
#include "interface/multiplayer_score.h"
#include "interface/screen_animation.h"
#include "interface/territory_select.h"
#include "interface/theater_colours.h"
#include "platform/input_script.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"
#include "tests/interface/score_screen_fixture.h"
#include "tools/lib/demo_buildings.h"
#include "tools/lib/demo_cursors.h"
#include "tools/lib/demo_effects.h"
#include "tools/lib/demo_infantry.h"
#include "tools/lib/demo_scores.h"
#include "tools/lib/demo_theater.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

// A file of the demo set's between-mission screens, made by its builder.
std::vector<uint8_t> ScreenFile(const DemoContext& context, const std::string& name) {
    for (const DemoMember& member : ScoreScreenMembers()) {
        if (member.name != name) continue;
        DemoBytes bytes;
        std::string error;
        // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, so it cannot
        // stand in a function that returns the bytes.
        EXPECT_TRUE(member.make(context, name, bytes, error)) << error;
        return bytes;
    }
    ADD_FAILURE() << name;
    // An unknown name fails the test but does not stop it; the caller goes on with an empty file.
    return {};
}

// Decodes a click map to one palette index per pixel, row after row, so the pixel at (x, y) is at
// y * 320 + x. The unpacked size must be the full 320 * 200 = 64000 bytes, or the lookups would
// read pixels the file never filled.
std::vector<uint8_t> ClickMap(const DemoContext& context, const std::string& name) {
    const std::vector<uint8_t> file = ScreenFile(context, name);
    std::vector<uint8_t> picture(320 * 200);
    EXPECT_EQ(CpsLoadFromMemory(file.data(), file.size(), picture.data(), picture.size(), nullptr), 64000u);
    return picture;
}

class TerritoryTableTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a
        // half-loaded context.
        ASSERT_TRUE(LoadDemoContext(KORVALD_DEMO_DATA, context_, error)) << error;
    }
    DemoContext context_;
};

// Goes from the tables to the picture and back: a choice's click value gives a site, the map's
// pixel at that site is looked up, and that pixel must lead back to the same choice.
TEST_F(TerritoryTableTest, EveryCountryOfEveryRowIsClickedOnItsRegionOfTheClickMap) {
    struct Map {
        int32_t side;
        bool final;
        const char* name;
    };
    for (const Map& map : {Map{0, false, "CLICK_E.CPS"}, Map{0, true, "CLICK_EB.CPS"},
                           Map{1, false, "CLICK_A.CPS"}, Map{1, true, "CLICK_SA.CPS"}}) {
        const std::vector<uint8_t> pixels = ClickMap(context_, map.name);
        for (int32_t scenario = 1; scenario <= 14; ++scenario) {
            const TerritoryChoiceRow* row = TerritoryRowFor(scenario, map.side);
            // The final scenario of a side has a click map of its own, so each row is checked
            // against just one of the side's two maps. Sides differ in length: the loop runs to 14
            // for both, and side 1 has no row 13.
            if (row == nullptr || (scenario == TerritoryFinalScenario(map.side)) != map.final) continue;
            for (const TerritoryDirection& direction : row->direction) {
                for (int32_t i = 0; i < direction.choices; ++i) {
                    const int32_t value = direction.choice[i].click_value;
                    // A choice of value 0 is not looked up on the map, but it keeps its index,
                    // which the miss counts of later choices include.
                    if (value == 0) continue;
                    const TerritoryPoint site = TerritorySiteOf(TerritoryMapOf(map.side, map.final), value);
                    const uint8_t pixel = pixels[site.y * 320 + site.x];
                    int32_t misses = -1;
                    EXPECT_EQ(TerritoryChoiceAt(direction, pixel, &misses), i) << map.name << " " << scenario;
                    // Choices are tried in order, so the hit on choice i comes after i refusals: a
                    // click on the third choice reports 2. Starting from -1 shows that the count
                    // was really written.
                    EXPECT_EQ(misses, i);
                }
                // Outside every country each choice is tried and refused.
                int32_t misses = -1;
                EXPECT_EQ(TerritoryChoiceAt(direction, pixels[0], &misses), -1);
                EXPECT_EQ(misses, direction.choices);
            }
        }
    }
    // A choice of value 160 also takes the palette indexes 128 and 129.
    const TerritoryDirection& eighth = TerritoryRowFor(8, 1)->direction[0];
    // The unary plus prints the index as a number; a uint8_t would be streamed as a character.
    for (const uint8_t pixel : {128, 129, 160})
        EXPECT_EQ(TerritoryChoiceAt(eighth, pixel, nullptr), 0) << +pixel;
    EXPECT_EQ(TerritoryChoiceAt(eighth, 130, nullptr), -1);
}

// Builds the next file name from the scenario number plus one, the side, and the direction and
// variant of the choice. Scenario 3, side 0, third choice: number 4, direction E, variant A, hence
// "SCG04EA".
TEST_F(TerritoryTableTest, TheChoiceNamesTheNextScenario) {
    struct Case {
        int32_t scenario, side, direction, choice;
        const char* next;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "SCG02EA"},
        {3, 0, 0, 0, "SCG04WA"},
        {3, 0, 0, 1, "SCG04WB"},
        {3, 0, 0, 2, "SCG04EA"},
        {4, 0, 1, 1, "SCG05WB"},
        {7, 0, 0, 1, "SCG08EB"},
        {1, 1, 0, 1, "SCB02EB"},
        {5, 1, 0, 2, "SCB06EC"},
        // The last choice of each faction.
        {14, 0, 0, 2, "SCG15EC"},
        {12, 1, 0, 1, "SCB13EB"},
    };
    for (const Case& c : cases) {
        const TerritoryChoice& choice =
            TerritoryRowFor(c.scenario, c.side)->direction[c.direction].choice[c.choice];
        char name[kScenarioNameSize];
        ScenarioFileName(name, static_cast<uint32_t>(c.scenario + 1), c.side, choice.next_direction,
                         choice.next_variant);
        EXPECT_STREQ(name, c.next) << c.scenario << " " << c.side;
    }
    // After each faction's last scenario there is no row.
    EXPECT_EQ(TerritoryRowFor(15, 0), nullptr);
    EXPECT_EQ(TerritoryRowFor(13, 1), nullptr);
    EXPECT_EQ(TerritoryRowFor(0, 0), nullptr);
    // Each country shape (of the choices before the last) is centred on the site of a choice it lights.
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t map = TerritoryMapOf(side, false);
        // The final scenario is left out because `map` is the side's ordinary map, and the final
        // one is drawn on another.
        for (int32_t scenario = 1; scenario < TerritoryFinalScenario(side); ++scenario) {
            for (const TerritoryDirection& direction : TerritoryRowFor(scenario, side)->direction) {
                for (int32_t i = 0; i < direction.choices; ++i) {
                    const int32_t frame = direction.choice[i].country_frame;
                    if (direction.choice[i].click_value == 0) continue;
                    // Frame numbers start again at 0 for each side, while the coordinate tables
                    // hold both sides one after the other.
                    const int32_t index = frame + kCountryFramesPerSide * side;
                    // Several choices may light the same shape from different click values, so all
                    // of the side's rows before the final one are searched and a single matching
                    // site is enough.
                    bool on_a_site = false;
                    for (int32_t other = 1; other < TerritoryFinalScenario(side); ++other) {
                        for (const TerritoryDirection& d : TerritoryRowFor(other, side)->direction) {
                            for (int32_t k = 0; k < d.choices; ++k) {
                                const TerritoryPoint site = TerritorySiteOf(map, d.choice[k].click_value);
                                on_a_site |= d.choice[k].country_frame == frame &&
                                             site.x == kCountryX[index] && site.y == kCountryY[index];
                            }
                        }
                    }
                    EXPECT_TRUE(on_a_site) << side << " " << scenario << " " << i;
                }
            }
        }
    }
}

TEST(TerritoryStatistics, LevelTextsAndTheSecondFactionsRows) {
    struct Level {
        int32_t percent, text;
    };
    // Both sides of each threshold are tested: 29 and 30, then 69 and 70.
    for (const Level& l :
         {Level{0, 577}, Level{29, 577}, Level{30, 578}, Level{69, 578}, Level{70, 579}, Level{100, 579}}) {
        EXPECT_EQ(StatLevelText(l.percent), l.text) << l.percent;
    }
    struct Row {
        int32_t country, row;
    };
    // Row 16 is the shared row for countries without one of their own. The tested countries up to
    // 14 therefore sit one row further on, and 15 and 20 two rows further, stepping over it.
    for (const Row& r :
         {Row{0, 1}, Row{14, 15}, Row{15, 17}, Row{20, 22}, Row{30, 16}, Row{32, 16}, Row{99, 16}}) {
        EXPECT_EQ(SecondFactionStatRow(r.country), r.row) << r.country;
        EXPECT_LT(SecondFactionStatRow(r.country), kSecondStatRows);
    }
}

TEST(CasualtyBars, FivePixelsAPieceBelowTwentyThenTheLargerFillsTheBar) {
    struct Case {
        int32_t a, b, la, lb;
    };
    // From 20 on, the larger count takes 119 pixels and the other its proportion, rounded down: 40
    // against 100 gives 40 * 119 / 100 = 47. Below that, 19 gives 19 * 5 = 95.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 5, 0}, Case{3, 19, 15, 95}, Case{20, 10, 119, 59},
                          Case{40, 100, 47, 119}, Case{7, 7, 35, 35}}) {
        const CasualtyBarLengths length = CasualtyBarLength(c.a, c.b);
        EXPECT_EQ(length.a, c.la) << c.a << " " << c.b;
        EXPECT_EQ(length.b, c.lb) << c.a << " " << c.b;
    }
}

// The screens on the virtual clock with the demo set's fonts and texts.
class ScoreScreensTest : public ScoreScreenTest {
  protected:
    void SetUp() override {
        ScoreScreenTest::SetUp();
        // Both pages start in one colour, so a capture does not depend on what an earlier test
        // drew.
        ViewClear(HiddenPage, 12);
        ViewClear(VisiblePage, 12);
    }
    // A key arrives once `ticks` have passed on the clock. Meanwhile the player is there: input can
    // still come (a script line far in the future says so).
    static void KeyAfter(uint32_t ticks) {
        key_at_ = SystemClockTicks() + ticks;
        // The key is delivered from the event pump, so a screen gets it while it is waiting. Each
        // call needs a StopKeys after it, or the hook and the script would stay active in later
        // tests.
        platform::AddPumpHook(FeedKey);
        std::vector<platform::ScriptEvent> later;
        std::string error;
        ASSERT_TRUE(platform::ParseInputScript("1000000 key escape\n", later, error)) << error;
        platform::PlayInputScript(later, [] { return static_cast<uint32_t>(TickClock.Time()); });
    }
    static void StopKeys() {
        platform::RemovePumpHook(FeedKey);
        platform::StopInputScript();
    }

    // The screen as it stood when the key came.
    platform::IndexedImage ShotAtKey(int32_t y, int32_t height) const {
        // Valid once FeedKey has taken its picture, and for y + height up to 200. For (30, 170) it
        // copies bytes 9600 to 64000.
        std::vector<uint8_t> pixels(shot_.begin() + y * 320, shot_.begin() + (y + height) * 320);
        return MakeIndexedImage(320, height, std::move(pixels), context_.palette.data());
    }

  private:
    static void FeedKey() {
        // A key that is still waiting holds the next one back, so the two never queue up together.
        if (SystemClockTicks() < key_at_ || KeyPeek() != 0) return;
        shot_.assign(320 * 200, 0);
        // The page is copied before the key is queued, since the screen may change as soon as it
        // sees the key.
        ViewToBuffer(VisiblePage, 0, 0, 320, 200, shot_.data(), static_cast<uint32_t>(shot_.size()));
        KeyQueuePut(0x2B);
        // Puts the next key out of the clock's reach, so one KeyAfter gives one key.
        key_at_ = UINT32_MAX;
    }
    // Static because the pump hook is a plain function with no test object to reach.
    static inline uint32_t key_at_ = 0;
    static inline std::vector<uint8_t> shot_;
};

TEST_F(ScoreScreensTest, CasualtyBarsGrowToTheirCounts) {
    const std::vector<uint8_t> yellow = ScreenFile(context_, "BAR3YLW.SHP");
    const std::vector<uint8_t> red = ScreenFile(context_, "BAR3RED.SHP");
    ViewBlit(VisiblePage, HiddenPage, 0, 0, 0, 0, 320, 200, 0);
    SetFontColorMap(kScoreColoursA, 0, 15);
    const uint32_t start = SystemClockTicks();
    DrawCasualtyBars(yellow.data(), red.data(), 3, 25, 88);
    // 15 and 119 steps of 2 ticks, and 40 after each bar.
    EXPECT_GE(SystemClockTicks() - start, 2u * (15 + 119) + 80u - 4);
    // The full run is 2 * 134 + 80 = 348 ticks; up to 4 fewer are accepted, none more.
    EXPECT_LE(SystemClockTicks() - start, 2u * (15 + 119) + 80u);
    ExpectGolden(Capture(160, 84, 160, 30), "casualty_bars_3_25");
    // With a key waiting the bars are drawn whole without a pause.
    KeyQueuePut(0x2B);
    const uint32_t hurried = SystemClockTicks();
    DrawCasualtyBars(yellow.data(), red.data(), 0, 12, 136);
    EXPECT_EQ(SystemClockTicks() - hurried, 0u);
    ExpectGolden(Capture(160, 132, 160, 30), "casualty_bars_0_12");
}

TEST_F(ScoreScreensTest, MultiplayerTableForTwoAndSixPlayersOverSeveralRounds) {
    struct Case {
        int32_t players;
        int32_t round;
        const char* golden;
    };
    for (const Case& c :
         {Case{2, 0, "multiplayer_score_2_round1"}, Case{6, 3, "multiplayer_score_6_round5"}}) {
        ResetMultiplayerScores();
        for (int32_t p = 0; p < c.players; ++p) {
            MultiplayerScoreRow& row = MultiplayerScores[p];
            std::snprintf(row.name, sizeof row.name, "PLAYER%d", p + 1);
            row.wins = p;
            row.colour = p;
            for (int32_t j = 0; j <= c.round; ++j) row.results[j] = (p + 1) * 10 + j;
            // In the four-round case the gap is at index 2, not 0, so it is still there after the
            // oldest result is dropped.
            if (p == 1) row.results[c.round == 0 ? 0 : 2] = -1;  // no result: an empty column
        }
        MultiplayerScoreRound = c.round;
        // The battlefield's last cursor (an attack's) gives way to the normal one.
        const std::vector<uint8_t> cursors = MakeCursorFile();
        MapDisplay().UseCursorFile(cursors.data(), cursors.size());
        MapDisplay().SetCursorShape(5, false);
        ASSERT_EQ(MapDisplay().CursorShape(), 5);
        // The picture is taken when this key comes, so the delay must be long enough for the table
        // to be completely drawn.
        KeyAfter(1200);
        ShowMultiplayerScore();
        StopKeys();
        EXPECT_EQ(MapDisplay().CursorShape(), 0);
        // Detached before `cursors` is destroyed at the end of this pass.
        MapDisplay().UseCursorFile(nullptr, 0);
        ExpectGolden(ShotAtKey(30, 170), c.golden);
        if (c.round == 3) {
            // The oldest of four results was dropped before showing.
            EXPECT_EQ(MultiplayerScores[0].results[0], 11);
            EXPECT_EQ(MultiplayerScores[0].results[2], 13);
        }
    }
    // The scores and the round are globals; they are cleared so that later tests start from none.
    MultiplayerScoreRound = 0;
    ResetMultiplayerScores();
}

TEST_F(ScoreScreensTest, TheKeyWaitEndsWhenNoKeyCanCome) {
    // Headless with no input script left nobody can press a key: the wait ends after the passes that
    // ignore keys, as a key would end it.
    KeyQueueClear();
    const uint32_t start = SystemClockTicks();
    WaitScoreKey();
    const uint32_t took = SystemClockTicks() - start;
    EXPECT_GE(took, 20u);
    EXPECT_LE(took, 22u);
    // While a key can still come, the wait goes on until it comes.
    KeyAfter(300);
    // Read straight after KeyAfter: ticks passing in between would shorten the measured wait below
    // 300.
    const uint32_t waited = SystemClockTicks();
    WaitScoreKey();
    StopKeys();
    EXPECT_GE(SystemClockTicks() - waited, 300u);
}

TEST_F(ScoreScreensTest, TheScoreCountsUpOnTheClockAndAKeyJumpsNearItsEnd) {
    // The count-up and the playing time as the screen prints them, without the background animation.
    struct Case {
        bool key;
        uint32_t ticks;
    };
    // Left alone the screen takes 161 + 60 = 221 ticks, and with a key after one tick 63. Both
    // runs are compared with the same golden, because the key may shorten the counting but not
    // change the final numbers.
    for (const Case& c : {Case{false, 161 + 60}, Case{true, 3 + 60}}) {
        ViewClear(VisiblePage, 12);
        // The record is a global, so it is emptied on each pass before the playing time is
        // written.
        ScoreRecord = {};
        WriteScoreField(ScoreField::kElapsedTime, 3600 * 2);
        if (c.key) KeyAfter(1);
        const uint32_t start = SystemClockTicks();
        MissionScores scores{80, 60, 150, 3};
        ShowScoreCountUp(scores);
        StopKeys();
        const uint32_t took = SystemClockTicks() - start;
        EXPECT_GE(took, c.ticks) << c.key;
        EXPECT_LE(took, c.ticks + 2) << c.key;
        ExpectGolden(Capture(176, 0, 144, 64), "score_count_up");
    }
}

TEST_F(ScoreScreensTest, TheSecondFactionsScenesFellTheirFiguresAndTheFactory) {
    // The scenes' shapes are built here and packed into an archive, which is then opened and
    // cached, in that order, before a scene is played.
    PackArchive("SCENES.MIX", {{"E1.SHP", KeyframeFile(InfantryShapeFrames("E1"))},
                               {"C1.SHP", KeyframeFile(InfantryShapeFrames("C1"))},
                               {"ZAXE.SHP", KeyframeFile(InfantryShapeFrames("ZAXE"))},
                               {"FACT.SHP", KeyframeFile(BuildingFrames("FACT"))},
                               {"FBALL1.SHP", KeyframeFile(EffectFrames("FBALL1"))}});
    MixFile scenes("SCENES.MIX");
    ASSERT_TRUE(CacheMixFile("SCENES.MIX"));
    // The temperate theater's colours are loaded, as after a mission: the figures' shadows darken the
    // background through its shadow table.
    const TheaterColours kept = CurrentTheaterColours;
    // All tables are emptied and slot 7 alone is filled; the lookup of "UNITS" below confirms that
    // this is the slot it reads.
    CurrentTheaterColours.tables.assign(kTheaterTableCount, {});
    for (const DemoMember& member : TheaterMembers(Theater::Temperate)) {
        if (member.name != "TUNITS.MRF") continue;
        std::string error;
        ASSERT_TRUE(member.make(context_, member.name, CurrentTheaterColours.tables[7], error)) << error;
    }
    ASSERT_NE(CurrentTheaterTable("UNITS"), nullptr);
    // A panel of the screen's background behind the scenes.
    for (int y = 80; y < 180; ++y)
        for (int x = 240; x < 320; ++x)
            ViewWritePixel(VisiblePage, x, y, static_cast<uint8_t>(72 + (x + y) % 4));
    // The hidden page keeps the untouched panel, which is copied back before the second run.
    ViewBlit(VisiblePage, HiddenPage, 0, 0, 0, 0, 320, 200, 0);
    SetFontColorMap(kScoreColoursA, 0, 15);
    SeedRandomNumbers(7);
    // Twelve of the first faction fell: its row's first two figures are gone when the scene ends.
    ShowInfantryCasualties(12, 3, 0);
    ExpectGolden(Capture(240, 84, 80, 40), "infantry_casualties_12_3_0");
    // A key waiting hurries the counting but the numbers still reach their counts.
    ViewBlit(HiddenPage, VisiblePage, 0, 0, 0, 0, 320, 200, 0);
    KeyQueuePut(0x2B);
    // The same seed repeats the same random numbers, without which the hurried run could not be
    // held to the first run's golden.
    SeedRandomNumbers(7);
    ShowInfantryCasualties(12, 3, 0);
    ExpectGolden(Capture(240, 84, 80, 40), "infantry_casualties_12_3_0");

    SetFontColorMap(kScoreColoursB, 0, 15);
    // Removes the key of the hurried run, so that the collapse does not start with one waiting.
    KeyQueueClear();
    ShowBuildingCollapse(2, 5, 1);
    ExpectGolden(Capture(240, 124, 80, 56), "building_collapse_2_5_1");
    // Puts back the colours saved above, as they are shared with other tests.
    CurrentTheaterColours = kept;
}

}  // namespace
