#include "interface/sidebar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/mix_archive.h"
#include "core/surface.h"
#include "flow/game_flow_install.h"
#include "interface/background_work.h"
#include "interface/cursor_layer.h"
#include "interface/tab_bar.h"
#include "interface/theater_colours.h"
#include "objects/building.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "tests/world/scenario_fixture.h"
#include "world/event_queue.h"
#include "world/front_end_services.h"
#include "world/game_event.h"
#include "world/game_session.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/placement_cursor.h"
#include "world/save_game.h"
#include "world/scenario_start.h"
#include "world/special_weapon.h"

namespace {

static_assert(PowerBar::kImageSize == 37);
static_assert(SidebarStrip::kImageSize == 254);
static_assert(Sidebar::kImageSize == 509);
static_assert(TabBar::kImageSize == 14);

std::vector<int32_t> Spoken;

// Kinds as the strips store them.
constexpr uint8_t kInfantry = 2;
constexpr uint8_t kBuilding = 8;
constexpr int32_t kSoldier = 0;      // E1
constexpr int32_t kGrenadier = 1;    // E2
constexpr int32_t kPowerPlant = 12;  // NUKE

// The player's side with a construction yard, a barracks and a power plant on the first mission's
// map, the game's display installed as the world's map with the game's own services.
class SidebarTest : public ScenarioFolder {
  protected:
    void SetUp() override {
        ScenarioFolder::SetUp();
        // The battlefield asks for its theater's archive: an empty one (no files, no body) will do. The
        // test registers it, so that it goes with the test; registered by the display, it would stay
        // there and stand before the theater archive of a later test.
        std::ofstream(root_ + "/TEMPERAT.MIX", std::ios::binary).write("\0\0\0\0\0\0", 6);
        theater_ = std::make_unique<MixFile>("TEMPERAT.MIX");
        InstallGameWorld(&MapDisplay());
        InstallGameFlowServices();
        Spoken.clear();
        RecordGameSounds([](const GameSoundCall& call) {
            if (call.kind == GameSoundKind::Speech) Spoken.push_back(call.id);
        });
    }
    void TearDown() override {
        RecordGameSounds(nullptr);
        OutgoingEventList.Reset();
        GameRunning = false;
        // The game's own services go again: later tests of the battle would otherwise play through them.
        InstallFrontEndServices(NullFrontEndServices());
        InstallProgramLoopServices(NullProgramLoopServices());
        InstallGameWorld();
        theater_.reset();
        ScenarioFolder::TearDown();
    }
    std::unique_ptr<MixFile> theater_;
    // The player's soldier beside the base shows it to the player, and with it what it may build.
    void Begin(const std::string& structures, int32_t credits = 50) {
        WriteScenario("SCG01EA",
                      "[Basic]\nPlayer=GoodGuy\nBuildLevel=3\n[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\n"
                      "Theater=TEMPERATE\n[GoodGuy]\nCredits=" +
                          std::to_string(credits) +
                          "\nAllies=GoodGuy\n[BadGuy]\nCredits=20\nAllies=BadGuy\n[INFANTRY]\n"
                          "GoodGuy,E1,256,@15:13,0,Guard,0,None\n[STRUCTURES]\n" +
                          structures);
        ASSERT_TRUE(BeginScenario("SCG01EA", false));
        ScenarioSetupDepth = 0;
        // The sides take their census and offer what the census allows.
        Frames(200);
        OutgoingEventList.Reset();
    }
    static Sidebar& Bar() { return MapDisplay(); }
    // One input pass of the display chain with a key code.
    static void Pass(int32_t key = 0) { MapDisplay().AI(key, 0, 0); }
    static void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) RunGameFrame();
    }
    // The cell of a strip showing the entry of an id, -1 when none of the four shows it.
    static int32_t CellOf(int32_t strip, int32_t id) {
        const SidebarStrip& s = Bar().Strip(strip);
        for (int32_t i = 0; i < SidebarStrip::kCellsShown && s.FirstShown() + i < s.Count(); ++i) {
            if (s.Entry(s.FirstShown() + i).id == id) return i;
        }
        return -1;
    }
    static void Click(int32_t strip, int32_t id, uint32_t flags) {
        const int32_t cell = CellOf(strip, id);
        ASSERT_GE(cell, 0) << "no cell shows " << id;
        uint16_t key = 0;
        EXPECT_TRUE(Bar().Strip(strip).Cell(cell).Action(flags, key));
    }
    // The outgoing events as "type kind value".
    static std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < OutgoingEventList.Count(); ++i) {
            const GameEvent& e = OutgoingEventList.At(i);
            out.push_back(std::to_string(static_cast<int>(e.Type())) + " " +
                          std::to_string(e.U8(kEventData)) + " " + std::to_string(e.I32(kEventData + 1)));
        }
        return out;
    }
    static void Clear() {
        Spoken.clear();
        OutgoingEventList.Reset();
    }
};

const char* const kBase =
    "GoodGuy,FACT,256,@10:10,0,None\nGoodGuy,PYLE,256,@14:10,0,None\nGoodGuy,NUKE,256,@18:10,0,None\n";

TEST(PowerBarScale, EachHundredCoversASixthOfWhatIsStillFree) {
    struct Case {
        int32_t power, height;
    };
    for (const Case c : {Case{-50, 0}, Case{0, 0}, Case{50, 9}, Case{100, 18}, Case{200, 33}, Case{250, 39},
                         Case{500, 63}, Case{1000, 88}, Case{2000, 103}, Case{1000000, 103}}) {
        EXPECT_EQ(PowerBar::PowerToHeight(c.power), c.height) << c.power;
    }
}

TEST_F(SidebarTest, TheGaugeRisesAPixelAPassThenWobblesAndWaitsWhileHidden) {
    Begin(kBase);
    House& side = *PlayerHouse;
    side.SetPowerOutput(0);
    side.SetPowerDrain(0);
    Bar().Activate(0);
    Pass();
    side.SetPowerOutput(100);
    for (int32_t i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(Bar().ShownOutputHeight(), 0) << "hidden, the gauge stays";
    Bar().Activate(1);
    int32_t passes = 0;
    while (Bar().ShownOutputHeight() != 18 && passes < 100) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 18);
    EXPECT_EQ(Bar().OutputWobble(), 12);
    for (int32_t i = 0; i < 12; ++i) {
        Pass();
        EXPECT_EQ(Bar().ShownOutputHeight(), 18);
        EXPECT_EQ(Bar().OutputWobble(), 11 - i);
    }
    EXPECT_EQ(Bar().ShownDrainHeight(), 0);
}

// The output column is recoloured through the theater's GREEN table while the drain stays within the
// output, YELLOW above it and RED above twice the output; without output there is no column.
TEST_F(SidebarTest, TheColumnTakesTheColourOfTheBalance) {
    Begin(kBase);
    const std::vector<std::vector<uint8_t>> saved = CurrentTheaterColours.tables;
    CurrentTheaterColours.tables.assign(kTheaterTableCount, {});
    for (int32_t i = 0; i < 3; ++i) CurrentTheaterColours.tables[i].assign(256, static_cast<uint8_t>(i + 1));
    struct Case {
        int32_t output, drain;
        uint8_t colour;  // at the column's foot
    };
    const Case cases[] = {{100, 100, 1}, {100, 101, 2}, {100, 200, 2}, {100, 201, 3}, {0, 50, 14}};
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    Bar().Activate(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drain);
        PlayerHouse->SetPowerOutput(c.output);
        PlayerHouse->SetPowerDrain(c.drain);
        for (int32_t i = 0; i < 150; ++i) Pass();
        Bar().PowerBar::Draw(true);
        EXPECT_EQ(ViewReadPixel(HiddenPage, 243, PowerBar::kGaugeBottom - 2), c.colour);
    }
    RestoreDrawSurface(previous);
    CurrentTheaterColours.tables = saved;
}

TEST_F(SidebarTest, TheBaseOffersWhatItsFactoriesBuildInTheirStrips) {
    Begin(kBase);
    EXPECT_TRUE(Bar().IsSidebarShown());
    EXPECT_GE(CellOf(0, kPowerPlant), 0);
    EXPECT_GE(CellOf(1, kSoldier), 0);
    EXPECT_EQ(Bar().Strip(1).Entry(0).kind, kInfantry);
    EXPECT_EQ(Bar().Strip(0).Entry(0).kind, kBuilding);
}

TEST_F(SidebarTest, StripsRefuseDuplicatesOfAKindAndATwentySixthEntry) {
    Begin("");
    EXPECT_EQ(Bar().Strip(1).Count(), 0);
    EXPECT_FALSE(Bar().IsSidebarShown());
    EXPECT_TRUE(Bar().AddToStrip(3, 4));
    EXPECT_TRUE(Bar().IsSidebarShown()) << "the first entry shows the sidebar";
    EXPECT_EQ(Spoken, std::vector<int32_t>{5});
    EXPECT_FALSE(Bar().AddToStrip(3, 4));
    EXPECT_TRUE(Bar().AddToStrip(3, 2)) << "the same id of another kind";
    EXPECT_TRUE(Bar().AddToStrip(3, kSpecialWeaponKind));
    EXPECT_EQ(Spoken, (std::vector<int32_t>{5, 5})) << "a special weapon comes without the announcement";
    ++ScenarioSetupDepth;
    EXPECT_TRUE(Bar().AddToStrip(4, 2));
    --ScenarioSetupDepth;
    EXPECT_EQ(Spoken.size(), 2u) << "nor does an entry added while the scenario is set up";
    for (int32_t id = 10; id < 31; ++id) EXPECT_TRUE(Bar().AddToStrip(id, 6)) << id;
    EXPECT_EQ(Bar().Strip(1).Count(), 25);
    EXPECT_FALSE(Bar().AddToStrip(40, 6));
    EXPECT_TRUE(Bar().AddToStrip(40, 8)) << "buildings have a strip of their own";
    EXPECT_EQ(Sidebar::StripIndexForKind(7), 0);
    EXPECT_EQ(Sidebar::StripIndexForKind(24), 1);
}

// The Tab key and the tab bar's right tab show and hide the sidebar; a press between the tabs chooses
// none and leaves the key to the levels below; a recording played back keeps the sidebar as it is.
TEST_F(SidebarTest, TheTabKeyAndTheRightTabToggleTheSidebarExceptDuringPlayback) {
    Begin(kBase);
    struct Case {
        int32_t key, x, y;
        int32_t playback;
        bool toggles;
        int32_t key_left;
    };
    const Case cases[] = {
        {16, 0, 100, 0, true, 16},  {65, 300, 3, 0, true, 0},   {65, 80, 3, 0, false, 65},
        {65, 240, 3, 0, false, 65}, {65, 300, 0, 0, false, 65}, {65, 30, 12, 0, false, 65},
        {16, 0, 100, 1, false, 16}, {65, 300, 3, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.key << " at " << c.x << ", " << c.y << " playback " << c.playback);
        PlaybackOn = c.playback;
        const bool shown = Bar().IsSidebarShown();
        int32_t key = c.key;
        MapDisplay().AI(key, c.x, c.y);
        EXPECT_EQ(Bar().IsSidebarShown(), c.toggles ? !shown : shown);
        EXPECT_EQ(key, c.key_left);
    }
    PlaybackOn = 0;
}

TEST_F(SidebarTest, ArrowsScrollEightPixelsAPassOnlyPastFourEntriesAndRecheckReturnsToTheTop) {
    Begin("");
    for (int32_t id = 0; id < 4; ++id) Bar().AddToStrip(id, 6);
    SidebarStrip& strip = Bar().Strip(1);
    const int32_t down = kWidgetReport | (SidebarStrip::kDownArrowId + 1);
    const int32_t up = kWidgetReport | (SidebarStrip::kUpArrowId + 1);
    Pass(down);
    EXPECT_EQ(strip.FirstShown(), 0) << "four entries do not scroll";
    EXPECT_EQ(strip.Flags() & SidebarStrip::kScrolling, 0);
    Bar().AddToStrip(4, 6);
    Bar().AddToStrip(5, 6);
    Pass(down);
    std::vector<int32_t> offsets{strip.ScrollOffset()};
    Pass();
    offsets.push_back(strip.ScrollOffset());
    Pass();
    offsets.push_back(strip.ScrollOffset());
    EXPECT_EQ(offsets, (std::vector<int32_t>{16, 8, 0}));
    EXPECT_EQ(strip.FirstShown(), 1);
    Pass(down);
    Pass(down);  // two more asked for, one more possible
    for (int32_t i = 0; i < 6; ++i) Pass();
    EXPECT_EQ(strip.FirstShown(), 2);
    Pass(up);
    EXPECT_EQ(strip.FirstShown(), 1) << "toward earlier entries the first entry changes at once";
    EXPECT_EQ(strip.ScrollOffset(), 8);
    for (int32_t i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(strip.ScrollOffset(), 24);
    // Keypad down scrolls both strips; nothing builds aircraft here, so a recheck empties the strip.
    int32_t key = 98;
    MapDisplay().AI(key, 0, 0);
    EXPECT_EQ(key, 0);
    Bar().RecheckStrips();
    EXPECT_EQ(strip.Count(), 0);
    EXPECT_EQ(strip.FirstShown(), 0);
}

// The clicks on a strip's icons, by the state of the entry's production: the speech heard and the
// events sent (type, kind, value).
TEST_F(SidebarTest, ClicksGiveTheirEventsAndSpeechByTheStateOfProduction) {
    Begin(kBase, 50);
    Bar().AddToStrip(kGrenadier, kInfantry);  // a second item of the soldier's kind
    const uint32_t left = kInputLeftPress;
    const uint32_t right = kInputRightPress;
    struct Step {
        const char* what;
        int32_t id;
        uint32_t flags;
        std::vector<int32_t> speech;
        std::vector<std::string> events;
        int32_t frames;  // run after the step, so that its events take effect
    };
    const std::vector<Step> steps = {
        {"right on an item without production", kSoldier, right, {}, {}, 0},
        {"left starts", kSoldier, left, {14}, {"10 2 0"}, 1},
        {"left on the running item", kSoldier, left, {2}, {}, 0},
        {"left on another item of the kind", kGrenadier, left, {2}, {}, 0},
        {"right holds", kSoldier, right, {40}, {"11 2 0"}, 1},
        {"left resumes", kSoldier, left, {14}, {"10 2 0"}, 1},
        {"right holds again", kSoldier, right, {40}, {"11 2 0"}, 1},
        {"right on hold cancels", kSoldier, right, {13}, {"12 2 0"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Clear();
        Click(1, step.id, step.flags);
        EXPECT_EQ(Spoken, step.speech);
        EXPECT_EQ(Events(), step.events);
        Frames(step.frames);
    }
    // Cancelled: the money paid so far came back and the entry has no factory any more.
    EXPECT_EQ(MoneyOnHand(*PlayerHouse), 5000);
    EXPECT_EQ(Bar().Strip(1).Entry(CellOf(1, kSoldier)).factory, -1);
}

TEST_F(SidebarTest, AFinishedSoldierLeavesByItselfAndAFinishedBuildingWaitsForItsClick) {
    Begin(kBase, 50);
    Click(1, kSoldier, kInputLeftPress);
    Click(0, kPowerPlant, kInputLeftPress);
    Frames(1);
    Clear();
    std::vector<std::string> places;
    bool soldier_ready = false;
    bool building_ready = false;
    for (int32_t frame = 0; frame < 3000 && !(soldier_ready && building_ready); ++frame) {
        RunGameFrame();
        Spoken.clear();
        Pass();
        for (const std::string& event : Events()) places.push_back(event);
        soldier_ready = soldier_ready || !places.empty();
        const Factory* job = FactoryPool.ObjectAtIndex(
            static_cast<uint32_t>(PlayerHouse->FactoryIndex(static_cast<int32_t>(ProductionSlot::Building))));
        building_ready = job != nullptr && FactoryHasCompleted(*job);
    }
    ASSERT_TRUE(soldier_ready);
    ASSERT_TRUE(building_ready);
    EXPECT_EQ(places.front(), "7 1 -1") << "the soldier is placed by its own kind";
    Frames(2);
    for (const std::string& event : Events())
        EXPECT_NE(event.substr(0, 4), "7 8 ") << "no building is placed unasked";
    // Its click hands it to the placement cursor.
    const Factory* job = FactoryPool.ObjectAtIndex(
        static_cast<uint32_t>(PlayerHouse->FactoryIndex(static_cast<int32_t>(ProductionSlot::Building))));
    ASSERT_NE(job, nullptr);
    Click(0, kPowerPlant, kInputLeftPress);
    EXPECT_EQ(PendingPlacement, FactoryProduct(*job));
    EXPECT_NE(MapDisplay().Placement().Footprint(), nullptr);
    // A right click drops it from the cursor at once and cancels it.
    Clear();
    Click(0, kPowerPlant, kInputRightPress);
    EXPECT_EQ(PendingPlacement, nullptr);
    EXPECT_EQ(MapDisplay().Placement().Footprint(), nullptr);
    EXPECT_EQ(Spoken, std::vector<int32_t>{13});
    EXPECT_EQ(Events(), std::vector<std::string>{"12 8 12"});
}

// The side's only barracks destroyed while a soldier trains: the strip drops what nothing can build
// any longer and the training is cancelled with a refund.
TEST_F(SidebarTest, ALostFactoryTakesItsEntriesAndRefundsItsTraining) {
    Begin(kBase, 50);
    Click(1, kSoldier, kInputLeftPress);
    Frames(40);
    ASSERT_LT(MoneyOnHand(*PlayerHouse), 5000);
    Building* barracks = nullptr;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b->type->product_kind == kInfantry && b->Owner() == PlayerHouse->Id()) barracks = b;
    }
    ASSERT_NE(barracks, nullptr);
    int32_t damage = 30000;
    barracks->TakeDamage(damage, 0, 0, nullptr);
    for (int32_t i = 0; i < 400 && CellOf(1, kSoldier) >= 0; ++i) {
        RunGameFrame();
        Pass();
    }
    EXPECT_EQ(CellOf(1, kSoldier), -1);
    EXPECT_EQ(PlayerHouse->FactoryIndex(static_cast<int32_t>(ProductionSlot::Infantry)), -1);
    EXPECT_EQ(MoneyOnHand(*PlayerHouse), 5000);
}

// A factory in radio contact (a weapons factory while its vehicle drives out) still builds: a recheck
// in that time keeps its entries.
TEST_F(SidebarTest, ABusyFactoryKeepsItsEntriesThroughARecheck) {
    Begin(kBase, 50);
    ASSERT_GE(CellOf(1, kSoldier), 0);
    Building* barracks = nullptr;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b->type->product_kind == kInfantry && b->Owner() == PlayerHouse->Id()) barracks = b;
    }
    ASSERT_NE(barracks, nullptr);
    ASSERT_GT(InfantryPool.LiveCount(), 0);
    barracks->contact = InfantryPool.LiveObjectAt(0);
    Bar().RecheckStrips();
    barracks->contact = nullptr;
    EXPECT_GE(CellOf(1, kSoldier), 0);
    EXPECT_GE(CellOf(0, kPowerPlant), 0);
}

// A radar that comes (or goes) during the mission enables (or disables) the map button with it.
TEST_F(SidebarTest, TheMapButtonFollowsTheRadar) {
    Begin(kBase, 50);
    Bar().Activate(1);
    Bar().ResetButtons();
    ASSERT_FALSE(Bar().IsRadarPresent());
    EXPECT_TRUE(Bar().MapButton().IsDisabled());
    Bar().RadarMap::Activate(3);
    Pass();
    EXPECT_FALSE(Bar().MapButton().IsDisabled());
    Bar().RadarMap::Activate(2);
    Pass();
    EXPECT_TRUE(Bar().MapButton().IsDisabled());
}

TEST_F(SidebarTest, AFullEventListLosesTheOrderButNotTheSpeech) {
    Begin(kBase, 50);
    GameEvent filler;
    MakeEvent(filler, EventType::Idle);
    while (OutgoingEventList.Count() < kOutgoingEventCapacity) AddToOutgoing(filler);
    Spoken.clear();
    Click(1, kSoldier, kInputLeftPress);
    EXPECT_EQ(Spoken, std::vector<int32_t>{14});
    EXPECT_EQ(OutgoingEventList.Count(), kOutgoingEventCapacity);
    for (const std::string& event : Events()) EXPECT_EQ(event.substr(0, 2), "3 ");
}

TEST_F(SidebarTest, SpecialWeaponsArmOnlyWhenCharged) {
    Begin(kBase, 50);
    House& side = *PlayerHouse;
    EnableCharge(side.IonCannon(), false, false, false);
    ASSERT_TRUE(Bar().AddToStrip(1, kSpecialWeaponKind));
    Spoken.clear();
    Click(1, 1, kInputLeftPress);
    EXPECT_EQ(Bar().TargetingMode(), 0);
    EXPECT_EQ(Spoken, std::vector<int32_t>{side.IonCannon().status_speech});
    side.IonCannon().Set(ChargeFlag::kReady, true);
    Spoken.clear();
    Click(1, 1, kInputLeftPress);
    EXPECT_EQ(Bar().TargetingMode(), 1);
    EXPECT_EQ(Spoken, std::vector<int32_t>{33});
    Click(1, 1, kInputRightPress);
    EXPECT_EQ(Bar().TargetingMode(), 0);
}

TEST_F(SidebarTest, TheCreditsRollOnTheTickClock) {
    Begin(kBase, 0);
    CreditsDisplay& credits = MapDisplay().Credits();
    credits.AI(true);
    struct Case {
        int32_t money;
        std::vector<int32_t> first_steps;
        int32_t passes;  // until the shown value is reached
    };
    const Case cases[] = {{31, {1, 1, 1}, 31}, {10000, {143, 143, 143}, 0}, {-500, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        PlayerHouse->SetCredits(0);
        PlayerHouse->SetStored(0);
        credits.AI(true);
        PlayerHouse->SetCredits(c.money);
        std::vector<int32_t> steps;
        int32_t passes = 0;
        while (credits.shown != credits.current || passes == 0) {
            const int32_t before = credits.shown;
            credits.AI(false);
            if (passes < 3 && credits.shown != before) steps.push_back(credits.shown - before);
            ++passes;
            if (credits.shown == credits.current) break;
            EXPECT_NE(credits.flags & CreditsDisplay::kTick, 0);
        }
        EXPECT_EQ(steps, c.first_steps);
        EXPECT_EQ(credits.shown, c.money < 0 ? 0 : c.money);
        if (c.passes != 0) {
            EXPECT_EQ(passes, c.passes);
        }
    }
    // 10,000 moves by 143 until less than 4,576 is left, then by a 32nd of what is left.
    PlayerHouse->SetCredits(0);
    credits.AI(true);
    PlayerHouse->SetCredits(10000);
    while (10000 - credits.shown >= 4576) credits.AI(false);
    const int32_t left = 10000 - credits.shown;
    credits.AI(false);
    EXPECT_EQ(10000 - credits.shown, left - left / 32);
}

TEST_F(SidebarTest, TheImageKeepsTheStripsTheGaugeAndTheCredits) {
    Begin(kBase, 50);
    Click(1, kSoldier, kInputLeftPress);
    Frames(20);
    for (int32_t i = 0; i < 30; ++i) Pass();
    uint8_t image[kMapImageSize] = {};
    RecordWriter writer(image, sizeof image);
    MapDisplay().WriteImage(writer);
    ASSERT_FALSE(writer.Overflowed());

    CursorLayer loaded;
    RecordReader reader(image, sizeof image);
    ASSERT_TRUE(loaded.ReadImage(reader));
    EXPECT_EQ(reader.Position(), writer.Position());
    for (int32_t s = 0; s < 2; ++s) {
        ASSERT_EQ(loaded.Strip(s).Count(), Bar().Strip(s).Count());
        for (int32_t i = 0; i < Bar().Strip(s).Count(); ++i) {
            EXPECT_EQ(loaded.Strip(s).Entry(i).id, Bar().Strip(s).Entry(i).id);
            EXPECT_EQ(loaded.Strip(s).Entry(i).kind, Bar().Strip(s).Entry(i).kind);
            EXPECT_EQ(loaded.Strip(s).Entry(i).factory, Bar().Strip(s).Entry(i).factory);
        }
    }
    EXPECT_TRUE(loaded.IsSidebarShown());
    EXPECT_EQ(loaded.ShownOutputHeight(), Bar().ShownOutputHeight());
    EXPECT_EQ(loaded.Credits().shown, MapDisplay().Credits().shown);

    // A strip count past 25 is refused.
    // The tab bar's fields end its part; the levels above write theirs after it.
    uint8_t lower[kMapImageSize] = {};
    RecordWriter lower_writer(lower, sizeof lower);
    MapDisplay().TabBar::WriteImage(lower_writer);
    const uint32_t strip_start = lower_writer.Position() - TabBar::kImageSize - 1 - SidebarStrip::kImageSize;
    const uint32_t count_at = strip_start + SidebarStrip::kImageSize - 25 * kSidebarEntryImageSize - 4;
    image[count_at] = 26;
    RecordReader bad(image, sizeof image);
    CursorLayer refused;
    EXPECT_FALSE(refused.ReadImage(bad));
}

}  // namespace
