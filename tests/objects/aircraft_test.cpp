#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "tests/objects/human_side.h"
#include "tests/objects/real_team.h"
#include "tests/objects/test_sides.h"
#include "tests/support/front_end_entry.h"
#include "tests/support/object_lists.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/event_queue.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// Aircraft in their own pool on a real cell map whose playable area is cells (1, 1) to (62, 62).
// Real sides: house 0 is the human player, houses 1 and 2 are allied computer sides, and each side's
// census holds every building type. The hooks record animations and speech.
class AircraftTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world_.Begin(map_);
        EmptyObjectLists();
        ForcedPlacement = 0;
        SeedRandomNumbers(1234);
        log.clear();
        ASSERT_TRUE(AircraftPool.SetPoolCapacity(kAircraftPoolCapacity));
        ASSERT_TRUE(InfantryPool.SetPoolCapacity(16));
        ASSERT_TRUE(BuildingPool.SetPoolCapacity(8));
        TestSides::Make({HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral});
        TestSides::SetHuman(HouseId::kGoodGuy);
        TestSides::Ally(HouseId::kBadGuy, HouseId::kNeutral);
        for (HouseId id : {HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral})
            TestSides::Side(id).Census(CensusClass::Building).all = ~0u;
        // The player has seen the whole map and sees it still.
        for (int32_t cell = 0; cell < kMapCellCount; ++cell)
            map_.CellAt(static_cast<CellNumber>(cell)).flags |= kCellVisible | kCellMapped;
        player_side_.Make(HouseId::kGoodGuy);
        ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
        RecordAttachedAnims(
            [](const AttachedAnimCall& call) { log.push_back("anim " + std::to_string(call.type_id)); });
    }
    void TearDown() override {
        InstallFrontEndServices(NullFrontEndServices());
        ResetHouseState();
        RecordAttachedAnims(nullptr);
        EmptyObjectLists();
        player_side_.Release();
        GameRunning = false;
        world_.End();
    }

    // An aircraft of the type at the centre of a cell, flying (altitude 24) or landed (0).
    Aircraft* Place(int32_t type, HouseId house, int32_t column, int32_t row,
                    int32_t altitude = kFlightHeight, Facing facing = 0) {
        Aircraft* aircraft = CreateAircraft(type, house);
        EXPECT_NE(aircraft, nullptr);
        aircraft->altitude = altitude;
        EXPECT_TRUE(aircraft->PlaceOnMap(CellToCoord(CellXY(column, row)), facing));
        return aircraft;
    }
    // A building as the scenario puts it down, its top-left cell at (column, row).
    static Building* Standing(int32_t type, HouseId house, int32_t column, int32_t row) {
        ++ScenarioSetupDepth;
        Building* b = new Building(type, house);
        const bool placed = b->PlaceOnMap(CellToCoord(CellXY(column, row)), 0);
        --ScenarioSetupDepth;
        EXPECT_TRUE(placed);
        return b;
    }
    // A helipad as the scenario puts it down, without the aircraft that comes with it (sent away).
    static Building* EmptyPad(HouseId house, int32_t column, int32_t row) {
        Building* pad = Standing(BuildingId::kHpad, house, column, row);
        if (Aircraft* own = AsAircraft(pad->contact)) {
            pad->TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
            own->RemoveFromMap();
            own->Delete();
        }
        EXPECT_EQ(pad->contact, nullptr);
        return pad;
    }
    bool Stands(const GameObject& object, CellNumber cell) {
        for (GameObject* o = map_.CellAt(cell).occupiers; o != nullptr; o = o->next)
            if (o == &object) return true;
        return false;
    }
    void Frame(Aircraft& aircraft) {
        ++GameFrame;
        aircraft.AI();
    }
    // The projectiles fired so far: the tests step only the aircraft, so every one is still in flight.
    static int32_t Shots() { return BulletPool.LiveCount(); }
    static int32_t Count(const std::string& entry) {
        int32_t n = 0;
        for (const std::string& e : log) n += e == entry;
        return n;
    }

    static inline std::vector<std::string> log;
    CellMap map_;
    TestWorld world_;         // begun first in SetUp, ended last in TearDown
    PlayerSide player_side_;  // side 0 the local player's
};

TEST_F(AircraftTest, TypeTable) {
    struct Row {
        const char* name;
        int32_t id;
        bool fixed_wing;
        bool rotor;
        int32_t pips;
        int32_t repair_cost;
    };
    // Repair cost: ((cost / (strength / 2)) * 102 + 128) / 256.
    const Row rows[] = {
        {"TRAN", 0, false, true, 5, (1500 / 45 * 102 + 128) / 256},
        {"A10", 1, true, false, 5, (800 / 30 * 102 + 128) / 256},
        {"HELI", 2, false, true, 5, (1200 / 62 * 102 + 128) / 256},
        {"C17", 3, true, false, 0, (800 / 12 * 102 + 128) / 256},
        {"ORCA", 4, false, false, 5, (1200 / 62 * 102 + 128) / 256},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AircraftTypeFromName(row.name), row.id);
        const AircraftType* type = AircraftTypeAt(row.id);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->IniName(), row.name);
        EXPECT_EQ(type->IsFixedWing(), row.fixed_wing);
        EXPECT_EQ(type->HasAircraftFlag(AircraftFlag::kRotor), row.rotor);
        EXPECT_EQ(type->MaxPips(), row.pips);
        EXPECT_EQ(type->RepairCost(), row.repair_cost);
        EXPECT_EQ(type->RepairStep(), 2);
        EXPECT_FALSE(type->CreateAndPlace(HouseId::kGoodGuy, CellXY(5, 5)));
    }
    EXPECT_EQ(AircraftTypeFromName("heli"), 2);
    EXPECT_EQ(AircraftTypeFromName("HELIX"), -1);
    EXPECT_EQ(AircraftTypeFromName(nullptr), -1);
    EXPECT_EQ(AircraftTypeAt(5), nullptr);
    EXPECT_EQ(AircraftTypeAt(-1), nullptr);
    // The cargo planes and the transport carry passengers; the bomber is not selectable.
    EXPECT_TRUE(AircraftTypeAt(AircraftId::kCargoPlane)->IsTransporter());
    EXPECT_TRUE(AircraftTypeAt(AircraftId::kTransport)->IsTransporter());
    EXPECT_FALSE(AircraftTypeAt(AircraftId::kBomber)->HasFlag(ObjectTypeFlag::kSelectable));
    // The price the helipad's own cost is figured from.
    EXPECT_EQ(AircraftTypeAt(AircraftId::kOrca)->cost, 1200);
    const BuildingType* pad = BuildingTypeAt(BuildingId::kHpad);
    EXPECT_EQ(pad->OwnCost(), pad->Cost() - 1200);
}

TEST_F(AircraftTest, DerivedNumbers) {
    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kGoodGuy, 10, 10);
    const Coordinate at = heli->coord;
    // Raised by (altitude * 256 - 12) / 24: about a cell at flight height, nothing on the ground.
    EXPECT_EQ(heli->TargetCoord(), MakeCoord(CoordX(at), CoordY(at) - 255));
    EXPECT_EQ(heli->SortCoord(), MakeCoord(CoordX(at), CoordY(at) + 128));
    EXPECT_EQ(heli->ScanRange(-1), -1);
    EXPECT_EQ(heli->ScanRange(1), 10240);
    EXPECT_EQ(heli->ScanRange(0), 5120);
    // Pips of ammunition: 15 of 15 is 5, a single round still shows one, none shows none.
    const int32_t ammo_pips[][2] = {{15, 5}, {8, 3}, {1, 1}, {0, 0}};
    for (const auto& row : ammo_pips) {
        heli->ammo = row[0];
        EXPECT_EQ(heli->PipCount(), row[1]) << row[0];
    }
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kGoodGuy, 20, 20, 0);
    EXPECT_EQ(tran->TargetCoord(), tran->coord);
    Infantry* rider = CreateInfantry(0, HouseId::kGoodGuy);
    CargoAttach(tran->cargo, rider);
    EXPECT_EQ(tran->PipCount(), 1);
}

// Climbing from a pad cell and landing at the destination: the altitude changes by one a frame, the
// take-off speeds come at 16, 20 and 24, the draw layer and the footprint change at 15.
TEST_F(AircraftTest, TakeOffFlightAndLandingSchedule) {
    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kGoodGuy, 10, 10, 0);
    const CellNumber start = CellXY(10, 10);
    const CellNumber goal = CellXY(16, 10);
    EXPECT_TRUE(Stands(*heli, start));
    EXPECT_EQ(heli->Layer(), 0);
    heli->destination = CellToTarget(goal);
    heli->AssignMission(Mission::Move);
    log.clear();

    int32_t previous_altitude = 0;
    int32_t speed_at[256] = {};
    int32_t layer_change_altitude = -1;
    for (int32_t frame = 0; frame < 60 && heli->altitude < kFlightHeight; ++frame) {
        Frame(*heli);
        EXPECT_LE(heli->altitude - previous_altitude, 1);
        EXPECT_GE(heli->altitude, previous_altitude);
        if (heli->Layer() == 2 && layer_change_altitude < 0) layer_change_altitude = heli->altitude;
        if (speed_at[heli->speed] == 0) speed_at[heli->speed] = heli->altitude;
        previous_altitude = heli->altitude;
    }
    ASSERT_EQ(heli->altitude, kFlightHeight);
    Frame(*heli);
    if (speed_at[heli->speed] == 0) speed_at[heli->speed] = heli->altitude;
    // The step sees the altitude before the frame's climb: 32 at 16, 64 at 20, full speed at 24.
    EXPECT_EQ(speed_at[32], 17);
    EXPECT_EQ(speed_at[64], 21);
    EXPECT_EQ(speed_at[255], 24);
    EXPECT_EQ(layer_change_altitude, 16);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DisplayLayerHolding(heli), 2);  // and no longer on the ground layer
    EXPECT_FALSE(Stands(*heli, start));
    EXPECT_FALSE(heli->IsTakingOff());

    log.clear();
    int32_t lowest_moving = kFlightHeight;
    int32_t ground_layer_altitude = -1;
    for (int32_t frame = 0; frame < 400 && !(heli->altitude == 0 && !heli->IsLanding()); ++frame) {
        Frame(*heli);
        if (heli->IsLanding() && heli->flight.speed != 0 && heli->altitude < lowest_moving)
            lowest_moving = heli->altitude;
        if (heli->Layer() == 0 && ground_layer_altitude < 0) ground_layer_altitude = heli->altitude;
    }
    EXPECT_EQ(heli->altitude, 0);
    EXPECT_EQ(CoordToCell(heli->coord), goal);
    EXPECT_LE(CoordDistance(heli->coord, CellToCoord(goal)), 16);
    EXPECT_GT(lowest_moving, 11);  // no speed below altitude 12
    EXPECT_EQ(ground_layer_altitude, 15);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DisplayLayerHolding(heli), 0);
    EXPECT_LT(DisplayLayers[2].Find(heli), 0);
    EXPECT_TRUE(Stands(*heli, goal));
    EXPECT_FALSE(TargetIsSet(heli->destination));
    ++GameFrame;
    heli->AI();
    EXPECT_EQ(heli->GetMission(), Mission::Guard);
}

// A helicopter coming down on a cell that became blocked climbs again and stays in the air layer.
// The player's aircraft may not enter a cell outside the playable area or one the player has not
// seen; while the scenario sets up (a delivery by air, the scenario's own aircraft) any cell of the
// map takes it, so that aircraft entering at the map's edge arrive.
TEST_F(AircraftTest, DeliveriesPlaceAircraftOutsideThePlayableAreaAndUnseenCells) {
    // The player sees the map from column 10 on only.
    for (int32_t cell = 0; cell < kMapCellCount; ++cell) {
        if (cell % 64 < 10) map_.CellAt(static_cast<CellNumber>(cell)).flags &= ~kCellVisible;
    }
    struct Case {
        int32_t column;
        bool setting_up;
        PassResult result;
    };
    const Case cases[] = {
        {0, false, PassResult::Blocked},  // outside the playable area
        {5, false, PassResult::Blocked},  // not seen by the player
        {20, false, PassResult::Free},    //
        {0, true, PassResult::Free},      // the edge cell of a delivery
        {5, true, PassResult::Free},
    };
    Aircraft* aircraft = CreateAircraft(AircraftId::kOrca, HouseId::kGoodGuy);
    ASSERT_NE(aircraft, nullptr);
    for (const Case& c : cases) {
        ScenarioSetupDepth += c.setting_up ? 1 : 0;
        EXPECT_EQ(aircraft->CanEnterCell(CellXY(c.column, 30), -1), c.result)
            << c.column << " " << c.setting_up;
        ScenarioSetupDepth -= c.setting_up ? 1 : 0;
    }
    ++ScenarioSetupDepth;
    EXPECT_TRUE(aircraft->PlaceOnMap(CellToCoord(CellXY(0, 30)), 192));
    --ScenarioSetupDepth;
}

TEST_F(AircraftTest, DescentOntoABlockedCellClimbsBack) {
    Aircraft* heli = Place(AircraftId::kOrca, HouseId::kBadGuy, 30, 30);
    heli->altitude = 16;
    heli->SetFlightFlag(FlightFlag::kLanding, true);
    map_.CellAt(CellXY(30, 30)).land = LandType::Rock;
    log.clear();
    heli->AssignMission(Mission::Sleep);
    Frame(*heli);
    EXPECT_EQ(heli->altitude, 16);
    EXPECT_EQ(heli->Layer(), 2);
    EXPECT_TRUE(heli->IsTakingOff());
    EXPECT_FALSE(heli->IsLanding());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Stands(*heli, CellXY(30, 30)));
}

TEST_F(AircraftTest, DamageIsHalvedWhileAirborne) {
    struct Row {
        int32_t altitude;
        int32_t damage;
        int32_t loss;
    };
    const Row rows[] = {{kFlightHeight, 40, 20}, {10, 41, 20}, {0, 40, 40}};
    for (const Row& row : rows) {
        Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kBadGuy, 20, 20, row.altitude);
        int32_t damage = row.damage;
        // Warhead 4 at the point of impact takes the whole damage from every armour.
        EXPECT_EQ(heli->TakeDamage(damage, 0, 4, nullptr), DamageResult::Damaged);
        EXPECT_EQ(heli->strength, 125 - row.loss) << row.altitude;
        heli->Delete();
    }
}

// A destroyed transport takes its passengers with it, leaves a fireball and gives back its slot.
TEST_F(AircraftTest, DestroyedTransportKillsItsPassengers) {
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kBadGuy, 20, 20, 0);
    CargoAttach(tran->cargo, CreateInfantry(0, HouseId::kBadGuy));
    CargoAttach(tran->cargo, CreateInfantry(1, HouseId::kBadGuy));
    ASSERT_EQ(InfantryPool.LiveCount(), 2);
    int32_t damage = 500;
    EXPECT_EQ(tran->TakeDamage(damage, 0, 0, nullptr), DamageResult::Destroyed);
    EXPECT_EQ(AircraftPool.LiveCount(), 0);
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
    EXPECT_EQ(Count("anim 0"), 1);
    EXPECT_FALSE(Stands(*tran, CellXY(20, 20)));
}

// Objects that end their lives off the map (passengers of a transport shot down, an aircraft never
// placed) leave their team: the team must not keep pointing at their slots.
TEST_F(AircraftTest, TeamMembersEndingOffTheMapLeaveTheirTeam) {
    RealTeam team(HouseId::kBadGuy,
                  {InfantryTypeAt(0), InfantryTypeAt(1), AircraftTypeAt(AircraftId::kTransport)});
    ASSERT_NE(team.get(), nullptr);
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kBadGuy, 20, 20, 0);
    Infantry* first = CreateInfantry(0, HouseId::kBadGuy);
    Infantry* second = CreateInfantry(1, HouseId::kBadGuy);
    ASSERT_TRUE(team.Join(first));
    ASSERT_TRUE(team.Join(second));
    CargoAttach(tran->cargo, first);
    CargoAttach(tran->cargo, second);
    int32_t damage = 500;
    ASSERT_EQ(tran->TakeDamage(damage, 0, 0, nullptr), DamageResult::Destroyed);
    EXPECT_EQ(team->member_count, 0);
    EXPECT_EQ(team->first_member, nullptr);

    // A transport deleted before it was ever placed (a delivery that found no room) takes its
    // passengers with it.
    Aircraft* unplaced = CreateAircraft(AircraftId::kTransport, HouseId::kBadGuy);
    Infantry* aboard = CreateInfantry(0, HouseId::kBadGuy);
    ASSERT_TRUE(team.Join(unplaced));
    ASSERT_TRUE(team.Join(aboard));
    CargoAttach(unplaced->cargo, aboard);
    EXPECT_EQ(team->member_count, 2);
    delete unplaced;
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
    EXPECT_EQ(team->member_count, 0);
    EXPECT_EQ(team->first_member, nullptr);
    EXPECT_TRUE(TeamMemberChainsAreSound());
}

// The bomber drops its three bombs a load, reloads twice, and after the third load retreats off the
// map, where it leaves the game.
TEST_F(AircraftTest, BomberDropsThreeLoadsThenRetreats) {
    Aircraft* a10 = Place(AircraftId::kBomber, HouseId::kBadGuy, 8, 30, kFlightHeight, 64);
    a10->AssignTarget(CellToTarget(CellXY(30, 30)));
    a10->AssignMission(Mission::Hunt);
    int32_t frame = 0;
    for (; frame < 3000 && a10->GetMission() != Mission::Retreat; ++frame) Frame(*a10);
    ASSERT_EQ(a10->GetMission(), Mission::Retreat);
    EXPECT_EQ(Shots(), 9);
    EXPECT_EQ(a10->reloads, 0);
    EXPECT_EQ(a10->ammo, 0);
    for (; frame < 6000 && AsAircraft(a10) != nullptr; ++frame) Frame(*a10);
    EXPECT_EQ(AsAircraft(a10), nullptr);
    EXPECT_EQ(AircraftPool.LiveCount(), 0);
    EXPECT_EQ(Shots(), 9);
}

// A transport ordered to unload at a cell flies there, lands, and lets its passengers out one by one
// toward the cells beside it, then goes back to guarding.
TEST_F(AircraftTest, TransportFliesLandsAndUnloads) {
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kGoodGuy, 10, 10);
    Infantry* first = CreateInfantry(0, HouseId::kGoodGuy);
    Infantry* second = CreateInfantry(2, HouseId::kGoodGuy);
    CargoAttach(tran->cargo, second);
    CargoAttach(tran->cargo, first);
    const CellNumber drop = CellXY(14, 13);
    tran->destination = CellToTarget(drop);
    tran->AssignMission(Mission::Unload);
    tran->CommenceMission();
    std::vector<int32_t> exits;
    for (int32_t frame = 0; frame < 800 && tran->GetMission() == Mission::Unload; ++frame) {
        Frame(*tran);
        for (Infantry* rider : {first, second}) {
            // Each passenger walks clear of the ramp and signs off at once.
            if (!rider->IsOffMap() && rider->contact == tran)
                rider->SendRadio(RadioMessage::OverAndOut, nullptr);
        }
        if (exits.size() < 2 && tran->cargo.count + exits.size() < 2)
            exits.push_back(static_cast<int32_t>(GameFrame));
    }
    EXPECT_EQ(tran->GetMission(), Mission::Guard);
    EXPECT_EQ(tran->altitude, 0);
    EXPECT_EQ(CoordToCell(tran->coord), drop);
    EXPECT_TRUE(Stands(*tran, drop));
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_EQ(exits[1] - exits[0], 10);
    EXPECT_EQ(tran->cargo.count, 0);
    for (Infantry* rider : {first, second}) {
        EXPECT_FALSE(rider->IsOffMap());
        EXPECT_EQ(rider->queued_mission, Mission::Move);
        // South of the transport first.
        EXPECT_EQ(rider->destination, CellToTarget(drop + 64));
    }
}

// The search around a cell where it may not land starts in a random one of the eight directions and
// takes the first free cell of the nearest ring; cells another aircraft is heading for do not count.
TEST_F(AircraftTest, LandingSpotSearchFromASeededDirection) {
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kGoodGuy, 10, 10);
    const CellNumber blocked = CellXY(30, 30);
    map_.CellAt(blocked).land = LandType::Rock;
    for (const uint32_t seed : {1u, 7u, 99u, 2024u}) {
        SeedRandomNumbers(seed);
        const int32_t direction = RandomBetween(0, 7);
        SeedRandomNumbers(seed);
        EXPECT_EQ(tran->FindLandingSpot(CellToTarget(blocked)),
                  CellToTarget(static_cast<CellNumber>(blocked + AdjacentCellOffset[direction])))
            << seed;
    }
    // A free spot is taken as it is, without a draw.
    SeedRandomNumbers(5);
    const uint32_t before = RandomLibraryState;
    EXPECT_EQ(tran->FindLandingSpot(CellToTarget(CellXY(31, 31))), CellToTarget(CellXY(31, 31)));
    EXPECT_EQ(RandomLibraryState, before);

    // The whole first ring blocked or claimed by another aircraft: the second ring.
    SeedRandomNumbers(7);
    const int32_t direction = RandomBetween(0, 7);
    for (int32_t d = 0; d < 8; ++d) {
        if (d != direction)
            map_.CellAt(static_cast<CellNumber>(blocked + AdjacentCellOffset[d])).land = LandType::Rock;
    }
    Aircraft* other = Place(AircraftId::kHelicopter, HouseId::kBadGuy, 50, 50);
    other->destination = CellToTarget(static_cast<CellNumber>(blocked + AdjacentCellOffset[direction]));
    SeedRandomNumbers(7);
    const Target spot = tran->FindLandingSpot(CellToTarget(blocked));
    EXPECT_EQ(CellDistance(TargetToCellNumber(spot), blocked), 2);
    EXPECT_NE(spot, other->destination);

    // Nothing inside the map within 15 rings: the target itself.
    map_.SetMapBounds(30, 30, 1, 1);
    EXPECT_EQ(tran->FindLandingSpot(CellToTarget(blocked)), CellToTarget(blocked));
}

// A cargo plane that finds no airfield to take it leaves on a random heading, unless its side keeps
// its cargo planes; leaving the map, it refunds each passenger's price.
TEST_F(AircraftTest, CargoPlaneWithoutAirfieldRetreatsAndRefundsItsCargo) {
    // The side's alerted flag keeps its cargo planes waiting.
    House* side = &TestSides::Side(HouseId::kBadGuy);
    side->Set(HouseFlag::kAlerted, true);
    Aircraft* c17 = Place(AircraftId::kCargoPlane, HouseId::kBadGuy, 10, 10);
    c17->SetCombatFlag(CombatFlag::kArriving, true);
    CargoAttach(c17->cargo, CreateInfantry(2, HouseId::kBadGuy));  // E3, 300 credits
    c17->AssignMission(Mission::Unload);
    c17->CommenceMission();

    SeedRandomNumbers(77);
    uint32_t before = RandomLibraryState;
    Frame(*c17);
    EXPECT_EQ(c17->GetMission(), Mission::Unload);
    EXPECT_EQ(RandomLibraryState, before);
    EXPECT_EQ(c17->mission_timer.Remaining(), 45);

    side->Set(HouseFlag::kAlerted, false);
    GameFrame += 45;
    SeedRandomNumbers(77);
    const int32_t heading = RandomBetween(0, 254);
    SeedRandomNumbers(77);
    Frame(*c17);
    EXPECT_EQ(c17->GetMission(), Mission::Retreat);
    EXPECT_EQ(c17->facing.desired, heading);

    for (int32_t frame = 0; frame < 2000 && AsAircraft(c17) != nullptr; ++frame) Frame(*c17);
    EXPECT_EQ(AsAircraft(c17), nullptr);
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
    EXPECT_EQ(TestSides::MoneyOf(HouseId::kBadGuy), 300);  // the passenger's price paid back
}

// A helipad that lets an aircraft out sets it down on the pad, landed and tied to it.
TEST_F(AircraftTest, HelipadSetsItsAircraftDownLanded) {
    Building* pad = EmptyPad(HouseId::kGoodGuy, 20, 20);
    Aircraft* orca = CreateAircraft(AircraftId::kOrca, HouseId::kGoodGuy);
    ASSERT_EQ(orca->altitude, kFlightHeight);
    log.clear();
    EXPECT_EQ(pad->ExitObject(orca), 2);
    EXPECT_EQ(orca->altitude, 0);
    EXPECT_EQ(orca->Layer(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DisplayLayerHolding(orca), 0);
    EXPECT_EQ(orca->coord, pad->DockingCoord());
    EXPECT_EQ(orca->body.current, 32);
    EXPECT_EQ(orca->contact, pad);
    EXPECT_TRUE(orca->HasCombatFlag(CombatFlag::kTethered));
    EXPECT_EQ(orca->speed, 0);
}

// A flying helicopter sent into a helipad flies over it, lands on it and reports in.
TEST_F(AircraftTest, HelicopterEntersAHelipad) {
    Building* pad = EmptyPad(HouseId::kBadGuy, 30, 20);
    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kBadGuy, 20, 30);
    heli->destination = pad->AsTarget();
    heli->AssignMission(Mission::Enter);
    heli->CommenceMission();
    for (int32_t frame = 0; frame < 800 && !(heli->altitude == 0 && !heli->IsLanding()); ++frame)
        Frame(*heli);
    Frame(*heli);  // the landing step reports in
    EXPECT_EQ(heli->altitude, 0);
    EXPECT_EQ(heli->contact, pad);
    EXPECT_EQ(pad->contact, heli);
    EXPECT_LE(CoordDistance(heli->coord, pad->DockingCoord()), 16);
    EXPECT_EQ(pad->queued_mission, Mission::Repair);
    EXPECT_TRUE(Stands(*heli, CoordToCell(heli->coord)));
}

// On the ground, a computer side's damaged helicopter with the money goes to a repair facility (an
// allied one will do); one out of ammunition goes to a helipad of its own side only.
TEST_F(AircraftTest, ComputerHelicopterSeeksRepairThenItsOwnHelipad) {
    Building* allied_fix = Standing(BuildingId::kFix, HouseId::kNeutral, 40, 40);
    Building* allied_pad = EmptyPad(HouseId::kNeutral, 10, 40);
    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kBadGuy, 30, 30, 0);
    heli->contact = nullptr;
    heli->strength = 62;  // health ratio 127

    TestSides::SetMoney(HouseId::kBadGuy, 99);
    heli->MissionGuard();
    EXPECT_EQ(heli->queued_mission, Mission::None);
    TestSides::SetMoney(HouseId::kBadGuy, 100);
    EXPECT_EQ(heli->MissionGuard(), 1);
    EXPECT_EQ(heli->queued_mission, Mission::Enter);
    EXPECT_EQ(heli->destination, allied_fix->AsTarget());

    heli->queued_mission = Mission::None;
    heli->destination = kNoTarget;
    heli->strength = 125;
    heli->ammo = 0;
    EXPECT_EQ(heli->MissionGuard(), 45);  // the only helipad is an ally's: it rises instead
    EXPECT_NE(heli->destination, allied_pad->AsTarget());
    Building* own_pad = EmptyPad(HouseId::kBadGuy, 50, 10);
    heli->queued_mission = Mission::None;
    heli->altitude = 0;
    heli->flight_flags = 0;
    EXPECT_EQ(heli->MissionGuard(), 1);
    EXPECT_EQ(heli->queued_mission, Mission::Enter);
    EXPECT_EQ(heli->destination, own_pad->AsTarget());
}

// A helicopter attacks from a free point inside its weapon's reach and fires until its ammunition is
// spent, then goes idle.
TEST_F(AircraftTest, HelicopterAttacksFromAPositionUntilOutOfAmmunition) {
    Aircraft* orca = Place(AircraftId::kOrca, HouseId::kBadGuy, 10, 30, 0);
    const Target aim = CellToTarget(CellXY(30, 30));
    orca->AssignTarget(aim);
    orca->AssignMission(Mission::Attack);
    orca->CommenceMission();
    int32_t frame = 0;
    for (; frame < 2000 && Shots() == 0; ++frame) Frame(*orca);
    ASSERT_EQ(Shots(), 1);
    // At the centre of the cell of a point 1024 - 384 from the target: inside the weapon's reach.
    const int32_t distance = CoordDistance(orca->coord, TargetToCoord(aim));
    EXPECT_GE(distance, 384);
    EXPECT_LE(distance, 1024);
    EXPECT_LE(CoordDistance(orca->coord, CellToCoord(CoordToCell(orca->coord))), 16);
    EXPECT_EQ(orca->altitude, kFlightHeight);
    for (; frame < 4000 && orca->ammo > 0; ++frame) Frame(*orca);
    EXPECT_EQ(Shots(), 6);
    for (int32_t i = 0; i < 100; ++i) Frame(*orca);
    EXPECT_EQ(orca->GetMission(), Mission::Move);
}

// Voice replies come from a generator of their own: ordering a move never moves the shared ones.
TEST_F(AircraftTest, VoicesDrawFromTheirOwnGenerator) {
    static std::vector<int32_t> voices;
    voices.clear();
    RecordGameSounds([](const GameSoundCall& call) {
        if (call.kind == GameSoundKind::Voice) voices.push_back(call.id);
    });
    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kGoodGuy, 10, 10);
    const uint8_t table = NextTableRandom();
    SeedRandomNumbers(1234);
    const uint32_t seeded = RandomLibraryState;
    for (int32_t i = 0; i < 20; ++i) {
        heli->VoiceMove();
        heli->VoiceAttack();
        heli->VoiceSelect();
    }
    EXPECT_EQ(RandomLibraryState, seeded);
    SeedRandomNumbers(1234);
    EXPECT_EQ(NextTableRandom(), table);
    ASSERT_EQ(voices.size(), 60u);
    for (size_t i = 0; i < voices.size(); i += 3) {
        EXPECT_TRUE(voices[i] == 22 || voices[i] == 19 || voices[i] == 20);
        EXPECT_TRUE(voices[i + 1] == 20 || voices[i + 1] == 19 || voices[i + 1] == 32);
        EXPECT_TRUE(voices[i + 2] == 31 || voices[i + 2] == 30 || voices[i + 2] == 32 || voices[i + 2] == 21);
    }
    // Selecting and ordering answer only when asked to: the attack order with an attack reply, any
    // other with a move reply.
    const struct {
        VoiceReply reply;
        Mission mission;
        size_t replies;
    } rows[] = {{VoiceReply::Silent, Mission::Attack, 0},
                {VoiceReply::Spoken, Mission::Attack, 2},
                {VoiceReply::Spoken, Mission::Move, 2}};
    for (const auto& row : rows) {
        voices.clear();
        EXPECT_TRUE(heli->Select(row.reply));
        EXPECT_TRUE(heli->OrderMission(row.mission, kNoTarget, heli->AsTarget(), row.reply));
        heli->Unselect();
        ASSERT_EQ(voices.size(), row.replies) << "spoken " << (row.reply == VoiceReply::Spoken);
        if (row.replies == 0) continue;
        const int32_t reply = voices[1];
        if (row.mission == Mission::Attack) {
            EXPECT_TRUE(reply == 20 || reply == 19 || reply == 32) << reply;
        } else {
            EXPECT_TRUE(reply == 22 || reply == 19 || reply == 20) << reply;
        }
    }
    OutgoingEventList.Reset();
    RecordGameSounds(nullptr);
}

// The radio answers that depend on the aircraft's state.
TEST_F(AircraftTest, RadioAnswers) {
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kGoodGuy, 10, 10, 0);
    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kGoodGuy, 20, 10);
    Infantry* own = CreateInfantry(0, HouseId::kGoodGuy);
    Infantry* foreign = CreateInfantry(0, HouseId::kBadGuy);
    tran->contact = nullptr;
    int32_t none = 0;
    // May I become a passenger: a transport with room and no contact, for its own side.
    EXPECT_EQ(tran->ReceiveRadio(own, RadioMessage::MayIBecomePassenger, &none), RadioMessage::Roger);
    EXPECT_EQ(tran->ReceiveRadio(foreign, RadioMessage::MayIBecomePassenger, &none),
              RadioMessage::UnableToComply);
    EXPECT_EQ(heli->ReceiveRadio(own, RadioMessage::MayIBecomePassenger, &none),
              RadioMessage::UnableToComply);
    // Do you need to move: not with a destination, nor while climbing or descending.
    heli->destination = kNoTarget;
    EXPECT_EQ(heli->ReceiveRadio(own, RadioMessage::NeedToMove, &none), RadioMessage::Roger);
    heli->SetFlightFlag(FlightFlag::kLanding, true);
    EXPECT_EQ(heli->ReceiveRadio(own, RadioMessage::NeedToMove, &none), RadioMessage::UnableToComply);
    heli->SetFlightFlag(FlightFlag::kLanding, false);
    // Prepared to fight: airborne with ammunition left, or landed with a full load.
    const struct {
        int32_t altitude;
        int32_t ammo;
        RadioMessage answer;
    } rows[] = {{kFlightHeight, 1, RadioMessage::Roger},
                {kFlightHeight, 0, RadioMessage::UnableToComply},
                {0, 15, RadioMessage::Roger},
                {0, 14, RadioMessage::UnableToComply}};
    for (const auto& row : rows) {
        heli->altitude = row.altitude;
        heli->ammo = row.ammo;
        EXPECT_EQ(heli->ReceiveRadio(own, RadioMessage::PreparedToFight, &none), row.answer)
            << row.altitude << " " << row.ammo;
    }
    heli->AssignTarget(CellToTarget(CellXY(40, 40)));
    EXPECT_EQ(heli->ReceiveRadio(own, RadioMessage::PreparedToFight, &none), RadioMessage::UnableToComply);
    // A passenger boarding fills the hold: the fifth shuts the ramp.
    tran->door.Open(4, 5);
    for (int32_t i = 0; i < 4; ++i) CargoAttach(tran->cargo, CreateInfantry(0, HouseId::kGoodGuy));
    EXPECT_EQ(tran->ReceiveRadio(own, RadioMessage::ImAPassenger, &none), RadioMessage::AttachToTransport);
    EXPECT_EQ(tran->door.state, DoorAnimator::kClosing);
}

// The drawing: the body frame by the body facing, the shadow below, the raised and bobbing body, and
// the rotor above it; the attack craft shows its fast frames at speed.
TEST_F(AircraftTest, DrawingOfBodyShadowAndRotor) {
    struct Shape {
        const void* shape;
        int32_t frame;
        int32_t x;
        int32_t y;
        uint32_t flags;
    };
    static std::vector<Shape> drawn;
    drawn.clear();
    static const uint8_t body_shape[4] = {};
    static const uint8_t rotor_shape[4] = {};
    SetFrontEndEntry(&FrontEndServices::draw_shape,
                     [](const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t, uint32_t flags,
                        const uint8_t*, const uint8_t*) {
                         drawn.push_back({shape, frame, x, y, flags});
                     });
    auto* heli_type = const_cast<AircraftType*>(AircraftTypeAt(AircraftId::kHelicopter));
    auto* orca_type = const_cast<AircraftType*>(AircraftTypeAt(AircraftId::kOrca));
    heli_type->shape_data = body_shape;
    orca_type->shape_data = body_shape;
    RightRotorShape = rotor_shape;

    Aircraft* heli = Place(AircraftId::kHelicopter, HouseId::kGoodGuy, 10, 10, kFlightHeight, 64);
    const int32_t frame = (32 - FacingToFrame32[64]) % 32;
    const int32_t bobs[] = {0, 0, 0, 1, 1, 1, 0};  // the hover counter runs 1, 2, 3 ...
    for (const int32_t bob : bobs) {
        drawn.clear();
        heli->Draw(100, 100, 2);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[0].frame, frame);  // shadow
        EXPECT_EQ(drawn[0].x, 101);
        EXPECT_EQ(drawn[0].y, 102);
        EXPECT_EQ(drawn[1].frame, frame);  // body
        EXPECT_EQ(drawn[1].y, 100 + bob - kFlightHeight);
        EXPECT_EQ(drawn[2].shape, rotor_shape);
        EXPECT_EQ(drawn[2].frame, heli->hover % 4);
        EXPECT_EQ(drawn[2].y, 100 - kFlightHeight - 2);
    }
    // Landed: no bob, the slow rotor frames drawn translucent.
    heli->altitude = 0;
    drawn.clear();
    heli->Draw(100, 100, 2);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].y, 100);
    EXPECT_EQ(drawn[2].frame, heli->hover % 8 + 4);
    EXPECT_NE(drawn[2].flags & 0x1000, 0u);

    Aircraft* orca = Place(AircraftId::kOrca, HouseId::kGoodGuy, 20, 20, kFlightHeight, 64);
    drawn.clear();
    orca->Draw(50, 50, 2);
    ASSERT_EQ(drawn.size(), 2u);  // no rotor
    EXPECT_EQ(drawn[1].frame, frame + 32);
    orca->SetSpeed(0);
    drawn.clear();
    orca->Draw(50, 50, 2);
    EXPECT_EQ(drawn[1].frame, frame);

    heli_type->shape_data = nullptr;
    orca_type->shape_data = nullptr;
    RightRotorShape = nullptr;
}

// The factory of an aircraft type: a helipad of the house whose design side may own the type, the
// primary one before any other, none being sold, and only where the house may build the type.
TEST_F(AircraftTest, FactoryOfAnAircraftType) {
    const AircraftType& orca = *AircraftTypeAt(AircraftId::kOrca);        // owners without side 1
    const AircraftType& heli = *AircraftTypeAt(AircraftId::kHelicopter);  // owners without side 0
    Building* first = Standing(BuildingId::kHpad, HouseId::kBadGuy, 10, 10);
    Building* second = Standing(BuildingId::kHpad, HouseId::kBadGuy, 20, 10);
    Standing(BuildingId::kHpad, HouseId::kNeutral, 30, 10);
    first->design_side = HouseId::kGoodGuy;
    second->design_side = HouseId::kGoodGuy;
    EXPECT_EQ(orca.FindFactory(HouseId::kBadGuy, false), second);  // the last one found
    EXPECT_EQ(heli.FindFactory(HouseId::kBadGuy, false), nullptr);
    first->SetCombatFlag(CombatFlag::kPrimary, true);
    EXPECT_EQ(orca.FindFactory(HouseId::kBadGuy, false), first);
    first->SetMission(Mission::Selling);
    EXPECT_EQ(orca.FindFactory(HouseId::kBadGuy, false), second);
    EXPECT_EQ(orca.FindFactory(HouseId::kSpecial), nullptr);
    // A human side without the helipad's prerequisite on the map may not build the craft.
    HumanSide side(HouseId::kBadGuy, 99);
    ASSERT_TRUE(side.made());
    EXPECT_EQ(orca.FindFactory(HouseId::kBadGuy, false), second);
    EXPECT_EQ(orca.FindFactory(HouseId::kBadGuy), nullptr);
    side->Census(CensusClass::Building).on_map = CensusBit(BuildingId::kHpad);
    EXPECT_EQ(orca.FindFactory(HouseId::kBadGuy), second);
}

// A soldier trying to board a landed transport is sent to the free cell beside it, or, standing there
// already, to the transport itself; a flying transport only says yes.
TEST_F(AircraftTest, BoardingSoldierIsGuidedToTheRamp) {
    Aircraft* tran = Place(AircraftId::kTransport, HouseId::kGoodGuy, 20, 20, 0);
    tran->contact = nullptr;
    Infantry* far = CreateInfantry(0, HouseId::kGoodGuy);
    ASSERT_TRUE(far->PlaceOnMap(CellToCoord(CellXY(24, 20)), 0));
    far->destination = kNoTarget;
    int32_t none = 0;
    EXPECT_EQ(tran->ReceiveRadio(far, RadioMessage::TryingToLoad, &none), RadioMessage::Roger);
    EXPECT_EQ(tran->door.state, DoorAnimator::kOpening);
    EXPECT_EQ(far->destination, CellToTarget(CellXY(20, 21)));  // south of the transport

    Infantry* near = CreateInfantry(0, HouseId::kGoodGuy);
    ASSERT_TRUE(near->PlaceOnMap(CellToCoord(CellXY(20, 21)), 0));
    near->destination = kNoTarget;
    EXPECT_EQ(tran->ReceiveRadio(near, RadioMessage::TryingToLoad, &none), RadioMessage::Roger);
    EXPECT_EQ(near->destination, tran->AsTarget());

    Aircraft* flying = Place(AircraftId::kTransport, HouseId::kGoodGuy, 40, 40);
    Infantry* below = CreateInfantry(0, HouseId::kGoodGuy);
    EXPECT_EQ(flying->ReceiveRadio(below, RadioMessage::TryingToLoad, &none), RadioMessage::Roger);
    EXPECT_EQ(flying->door.state, DoorAnimator::kClosed);
}

}  // namespace
