#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/text_style.h"
#include "house_fixture.h"
#include "objects/record_stream.h"
#include "objects/target.h"
#include "tests/support/front_end_entry.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/world_state.h"

namespace {

using HouseRulesTest = HouseTest;

TEST_F(HouseRulesTest, MoneyAndStorage) {
    House& house = NewHouse(HouseId::kGoodGuy);
    house.SetStored(100);
    house.SetCredits(1000);
    ChargeMoney(house, 300);
    EXPECT_EQ(house.Stored(), 0);
    EXPECT_EQ(house.Credits(), 800);
    EXPECT_EQ(house.TotalSpent(), 300);
    ChargeMoney(house, 1000);  // callers check first; credits may go below 0
    EXPECT_EQ(house.Credits(), -200);
    EXPECT_EQ(MoneyOnHand(house), -200);

    house.SetCapacity(1000);
    house.SetStored(800);
    StoreHarvest(house, 500);
    EXPECT_EQ(house.Stored(), 1000);
    EXPECT_TRUE(house.Has(HouseFlag::kStorageFull));
    EXPECT_EQ(house.TotalHarvested(), 500);
}

TEST_F(HouseRulesTest, LoweringCapacity) {
    struct Case {
        StorageExcess excess;
        int32_t returned, credits;
        bool full;
    };
    for (const Case& c :
         {Case{StorageExcess::ToCredits, 0, 300, false}, Case{StorageExcess::Returned, 300, 0, true}}) {
        ResetHouseState();
        House& house = NewHouse(HouseId::kGoodGuy);
        house.SetCapacity(1000);
        house.SetStored(700);
        EXPECT_EQ(ChangeStorageCapacity(house, c.excess, -600), c.returned);
        EXPECT_EQ(house.Capacity(), 400);
        EXPECT_EQ(house.Stored(), 400);
        EXPECT_EQ(house.Credits(), c.credits);
        EXPECT_EQ(house.Has(HouseFlag::kStorageFull), c.full);
    }
    House& house = *HouseAt(HouseId::kGoodGuy);
    ChangeStorageCapacity(house, StorageExcess::ToCredits, -5000);
    EXPECT_EQ(house.Capacity(), 0);
}

TEST_F(HouseRulesTest, SiloGaugeRedrawsOnlyWhenFifthsChange) {
    House& house = NewHouse(HouseId::kGoodGuy);
    CombatObject* silo_building = Make(*BuildingTypeAt(BuildingId::kSilo), HouseId::kGoodGuy);
    CombatObject* plain = Make(*BuildingTypeAt(BuildingId::kGun), HouseId::kGoodGuy);
    // Placed and drawn: only the gauge's changes ask for a redraw now.
    for (CombatObject* building : {silo_building, plain})
        building->flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
    house.SetCapacity(1000);
    house.SetStored(0);
    StoreHarvest(house, 100);  // 0 fifths to 0
    EXPECT_FALSE(silo_building->HasFlag(ObjectFlag::kRedraw));
    StoreHarvest(house, 150);  // 0 to 1
    EXPECT_TRUE(silo_building->HasFlag(ObjectFlag::kRedraw));
    EXPECT_FALSE(plain->HasFlag(ObjectFlag::kRedraw));
}

TEST_F(HouseRulesTest, PowerRatio) {
    House& house = NewHouse(HouseId::kGoodGuy);
    struct Case {
        int32_t output, drain;
        uint32_t ratio;
    };
    for (const Case& c : {Case{100, 0, 256}, Case{0, 50, 0}, Case{0, 0, 0}, Case{150, 200, 192},
                          Case{400, 100, 1024}, Case{-1, 100, 42949670u}}) {
        house.SetPowerOutput(c.output);
        house.SetPowerDrain(c.drain);
        EXPECT_EQ(PowerRatio(house), c.ratio) << c.output << "/" << c.drain;
    }
}

TEST_F(HouseRulesTest, ThreatSpread) {
    House& house = NewHouse(HouseId::kGoodGuy);
    SpreadThreat(house, -100, 19);
    EXPECT_EQ(house.Threat()[19], -100);
    EXPECT_EQ(house.Threat()[18], -50);
    EXPECT_EQ(house.Threat()[0], -25);
    EXPECT_EQ(house.Threat()[38], -25);
    EXPECT_EQ(house.Threat()[37], -50);
    SpreadThreat(house, 7, 0);  // corner: no write before the map
    EXPECT_EQ(house.Threat()[0], -18);
    EXPECT_EQ(house.Threat()[1], -50 + 3);
}

// Each region, from both ends of the table and through its middle, gets the same spread: the whole
// value, half at one step across or along a row, a quarter at the diagonal steps, none outside.
TEST_F(HouseRulesTest, ThreatSpreadReachesEveryRegionAlike) {
    constexpr int32_t kRegions = kThreatRegions * kThreatRegions;
    House& house = NewHouse(HouseId::kGoodGuy);
    for (int32_t region : {0, 1, 17, 18, 19, 20, 160, 303, 304, 305, 306, 322, 323}) {
        for (int32_t value : {-101, 101}) {
            std::ranges::fill(house.Threat(), 0);
            SpreadThreat(house, value, region);
            for (int32_t at = 0; at < kRegions; ++at) {
                const int32_t step = at - region < 0 ? region - at : at - region;
                const int32_t expected = step == 0                  ? value
                                         : step == 1 || step == 18  ? value / 2
                                         : step == 17 || step == 19 ? value / 4
                                                                    : 0;
                EXPECT_EQ(house.Threat()[at], expected) << "region " << region << " at " << at;
            }
        }
    }
}

// An object's threat reaches every other side, computer allies too, but no human side that counts the
// owner among its allies (whatever the owner thinks of it).
TEST_F(HouseRulesTest, ThreatOfASideReachesAllButItsHumanAllies) {
    House& good = NewHouse(HouseId::kGoodGuy);     // human, allied to the owner: spared
    House& bad = NewHouse(HouseId::kBadGuy);       // the owner
    House& neutral = NewHouse(HouseId::kNeutral);  // computer, allied to the owner
    House& special = NewHouse(HouseId::kSpecial);  // human; only the owner calls it an ally
    good.Set(HouseFlag::kHuman, true);
    special.Set(HouseFlag::kHuman, true);
    good.SetAllies(good.Allies() | CensusBit(IndexOf(HouseId::kBadGuy)));
    neutral.SetAllies(neutral.Allies() | CensusBit(IndexOf(HouseId::kBadGuy)));
    bad.SetAllies(bad.Allies() | CensusBit(IndexOf(HouseId::kSpecial)));
    for (House* side : {&good, &bad, &neutral, &special}) std::ranges::fill(side->Threat(), 0);

    SpreadThreatFromSide(HouseId::kBadGuy, 40, 100);
    ApplyPendingThreat();
    EXPECT_EQ(good.Threat()[100], 0);
    EXPECT_EQ(bad.Threat()[100], 0);
    EXPECT_EQ(neutral.Threat()[100], 40);
    EXPECT_EQ(neutral.Threat()[101], 20);
    EXPECT_EQ(special.Threat()[100], 40);
    SpreadThreatFromSide(HouseId::kNone, -40, 100);  // no owner: every side
    ApplyPendingThreat();
    EXPECT_EQ(good.Threat()[100], -40);
    EXPECT_EQ(bad.Threat()[100], -40);
    EXPECT_EQ(neutral.Threat()[100], 0);
}

// Every reader of the tables applies what waits first: the region's threat that the path search asks
// for, the saved record, and a record read over a side, which what waited before must not reach later.
TEST_F(HouseRulesTest, ThreatReadersApplyWhatWaits) {
    House& good = NewHouse(HouseId::kGoodGuy);
    NewHouse(HouseId::kBadGuy);
    std::ranges::fill(good.Threat(), 0);
    const CellNumber cell = CellXY(40, 40);
    const int32_t region = RegionOfCell(cell);
    SpreadThreatFromSide(HouseId::kBadGuy, 40, region);
    EXPECT_TRUE(ThreatWaits());
    EXPECT_EQ(RegionThreat(HouseId::kGoodGuy, cell), 40);
    EXPECT_FALSE(ThreatWaits());

    SpreadThreatFromSide(HouseId::kBadGuy, 40, region);
    std::vector<uint8_t> saved(kHouseRecordSize);
    RecordWriter writer(saved.data(), kHouseRecordSize);
    WriteRecordOf(writer, good);
    EXPECT_FALSE(ThreatWaits());
    EXPECT_EQ(good.Threat()[region], 80);

    SpreadThreatFromSide(HouseId::kBadGuy, 40, region);
    RecordReader reader(saved.data(), kHouseRecordSize);
    ASSERT_TRUE(ReadRecordInto(reader, good));
    ApplyPendingThreat();
    EXPECT_EQ(good.Threat()[region], 80);
}

// A game's reset gives the sides' whole state back: no side and no player's side are left, nothing of
// the threat waits, and a spread in the next game reaches the sides of that game.
TEST_F(HouseRulesTest, TheGamesResetGivesBackTheSidesState) {
    House& good = NewHouse(HouseId::kGoodGuy);
    NewHouse(HouseId::kBadGuy);
    SetPlayerHouse(&good);
    SpreadThreatFromSide(HouseId::kBadGuy, 40, 100);
    ASSERT_TRUE(ThreatWaits());

    ResetGameState();
    EXPECT_FALSE(ThreatWaits());
    EXPECT_EQ(PlayerHouse, nullptr);
    EXPECT_EQ(HousePool.LiveCount(), 0);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy), nullptr);

    House& next = NewHouse(HouseId::kNeutral);
    NewHouse(HouseId::kBadGuy);
    std::ranges::fill(next.Threat(), 0);
    SpreadThreatFromSide(HouseId::kBadGuy, 40, 100);
    ApplyPendingThreat();
    EXPECT_EQ(next.Threat()[100], 40);
    EXPECT_EQ(HouseAt(HouseId::kNeutral), &next);
}

// The spreads from a side wait until the threat is looked at; the tables must then read as if each
// spread had gone at once into the sides it reached as they stood then: through the changes of a
// side's human flag and alliances, of the pool's sides (one freed, one made in its place), spreads
// that cancel or whose summed shares round otherwise than their sum would, both ends of the table, a
// region off it and owners outside the ids, which go at once.
TEST_F(HouseRulesTest, WaitingThreatReadsAsSpreadAtOnce) {
    enum class Step : uint8_t { Spread, Human, Ally, Unally, Free, Make, Look };
    struct Action {
        Step step;
        int32_t a = 0, b = 0, c = 0;  // Spread: owner, value, region; Human: id, on; Ally: id, ally
    };
    constexpr int32_t kSides[] = {IndexOf(HouseId::kGoodGuy), IndexOf(HouseId::kBadGuy),
                                  IndexOf(HouseId::kNeutral), IndexOf(HouseId::kSpecial)};
    const Action lift_put[] = {{Step::Spread, IndexOf(HouseId::kBadGuy), -40, 100},
                               {Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100}};
    const std::vector<std::vector<Action>> cases = {
        {lift_put[0], lift_put[1], lift_put[0], {Step::Spread, IndexOf(HouseId::kBadGuy), 40, 101}},
        {{Step::Spread, IndexOf(HouseId::kBadGuy), 3, 50},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 3, 50},
         {Step::Spread, IndexOf(HouseId::kGoodGuy), 7, 50}},
        {{Step::Spread, IndexOf(HouseId::kBadGuy), 9, 0},
         {Step::Spread, IndexOf(HouseId::kBadGuy), -5, 18},
         {Step::Spread, IndexOf(HouseId::kNeutral), 11, 323},
         {Step::Spread, IndexOf(HouseId::kNeutral), 6, 305},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 8, -1},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 8, 324}},
        {{Step::Spread, -1, 12, 60},
         {Step::Spread, kHouseTypeCount, 12, 61},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 5, 60}},
        {{Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100},
         {Step::Human, IndexOf(HouseId::kGoodGuy), 1},
         {Step::Ally, IndexOf(HouseId::kGoodGuy), IndexOf(HouseId::kBadGuy)},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100},
         {Step::Look},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 20, 120},
         {Step::Unally, IndexOf(HouseId::kGoodGuy), IndexOf(HouseId::kBadGuy)},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 20, 120}},
        {{Step::Human, IndexOf(HouseId::kSpecial), 1},
         {Step::Ally, IndexOf(HouseId::kSpecial), IndexOf(HouseId::kNeutral)},
         {Step::Spread, IndexOf(HouseId::kNeutral), 16, 80},
         {Step::Human, IndexOf(HouseId::kSpecial), 0},
         {Step::Spread, IndexOf(HouseId::kNeutral), 16, 80}},
        {{Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100},
         {Step::Free, IndexOf(HouseId::kNeutral)},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100}},
        {{Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100},
         {Step::Free, IndexOf(HouseId::kNeutral)},
         {Step::Make, IndexOf(HouseId::kNeutral)},
         {Step::Spread, IndexOf(HouseId::kGoodGuy), 8, 30}},
        {{Step::Free, IndexOf(HouseId::kNeutral)},
         {Step::Spread, IndexOf(HouseId::kBadGuy), 40, 100},
         {Step::Make, IndexOf(HouseId::kNeutral)}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ResetHouseState();
        for (int32_t id : kSides) NewHouse(HouseIdOf(id));
        // The tables as spreading at once gives them, kept in sides of their own outside the pool.
        std::vector<House> expected;
        expected.reserve(kHouseTypeCount);
        for (int32_t id = 0; id < kHouseTypeCount; ++id) expected.emplace_back(HouseIdOf(id));
        const auto look = [&] {
            ApplyPendingThreat();
            for (int32_t id : kSides) {
                House* side = HouseAt(HouseIdOf(id));
                if (side == nullptr) continue;
                const std::vector<int32_t> got(std::begin(side->Threat()), std::end(side->Threat()));
                const int32_t* want = expected[static_cast<size_t>(id)].Threat().Stored();
                EXPECT_EQ(got, std::vector<int32_t>(want, want + ThreatTable::kCount)) << i << " side " << id;
            }
        };
        for (const Action& action : cases[i]) {
            House* side = action.step == Step::Spread || action.step == Step::Look
                              ? nullptr
                              : HouseAt(HouseIdOf(action.a));
            switch (action.step) {
                case Step::Spread:
                    for (int32_t id : kSides) {
                        const House* to = HouseAt(HouseIdOf(id));
                        if (to == nullptr || id == action.a ||
                            (to->IsHuman() && IsAlliedWithId(*to, HouseIdOf(action.a))))
                            continue;
                        SpreadThreat(expected[static_cast<size_t>(id)], action.b, action.c);
                    }
                    SpreadThreatFromSide(HouseIdOf(action.a), action.b, action.c);
                    break;
                case Step::Human: side->Set(HouseFlag::kHuman, action.b != 0); break;
                case Step::Ally: FormAlliance(*side, HouseIdOf(action.b)); break;
                case Step::Unally: BreakAlliance(*side, HouseIdOf(action.b)); break;
                case Step::Free:
                    FreeHouse(side);
                    std::memset(expected[static_cast<size_t>(action.a)].Threat().Stored(), 0,
                                sizeof(ThreatTable));
                    break;
                case Step::Make: NewHouse(HouseIdOf(action.a)); break;
                case Step::Look: look(); break;
            }
        }
        look();
    }
    ResetHouseState();
}

// HouseAt answers from a table by id: it must follow every change of the pool, and with two sides of
// one id it answers the first in live order, as a walk of the live list would.
TEST_F(HouseRulesTest, HouseAtFollowsThePool) {
    House& good = NewHouse(HouseId::kGoodGuy);
    House& bad = NewHouse(HouseId::kBadGuy);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy), &good);
    EXPECT_EQ(HouseAt(HouseId::kBadGuy), &bad);
    EXPECT_EQ(HouseAt(HouseId::kNeutral), nullptr);
    EXPECT_EQ(HouseAt(HouseId::kNone), nullptr);
    EXPECT_EQ(HouseAt(HouseIdOf(kHouseTypeCount)), nullptr);

    FreeHouse(&good);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy), nullptr);
    House& second_bad = NewHouse(HouseId::kBadGuy);  // takes the freed slot, but is last in live order
    EXPECT_EQ(HouseAt(HouseId::kBadGuy), &bad);
    FreeHouse(&bad);
    EXPECT_EQ(HouseAt(HouseId::kBadGuy), &second_bad);

    MemoryRecordStream stream;
    ASSERT_TRUE(HousePool.SavePool(stream));
    ResetHouseState();
    EXPECT_EQ(HouseAt(HouseId::kBadGuy), nullptr);
    ASSERT_TRUE(HousePool.LoadPool(stream));
    ASSERT_NE(HouseAt(HouseId::kBadGuy), nullptr);
    EXPECT_EQ(HouseAt(HouseId::kBadGuy)->Id(), HouseId::kBadGuy);
}

TEST_F(HouseRulesTest, ReadHousesDefaultsAndLimits) {
    ReadHouses(
        "[GoodGuy]\r\nMaxUnit=100\r\nMaxBuilding=200\r\nCredits=25\r\nEdge=West\r\n"
        "[BadGuy]\r\nAllies=Neutral, Multi2\tbogus\r\nEdge=Nowhere\r\n");
    ASSERT_EQ(HousePool.LiveCount(), 10);
    const House& good = *HouseAt(HouseId::kGoodGuy);
    EXPECT_EQ(good.MaxUnit(), 150);
    EXPECT_EQ(good.MaxBuilding(), 200);
    EXPECT_EQ(good.Credits(), 2500);
    EXPECT_EQ(good.StartingCredits(), 2500);
    EXPECT_EQ(good.Edge(), 3);
    EXPECT_TRUE(IsAlliedWithId(good, HouseId::kNeutral));  // GoodGuy without Allies
    const House& bad = *HouseAt(HouseId::kBadGuy);
    EXPECT_EQ(bad.MaxUnit(), 150);
    EXPECT_EQ(bad.Edge(), 0);
    EXPECT_EQ(bad.Allies(), (1u << 1) | (1u << 2) | (1u << 5));
    EXPECT_EQ(HouseAt(HouseId::kMulti2)->Allies(), 1u << 5);
    for (int id = 0; id < 10; ++id) EXPECT_EQ(HousePool.PoolIndexOf(HouseAt(HouseIdOf(id))), id);
}

TEST_F(HouseRulesTest, ReadHousesMultiplayerIgnoresAllies) {
    GameType = GameMode::Ipx;
    ReadHouses("[GoodGuy]\r\nAllies=BadGuy\r\n");
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy)->Allies(), 1u);
}

TEST_F(HouseRulesTest, Alliances) {
    ReadHouses("");
    House& good = *HouseAt(HouseId::kGoodGuy);
    House& bad = *HouseAt(HouseId::kBadGuy);
    FormAlliance(good, HouseId::kSpecial);
    EXPECT_FALSE(IsAlliedWithId(good, HouseId::kSpecial));
    ++ScenarioSetupDepth;
    FormAlliance(good, HouseId::kSpecial);
    --ScenarioSetupDepth;
    EXPECT_TRUE(IsAlliedWithId(good, HouseId::kSpecial));
    bad.Set(HouseFlag::kDefeated, true);
    FormAlliance(bad, HouseId::kGoodGuy);
    EXPECT_FALSE(IsAlliedWithId(bad, HouseId::kGoodGuy));
    EXPECT_FALSE(IsAlliedWithId(good, HouseId::kNone));
    EXPECT_FALSE(IsAlliedWithHouse(good, nullptr));
    EXPECT_TRUE(IsAlliedWithId(good, HouseIdOf(32)));  // modulo 32

    bad.Set(HouseFlag::kDefeated, false);
    FormAlliance(good, HouseId::kBadGuy);
    FormAlliance(bad, HouseId::kGoodGuy);
    BreakAlliance(good, HouseId::kBadGuy);
    EXPECT_FALSE(IsAlliedWithId(good, HouseId::kBadGuy));
    EXPECT_FALSE(IsAlliedWithId(bad, HouseId::kGoodGuy));  // both sides' bits go
}

TEST_F(HouseRulesTest, MultiplayerAllianceDropsTargetsAndSaysSo) {
    GameType = GameMode::Ipx;
    ReadHouses("");
    // Each text names its number and the two sides, so that the line shows what was put in.
    static std::vector<std::string> lines;
    lines.clear();
    SetFrontEndEntry(&FrontEndServices::text, [](int32_t number) -> const char* {
        return number == 673 ? "673 %s with %s" : number == 674 ? "674 %s against %s" : "";
    });
    SetFrontEndEntry(&FrontEndServices::add_message,
                     [](const char* text, int32_t, int32_t style, int32_t ticks) {
                         lines.push_back(text);
                         EXPECT_EQ(style, static_cast<int32_t>(kPrintMessageLine));
                         EXPECT_EQ(ticks, text[2] == '3' ? 1200 : 600);
                     });
    HouseAt(HouseId::kMulti1)->SetName("Ann");
    HouseAt(HouseId::kMulti2)->SetName("Bo");
    const UnitType& tank = *UnitTypeAt(UnitTypeId::kMediumTank);
    CombatObject* shooter = Make(tank, HouseId::kMulti1);
    CombatObject* victim = Make(tank, HouseId::kMulti2);
    shooter->target = victim->AsTarget();
    FormAlliance(*HouseAt(HouseId::kMulti1), HouseId::kMulti2);
    EXPECT_EQ(shooter->target, kNoTarget);
    BreakAlliance(*HouseAt(HouseId::kMulti1), HouseId::kMulti2);
    EXPECT_EQ(lines, (std::vector<std::string>{"673 Ann with Bo", "674 Ann against Bo"}));
    InstallFrontEndServices(NullFrontEndServices());
}

TEST_F(HouseRulesTest, CensusBitsAndSnapshot) {
    EXPECT_EQ(CensusBit(40), 1u << 8);
    EXPECT_EQ(CensusBit(64), 1u);
    EXPECT_EQ(CensusBit(31), 1u << 31);
    ReadHouses("");
    Make(*BuildingTypeAt(40), HouseId::kBadGuy);  // a building id past the 32 bits of a mask
    Make(*UnitTypeAt(3), HouseId::kBadGuy, true);
    HouseAt(HouseId::kGoodGuy)->Set(HouseFlag::kHuman, true);
    // The human player's, not discovered yet.
    CombatObject* soldier = Make(*InfantryTypeAt(2), HouseId::kGoodGuy);
    ASSERT_FALSE(soldier->IsDiscoveredByPlayer());
    // Placing marks the side's census itself; only the census pass is looked at here.
    HouseAt(HouseId::kGoodGuy)->Census(CensusClass::Infantry) = {};
    TakeCensus();
    House& bad = *HouseAt(HouseId::kBadGuy);
    EXPECT_EQ(bad.Census(CensusClass::Building).acc_on_map, 1u << 8);
    EXPECT_EQ(bad.Census(CensusClass::Unit).acc_all, 1u << 3);
    EXPECT_EQ(bad.Census(CensusClass::Unit).acc_on_map, 0u);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy)->Census(CensusClass::Infantry).acc_all, 0u);
    SnapshotCensus(bad);
    EXPECT_EQ(bad.Census(CensusClass::Building).on_map, 1u << 8);
    EXPECT_EQ(bad.Census(CensusClass::Building).acc_on_map, 0u);
    EXPECT_EQ(bad.Census(CensusClass::Unit).all, 1u << 3);
}

// One type of each census class, in the order of kCensusClasses.
constexpr CensusClass kCensusClasses[4] = {CensusClass::Unit, CensusClass::Infantry, CensusClass::Aircraft,
                                           CensusClass::Building};
std::array<const CombatType*, 4> CensusTypes() {
    return {UnitTypeAt(3), InfantryTypeAt(2), AircraftTypeAt(0), BuildingTypeAt(BuildingId::kGun)};
}

// The side's census accumulators hold (or lack) the bit of each of CensusTypes() in its class.
void ExpectCensusBits(const House& side, bool counted, bool on_map) {
    const auto types = CensusTypes();
    for (int i = 0; i < 4; ++i) {
        const CensusMasks& masks = side.Census(kCensusClasses[i]);
        const uint32_t bit = CensusBit(types[i]->id);
        EXPECT_EQ((masks.acc_all & bit) != 0, counted) << "class " << i;
        EXPECT_EQ((masks.acc_on_map & bit) != 0, on_map) << "class " << i;
    }
}

// Each class of object is counted by the same rules: active and delivered, and of a human side in a
// single-player game only once the player has seen it. Each case stands one object of every class for
// a side of its own.
TEST_F(HouseRulesTest, CensusCountsEachClassByTheSameRules) {
    struct Case {
        const char* what;
        bool multiplayer, human, seen, arriving, active, off_map;
        bool counted, on_map;
    };
    const Case cases[] = {
        {"a computer side's, on the map", false, false, false, false, true, false, true, true},
        {"a computer side's, off the map", false, false, false, false, true, true, true, false},
        {"one still being delivered", false, false, false, true, true, false, false, false},
        {"one no longer active", false, false, false, false, false, false, false, false},
        {"a human side's the player has not seen", false, true, false, false, true, false, false, false},
        {"a human side's the player has seen", false, true, true, false, true, false, true, true},
        {"a human side's unseen, in a multiplayer game", true, true, false, false, true, false, true, true},
    };
    const auto types = CensusTypes();
    ReadHouses("");
    std::vector<CombatObject*> made;
    for (int32_t n = 0; n < static_cast<int32_t>(std::size(cases)); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        House& side = *HouseAt(HouseIdOf(n + 1));
        side.Set(HouseFlag::kHuman, c.human);
        for (const CombatType* type : types) {
            CombatObject* object = Make(*type, side.Id(), c.off_map);
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->IsOffMap(), c.off_map);
            object->discovery = c.seen ? DiscoveryFlag::kByPlayer : 0;
            object->SetCombatFlag(CombatFlag::kArriving, c.arriving);
            if (!c.active) object->active &= static_cast<uint8_t>(~1u);
            made.push_back(object);
        }
        // Making an object marks its class itself; only the census pass is looked at here.
        for (CensusClass kind : kCensusClasses) side.Census(kind) = {};
        GameType = c.multiplayer ? GameMode::Ipx : GameMode::Single;
        TakeCensus();
        GameType = GameMode::Single;
        ExpectCensusBits(side, c.counted, c.on_map);
    }
    for (CombatObject* object : made) object->active |= 1u;
}

// A placed object marks its type in its side's census at once, before any census pass: a vehicle
// and an aircraft in both masks of the census being taken (every one and those on the map), a soldier
// and a building in the masks of owned types, the census being taken and the snapshot the rules read.
TEST_F(HouseRulesTest, APlacedObjectMarksItsClassOfTheCensusAtOnce) {
    struct Expected {
        bool all, on_map, acc_all, acc_on_map;
    };
    const Expected expected[4] = {
        {false, false, true, true},  // vehicle
        {true, false, true, false},  // soldier
        {false, false, true, true},  // aircraft
        {true, false, true, false},  // building
    };
    const auto types = CensusTypes();
    ReadHouses("");
    House& side = *HouseAt(HouseId::kBadGuy);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "class " << i);
        for (CensusClass kind : kCensusClasses) side.Census(kind) = {};
        ASSERT_NE(Make(*types[i], side.Id()), nullptr);
        const CensusMasks& masks = side.Census(kCensusClasses[i]);
        const uint32_t bit = CensusBit(types[i]->id);
        EXPECT_EQ(masks.all, expected[i].all ? bit : 0u);
        EXPECT_EQ(masks.on_map, expected[i].on_map ? bit : 0u);
        EXPECT_EQ(masks.acc_all, expected[i].acc_all ? bit : 0u);
        EXPECT_EQ(masks.acc_on_map, expected[i].acc_on_map ? bit : 0u);
    }
}

// The census passes by an object only once both bits of its side and type are set: two objects of one
// side and type, in live-list order, each add what they would add alone, and a side's full bits do not
// stand for another side's.
TEST_F(HouseRulesTest, CensusTakesEachObjectUntilItsSideAndTypeAreFull) {
    struct State {
        bool human, seen, arriving, active, off_map;
    };
    constexpr State kOnMap{false, false, false, true, false};
    constexpr State kOffMap{false, false, false, true, true};
    constexpr State kUnseen{true, false, false, true, false};
    constexpr State kSeen{true, true, false, true, false};
    constexpr State kArriving{false, false, true, true, false};
    constexpr State kInactive{false, false, false, false, false};
    struct Case {
        const char* what;
        State first, second;
        bool counted, on_map;
    };
    const Case cases[] = {
        {"off the map, then on it", kOffMap, kOnMap, true, true},
        {"unseen by the player, then seen", kUnseen, kSeen, true, true},
        {"still being delivered, then on the map", kArriving, kOnMap, true, true},
        {"no longer active, then off the map", kInactive, kOffMap, true, false},
        {"on the map, then no longer active", kOnMap, kInactive, true, true},
    };
    const auto types = CensusTypes();
    ReadHouses("");
    std::vector<CombatObject*> made;
    const auto make = [&](HouseId side, const State& state) {
        for (const CombatType* type : types) {
            CombatObject* object = Make(*type, side, state.off_map);
            ASSERT_NE(object, nullptr);
            object->discovery = state.seen ? DiscoveryFlag::kByPlayer : 0;
            object->SetCombatFlag(CombatFlag::kArriving, state.arriving);
            if (!state.active) object->active &= static_cast<uint8_t>(~1u);
            made.push_back(object);
        }
    };
    // Side 1's objects of every type are full before the cases' sides are walked.
    make(HouseId::kBadGuy, kOnMap);
    for (int32_t n = 0; n < static_cast<int32_t>(std::size(cases)); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        House& side = *HouseAt(HouseIdOf(n + 2));
        side.Set(HouseFlag::kHuman, c.first.human);
        make(side.Id(), c.first);
        make(side.Id(), c.second);
        // Making an object marks its class itself; only the census pass is looked at here.
        for (int32_t id = 1; id <= n + 2; ++id) {
            for (CensusClass kind : kCensusClasses) HouseAt(HouseIdOf(id))->Census(kind) = {};
        }
        TakeCensus();
        ExpectCensusBits(side, c.counted, c.on_map);
    }
    for (CombatObject* object : made) object->active |= 1u;
}

TEST_F(HouseRulesTest, KillsAndLosses) {
    ReadHouses("");
    RecordHouseLoss(HouseId::kBadGuy, HouseId::kGoodGuy, true, true);
    RecordHouseLoss(HouseId::kBadGuy, HouseId::kNone, false, true);
    RecordHouseLoss(HouseId::kBadGuy, HouseId::kGoodGuy, false, false);
    RecordHouseCapture(HouseId::kGoodGuy, HouseId::kNeutral, true);
    EXPECT_EQ(HouseAt(HouseId::kBadGuy)->BuildingsLost(), 1);
    EXPECT_EQ(HouseAt(HouseId::kBadGuy)->UnitsLost(), 1);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy)->BuildingsKilled(HouseId::kBadGuy), 1);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy)->UnitsKilled(HouseId::kBadGuy), 1);
    EXPECT_EQ(HouseAt(HouseId::kGoodGuy)->BuildingsKilled(HouseId::kNeutral), 1);
    EXPECT_EQ(HouseAt(HouseId::kBadGuy)->LastKiller(), HouseId::kGoodGuy);
}

// The build rules: each row is one side, rules id, type and levels against the answer.
struct AllowCase {
    const char* what;
    HouseId house;
    HouseId rules;
    ObjectKind kind;
    int32_t type;
    uint8_t type_level;
    int32_t build_level;
    bool human;
    uint32_t owned_on_map;
    int32_t prerequisites;
    bool allowed;
};

TEST_F(HouseRulesTest, TypeAllowedTable) {
    constexpr auto B = ObjectKind::BuildingType;
    constexpr auto U = ObjectKind::UnitType;
    constexpr auto G = HouseId::kGoodGuy;
    constexpr auto D = HouseId::kBadGuy;
    const AllowCase cases[] = {
        {"computer ignores prerequisites", D, D, U, 1, 1, 10, false, 0, 1 << 5, true},
        {"human lacks prerequisite", G, G, U, 1, 1, 10, true, 0, 1 << 5, false},
        {"human owns prerequisite", G, G, U, 1, 1, 10, true, 1u << 5, 1 << 5, true},
        {"temple counts as eye", D, D, U, 1, 1, 10, true, 1u << 20, 1 << 21, true},
        {"13 counts as 12", G, G, U, 1, 1, 10, true, 1u << 13, 1 << 12, true},
        {"12 does not count as 13", G, G, U, 1, 1, 10, true, 1u << 12, 1 << 13, false},
        {"level above build level", G, G, U, 1, 5, 4, true, 0, 0, false},
        {"side 1 unit 3 at level 11 needs 22", D, D, U, 3, 13, 11, true, 1u << 22, 1 << 5, true},
        {"side 1 unit 3 at level 11 without 22", D, D, U, 3, 13, 11, true, 1u << 5, 0, false},
        {"side 0 unit 2 below 7", G, G, U, 2, 1, 6, true, 0, 0, false},
        {"side 0 unit 2 at 7", G, G, U, 2, 1, 7, true, 0, 0, true},
        {"side 0 unit 7 below 9", G, G, U, 7, 1, 8, true, 0, 0, false},
        {"side 1 unit 6", D, D, U, 6, 1, 15, true, 0, 0, false},
        {"house 0 temple", G, G, B, 20, 1, 15, true, 0, 0, false},
        {"house 0 building 3", G, G, B, 3, 1, 15, true, 0, 0, false},
        {"house 1 unit 7", D, D, U, 7, 1, 15, true, 0, 0, false},
        {"house 1 eye", D, D, B, 21, 1, 15, true, 0, 0, false},
        {"side 1 building 13 at 12", D, D, B, 13, 14, 12, true, 0, 0, true},
        {"side 1 building 9", D, D, B, 9, 1, 15, true, 0, 0, false},
        {"side 0 wall 60 below 8", G, G, B, 60, 1, 7, true, 0, 0, false},
        {"side 0 level 2 acts as 1", G, G, U, 1, 2, 2, true, 0, 0, false},
    };
    for (const AllowCase& c : cases) {
        ResetHouseState();
        House& house = NewHouse(c.house);
        house.Set(HouseFlag::kHuman, c.human);
        house.Census(CensusClass::Building).on_map = c.owned_on_map;
        BuildLevel = c.build_level;
        // The game's type of the id, buildable by every side, at the row's levels and prerequisites.
        TypeFieldsKept type(c.kind, c.type);
        type->combat_flags |= CombatTypeFlag::kBuildable;
        type->owners = 0xFFFF;
        type->scenario_level = type->tech_level = c.type_level;
        type->prerequisites = c.prerequisites;
        EXPECT_EQ(TypeAllowed(house, c.rules, &*type), c.allowed) << c.what;
    }
}

TEST_F(HouseRulesTest, TypeAllowedOwnersBuildableAndMultiplayer) {
    House& house = NewHouse(HouseId::kMulti1);
    house.Set(HouseFlag::kHuman, true);
    // The light tank is the bad side's (rules 1), not the good side's (rules 0).
    const UnitType& light = *UnitTypeAt(UnitTypeId::kLightTank);
    ASSERT_EQ(light.owners & 3u, 1u << 1);
    EXPECT_FALSE(TypeAllowed(house, HouseId::kGoodGuy, &light));
    EXPECT_TRUE(TypeAllowed(house, HouseId::kBadGuy, &light));
    {
        TypeFieldsKept plain(ObjectKind::UnitType, UnitTypeId::kMediumTank);
        EXPECT_TRUE(TypeAllowed(house, HouseId::kGoodGuy, &*plain));
        plain->combat_flags &= static_cast<uint16_t>(~CombatTypeFlag::kBuildable);
        EXPECT_FALSE(TypeAllowed(house, HouseId::kGoodGuy, &*plain));
    }
    EXPECT_FALSE(TypeAllowed(house, HouseId::kGoodGuy, nullptr));

    // Multiplayer reads the tech level and none of the single-player exceptions.
    GameType = GameMode::Ipx;
    BuildLevel = 3;
    TypeFieldsKept tank(ObjectKind::UnitType, 6);
    tank->owners = 0xFFFF;
    tank->prerequisites = 0;
    tank->tech_level = 3;
    tank->scenario_level = 99;
    EXPECT_TRUE(TypeAllowed(house, HouseId::kBadGuy, &*tank));
    tank->tech_level = 4;
    EXPECT_FALSE(TypeAllowed(house, HouseId::kBadGuy, &*tank));

    // The wrappers look the type up first: infantry type 6 is above the tech level.
    tank->tech_level = 1;
    ASSERT_GT(InfantryTypeAt(6)->tech_level, BuildLevel);
    EXPECT_TRUE(UnitAllowed(house, HouseId::kBadGuy, 6));
    EXPECT_FALSE(InfantryAllowed(house, HouseId::kBadGuy, 6));
}

TEST_F(HouseRulesTest, ScheduledEndsAndColours) {
    House& house = NewHouse(HouseId::kGoodGuy);
    EXPECT_TRUE(ScheduleWin(house));
    EXPECT_FALSE(ScheduleHouseDestruction(house));
    EXPECT_TRUE(ScheduleLoss(house));
    EXPECT_FALSE(house.Has(HouseFlag::kWinScheduled));
    EXPECT_FALSE(ScheduleWin(house));
    EXPECT_EQ(house.EndDelay().duration, 15);

    GainNukePiece(house, -1);
    house.Set(HouseFlag::kNukePieces, false);
    GainNukePiece(house, -1);
    EXPECT_TRUE(house.Has(HouseFlag::kNukePiece3));
    GainNukePiece(house, -1);
    EXPECT_TRUE(house.Has(HouseFlag::kNukePiece2));
    house.Set(HouseFlag::kHuman, true);
    EXPECT_FALSE(HasFullNuke(house));
    GainNukePiece(house, -1);
    EXPECT_TRUE(HasFullNuke(house));

    AssignHouseColors(house, 5000, 1, 3);
    EXPECT_EQ(house.Credits(), 5000);
    EXPECT_EQ(house.ActLike(), HouseId::kBadGuy);
    EXPECT_EQ(house.Remap(), SchemeRemap(3));
    EXPECT_EQ(HouseTypeAt(HouseId::kGoodGuy).color1, 26);
    House& bad = NewHouse(HouseId::kBadGuy);
    EXPECT_EQ(HouseColorRemap(bad, false, false), SchemeRemap(1));
    EXPECT_EQ(HouseColorRemap(bad, true, false), SchemeRemap(5));
}

TEST_F(HouseRulesTest, SellingAWall) {
    CellMap& map = map_;
    House& house = NewHouse(HouseId::kGoodGuy);
    const int32_t refund = BuildingTypeAt(BuildingId::kSbag)->Cost() / 2;
    Cell& cell = map.CellAt(200);
    cell.overlay = 1;
    cell.owner = HouseId::kBadGuy;
    SellWallAt(house, 200);  // another side's wall
    EXPECT_EQ(cell.overlay, 1);
    cell.owner = HouseId::kGoodGuy;
    SellWallAt(house, 200);
    EXPECT_EQ(cell.overlay, kNoOverlay);
    EXPECT_EQ(cell.owner, HouseId::kNone);
    EXPECT_EQ(house.Credits(), refund);
    SellWallAt(house, 200);  // nothing left
    EXPECT_EQ(house.Credits(), refund);
}

TEST_F(HouseRulesTest, HouseFlagsFindRoomNearby) {
    CellMap& map = map_;
    ReadHouses("");
    House& first = *HouseAt(HouseId::kMulti1);
    House& second = *HouseAt(HouseId::kMulti2);
    const CellNumber home = 10 * 64 + 10;
    EXPECT_FALSE(PlantHouseFlag(first, true, 0));  // outside the playable area
    ASSERT_TRUE(PlantHouseFlag(first, true, home));
    EXPECT_EQ(first.FlagHome(), home);
    EXPECT_EQ(first.FlagLocation(), CellToTarget(home));
    EXPECT_EQ(map.CellAt(home).overlay, kFlagPoleOverlay);

    ASSERT_TRUE(PlantHouseFlag(second, false, home));  // taken: the first ring
    const CellNumber placed = TargetToCellNumber(second.FlagLocation());
    EXPECT_NE(placed, home);
    EXPECT_LE(CoordDistance(CellToCoord(placed), CellToCoord(home)), 384);
    EXPECT_EQ(second.FlagHome(), placed);  // no home yet: this becomes it

    DropHouseFlag(first, true, first.FlagLocation());
    EXPECT_EQ(first.FlagLocation(), 0);
    EXPECT_EQ(first.FlagHome(), 0);
    EXPECT_EQ(map.CellAt(home).overlay, kNoOverlay);
    EXPECT_FALSE(map.CellAt(home).flags & kCellHouseFlag);
}

}  // namespace
