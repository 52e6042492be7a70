#include <gtest/gtest.h>

#include "core/random.h"
#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "tests/objects/building_fixture.h"
#include "tests/objects/human_side.h"
#include "world/cell.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/team.h"
#include "world/team_type.h"

namespace {

// Runs the frame logic until the build-up has ended (at most 200 frames).
void FinishBuildUp(Building* b) {
    for (int32_t i = 0; i < 200 && b->IsLive() && b->mission != Mission::Guard; ++i) {
        b->AI();
        ++GameFrame;
    }
}

}  // namespace

using BuildingObjectTest = BuildingTest;

TEST_F(BuildingObjectTest, ConstructionRunsTheBuildUpThenGuards) {
    House& side = Side(HouseId::kBadGuy);
    Building* b = Place(BuildingId::kGun, HouseId::kBadGuy, 10, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->anim_state, BuildingAnimState::BuildUp);
    EXPECT_EQ(b->mission, Mission::Construction);
    EXPECT_EQ(b->coord, MakeCoord(10 * 256, 10 * 256));
    EXPECT_EQ(b->CenterCoord(), MakeCoord(10 * 256 + 128, 10 * 256 + 128));
    FinishBuildUp(b);
    EXPECT_EQ(b->mission, Mission::Guard);
    EXPECT_EQ(b->anim_state, BuildingAnimState::Idle);
    EXPECT_EQ(b->facing.current, 208);
    EXPECT_EQ(side.PowerDrain(), 20);
    // During scenario set-up a building goes straight to its idle state.
    ++ScenarioSetupDepth;
    Building* c = Place(BuildingId::kGun, HouseId::kBadGuy, 20, 10);
    --ScenarioSetupDepth;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->anim_state, BuildingAnimState::Idle);
    EXPECT_EQ(c->mission, Mission::Guard);
}

TEST_F(BuildingObjectTest, AnimationStatesQueueUntilTheNextFrame) {
    Building* b = Place(BuildingId::kProc, HouseId::kBadGuy, 10, 10);
    ASSERT_NE(b, nullptr);
    FinishBuildUp(b);
    Run(b, 3);  // the guard mission has set the idle loop and waits
    ASSERT_EQ(b->anim_state, BuildingAnimState::Idle);
    b->SetAnimState(BuildingAnimState::Aux1);
    EXPECT_EQ(b->anim_state, BuildingAnimState::Idle);
    EXPECT_EQ(b->queued_state, BuildingAnimState::Aux1);
    b->AI();
    EXPECT_EQ(b->anim_state, BuildingAnimState::Aux1);
    EXPECT_EQ(b->queued_state, BuildingAnimState::None);
    EXPECT_EQ(b->anim_stage.stage, 6);
    EXPECT_EQ(b->anim_stage.rate, 4);
    // The build-up state applies at once.
    b->SetAnimState(BuildingAnimState::BuildUp);
    EXPECT_EQ(b->anim_state, BuildingAnimState::BuildUp);
    EXPECT_EQ(b->anim_stage.stage, 0);
    EXPECT_EQ(b->anim_stage.rate, 5);
    // And every state does during scenario set-up.
    ++ScenarioSetupDepth;
    b->SetAnimState(BuildingAnimState::Aux3);
    --ScenarioSetupDepth;
    EXPECT_EQ(b->anim_state, BuildingAnimState::Aux3);
    EXPECT_EQ(b->anim_stage.stage, 24);
}

TEST_F(BuildingObjectTest, PowerFollowsStrength) {
    House& side = Side(HouseId::kBadGuy);
    Building* b = Place(BuildingId::kNuke, HouseId::kBadGuy, 10, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(side.PowerOutput(), 0);
    Run(b, 1);
    EXPECT_EQ(side.PowerOutput(), 100);
    b->strength = 200;
    Run(b, 1);
    EXPECT_EQ(side.PowerOutput(), 50);
    b->strength = 400;
    Run(b, 1);
    EXPECT_EQ(side.PowerOutput(), 100);
    b->RemoveFromMap();
    EXPECT_EQ(side.PowerOutput(), 0);
}

TEST_F(BuildingObjectTest, WallBecomesAnOverlayAndLeavesNoBuilding) {
    Building* wall = new Building(BuildingId::kSbag, HouseId::kBadGuy);
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->PlaceOnMap(MakeCoord(5 * 256 + 128, 5 * 256 + 128), 0));
    EXPECT_EQ(BuildingPool.LiveCount(), 0);
    EXPECT_EQ(map_.CellAt(CellXY(5, 5)).overlay, 1);
    EXPECT_EQ(map_.CellAt(CellXY(5, 5)).owner, HouseId::kBadGuy);
}

TEST_F(BuildingObjectTest, FactoriesForAnotherSideCarryTheirDesigns) {
    Building* afld = Place(BuildingId::kAfld, HouseId::kGoodGuy, -1, -1);
    EXPECT_EQ(afld->design_side, HouseId::kBadGuy);
    EXPECT_TRUE(afld->HasBuildingFlag(BuildingFlag::kForeign));
    Building* weap = Place(BuildingId::kWeap, HouseId::kGoodGuy, -1, -1);
    EXPECT_EQ(weap->design_side, HouseId::kGoodGuy);
    EXPECT_FALSE(weap->HasBuildingFlag(BuildingFlag::kForeign));
}

TEST_F(BuildingObjectTest, RubbleAndDamagedFrames) {
    Building* silo = Place(BuildingId::kSilo, HouseId::kBadGuy, 10, 10);
    Building* fact = Place(BuildingId::kFact, HouseId::kBadGuy, 20, 10);
    FinishBuildUp(silo);
    FinishBuildUp(fact);
    Side(HouseId::kBadGuy).SetCapacity(1500);
    Side(HouseId::kBadGuy).SetStored(900);
    EXPECT_EQ(silo->DrawFrame(), 3);
    silo->strength = 100;
    EXPECT_EQ(silo->DrawFrame(), 8);
    silo->strength = 1;
    EXPECT_EQ(silo->DrawFrame(), -1);  // the last frame
    fact->strength = 300;
    // The largest end of the idle, active and refinery loops: the active loop ends at 24.
    EXPECT_EQ(fact->DrawFrame(), fact->anim_stage.stage + 24);
}

TEST_F(BuildingObjectTest, WeaponsFactoryLetsItsVehicleOutThroughTheDoor) {
    Building* weap = Place(BuildingId::kWeap, HouseId::kGoodGuy, 10, 10);
    FinishBuildUp(weap);
    Unit* tank = CreateUnit(kHarvesterType, HouseId::kGoodGuy);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(weap->ExitObject(tank), 2);
    EXPECT_EQ(tank->coord, MakeCoord(10 * 256 + 234, 10 * 256 + 416));
    EXPECT_EQ(weap->contact, tank);
    EXPECT_EQ(weap->queued_mission, Mission::Unload);
    weap->CommenceMission();
    // Open 11 stages at rate 2, then the vehicle drives out along its exit track and the door closes
    // again once it has left.
    bool drove = false;
    for (int32_t i = 0; i < 200 && weap->mission == Mission::Unload; ++i) {
        weap->AI();
        ++GameFrame;
        if (!drove && tank->track_control == 66) {
            drove = true;
            EXPECT_EQ(weap->door.state, DoorAnimator::kOpen);
            EXPECT_EQ(tank->queued_mission, Mission::Move);
        }
        if (drove && weap->mission_status == 2) weap->SetCombatFlag(CombatFlag::kTethered, false);
    }
    EXPECT_TRUE(drove);
    EXPECT_EQ(weap->door.state, DoorAnimator::kClosed);
    EXPECT_EQ(weap->mission, Mission::Guard);
}

TEST_F(BuildingObjectTest, BarracksTriesItsExitCellsInOrder) {
    Building* pyle = Place(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    FinishBuildUp(pyle);
    // Block the first exit cell (1, 2).
    Combatant* blocker = MakeUnit(harvester_type, HouseId::kGoodGuy);
    ++ForcedPlacement;
    ASSERT_TRUE(blocker->PlaceOnMap(MakeCoord(11 * 256 + 128, 12 * 256 + 128), 0));
    --ForcedPlacement;
    Infantry* man = CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy);
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(pyle->DockingCell(man), CellXY(12, 12));
    EXPECT_EQ(pyle->ExitObject(man), 2);
    EXPECT_FALSE(man->IsOffMap());
    EXPECT_EQ(CoordToCell(man->coord), CellXY(11, 11));  // at the door
    EXPECT_EQ(man->queued_mission, Mission::Move);
    EXPECT_EQ(BuildingTypeAt(BuildingId::kGun)->exit_cells, nullptr);
    Building* gun = Place(BuildingId::kGun, HouseId::kGoodGuy, 30, 30);
    EXPECT_EQ(gun->DockingCell(man), 0);
    EXPECT_EQ(gun->ExitObject(MakeUnit(soldier_type, HouseId::kGoodGuy)), 0);
}

// A new soldier leaves by the first exit cell that it may walk into itself: the barracks' own bib in
// front of the door, a cell where a soldier of its side already stands and a beach all serve; a parked
// vehicle, water, an enemy soldier and cells outside the playable area do not.
TEST_F(BuildingObjectTest, ANewSoldierLeavesByTheFirstExitCellItMayEnter) {
    struct Case {
        const char* what;
        int32_t column, row;  // the barracks' top-left cell
        int32_t block;        // what stands in its first exit cell (1, 2)
        int32_t expected_dx;  // the exit cell chosen, relative to the top-left cell
        int32_t expected_dy;
    };
    enum { kNothing, kFriend, kEnemy, kVehicle, kWater, kBeach };
    const Case cases[] = {
        {"the bib in front of the door", 10, 10, kNothing, 1, 2},
        {"a soldier of its side", 10, 10, kFriend, 1, 2},
        {"a beach", 10, 10, kBeach, 1, 2},
        {"an enemy soldier", 10, 10, kEnemy, 2, 2},
        {"a parked vehicle", 10, 10, kVehicle, 2, 2},
        {"water", 10, 10, kWater, 2, 2},
        // Column 62 is the area's last: the second exit cell lies outside it.
        {"the area's right edge", 61, 10, kVehicle, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Building* pyle = Standing(BuildingId::kPyle, HouseId::kGoodGuy, c.column, c.row);
        ASSERT_NE(pyle, nullptr);
        const CellNumber first = CellXY(c.column + 1, c.row + 2);
        Cell& cell = GameMap->CellAt(first);
        const LandType land = cell.land;
        GameObject* blocker = nullptr;
        const Coordinate centre = CellToCoord(first);
        if (c.block == kFriend || c.block == kEnemy) {
            Infantry* other =
                CreateInfantry(InfantryId::kE1, c.block == kFriend ? HouseId::kGoodGuy : HouseId::kBadGuy);
            ASSERT_TRUE(other->PlaceOnMap(centre, 0));
            blocker = other;
        } else if (c.block == kVehicle) {
            Combatant* parked = MakeUnit(harvester_type, HouseId::kGoodGuy);
            ASSERT_TRUE(parked->PlaceOnMap(centre, 0));
            blocker = parked;
        } else if (c.block == kWater) {
            cell.land = LandType::Water;
        } else if (c.block == kBeach) {
            cell.land = LandType::Beach;
        }
        Infantry* man = CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy);
        ASSERT_NE(man, nullptr);
        EXPECT_EQ(pyle->DockingCell(man), CellXY(c.column + c.expected_dx, c.row + c.expected_dy));
        delete man;
        if (blocker != nullptr) {
            blocker->RemoveFromMap();
            delete blocker;
        }
        cell.land = land;
        pyle->RemoveFromMap();
        delete pyle;
    }
}

TEST_F(BuildingObjectTest, AirfieldDeliversByAirAndHelipadsTakeOneAircraft) {
    // The airfield's vehicle comes by a cargo plane of a temporary team; the vehicle made by the
    // factory goes.
    ResetPlansState();
    Side(HouseId::kBadGuy);
    Building* afld = Place(BuildingId::kAfld, HouseId::kBadGuy, 10, 10);
    Unit* product = CreateUnit(kHarvesterType, HouseId::kBadGuy);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(afld->ExitObject(product), 2);
    EXPECT_EQ(TeamPool.LiveCount(), 1);
    // A side that is not in the game gets nothing delivered, and its vehicle stays with the factory.
    Building* theirs = Place(BuildingId::kAfld, HouseId::kSpecial, 30, 10);
    EXPECT_EQ(theirs->ExitObject(CreateUnit(kHarvesterType, HouseId::kSpecial)), 0);
    ResetPlansState();

    // The pad in the west half: the first aircraft lands, the second comes in from the west edge.
    Building* pad = Place(BuildingId::kHpad, HouseId::kGoodGuy, 10, 30);
    Aircraft* first = CreateAircraft(kOrcaType, HouseId::kGoodGuy);
    ASSERT_NE(first, nullptr);
    first->altitude = 256;
    EXPECT_EQ(pad->ExitObject(first), 2);
    EXPECT_EQ(first->altitude, 0);
    EXPECT_EQ(first->coord, pad->DockingCoord());
    EXPECT_EQ(pad->contact, first);
    Aircraft* second = CreateAircraft(kOrcaType, HouseId::kGoodGuy);
    ASSERT_NE(second, nullptr);
    second->altitude = 256;
    EXPECT_EQ(pad->ExitObject(second), 2);
    EXPECT_EQ(second->altitude, 256);  // still flying in
    EXPECT_EQ(CoordToCell(second->coord) % 64, 0);
    // Told to fly toward the pad (a new aircraft's mission may be Move already).
    EXPECT_TRUE(second->mission == Mission::Move || second->queued_mission == Mission::Move);
    EXPECT_NE(second->destination, kNoTarget);
}

TEST_F(BuildingObjectTest, RefineryComesWithAHarvesterOrItsPrice) {
    House& player_side = Side(HouseId::kGoodGuy);
    House& side = Side(HouseId::kBadGuy);
    Building* proc = Place(BuildingId::kProc, HouseId::kBadGuy, 10, 10);
    FinishBuildUp(proc);
    ASSERT_EQ(UnitPool.LiveCount(), 1);
    EXPECT_EQ(UnitPool.LiveObjectAt(0)->TypeId(), kHarvesterType);
    EXPECT_EQ(UnitPool.LiveObjectAt(0)->Owner(), HouseId::kBadGuy);
    EXPECT_EQ(CoordToCell(UnitPool.LiveObjectAt(0)->coord), proc->ExitApronCell());
    EXPECT_EQ(side.Capacity(), 1000);
    // No unit to be had (the vehicle pool is full): the price is paid back.
    ASSERT_TRUE(UnitPool.Capacity() >= 1);
    while (CreateUnit(kHarvesterType, HouseId::kNeutral) != nullptr) {
    }
    Building* second = Place(BuildingId::kProc, HouseId::kBadGuy, 30, 10);
    FinishBuildUp(second);
    EXPECT_EQ(side.Credits(), 1400);
    // A player who paid only the refinery's own price gets no harvester.
    Building* bought = Place(BuildingId::kProc, HouseId::kGoodGuy, 30, 30);
    bought->purchase_price = 600;
    FinishBuildUp(bought);
    EXPECT_EQ(player_side.Credits(), 0);
    // Nor does a refinery of the scenario.
    ++ScenarioSetupDepth;
    Place(BuildingId::kProc, HouseId::kBadGuy, 40, 40);
    --ScenarioSetupDepth;
    EXPECT_EQ(side.Credits(), 1400);
}

TEST_F(BuildingObjectTest, BarracksOffersWhatTheHouseMayTrain) {
    // The player's side at the first level, as if every kind of building stood on the map: the strip
    // gets what its rules allow, the rifleman among them.
    HumanSide side(HouseId::kGoodGuy, 1);
    ASSERT_TRUE(side.made());
    SetPlayerHouse(&*side);
    side->Census(CensusClass::Building).on_map = ~0u;
    std::vector<std::string> expected;
    for (int32_t id = 0; id < kInfantryTypeCount; ++id) {
        if (TypeAllowed(*side, side->ActLike(), InfantryTypeAt(id)))
            expected.push_back("strip " + std::to_string(id) + " 2");
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected[0], "strip 0 2");
    FrontEndServices sidebar = NullFrontEndServices();
    sidebar.sidebar_add = [](int32_t type, int32_t kind) {
        calls.push_back("strip " + std::to_string(type) + " " + std::to_string(kind));
    };
    InstallFrontEndServices(sidebar);
    Building* pyle = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    calls.clear();
    pyle->UpdateBuildables();
    EXPECT_EQ(Count("strip"), 0);  // not yet discovered by the player
    pyle->discovery |= DiscoveryFlag::kByPlayer;
    pyle->UpdateBuildables();
    EXPECT_EQ(calls, expected);
    Building* theirs = Standing(BuildingId::kHand, HouseId::kBadGuy, 30, 10);
    theirs->discovery |= DiscoveryFlag::kByPlayer;
    calls.clear();
    theirs->UpdateBuildables();
    EXPECT_TRUE(calls.empty());
}

TEST_F(BuildingObjectTest, PrimaryFactoryToggles) {
    Building* a = Place(BuildingId::kWeap, HouseId::kGoodGuy, 10, 10);
    Building* b = Place(BuildingId::kWeap, HouseId::kGoodGuy, 20, 10);
    EXPECT_TRUE(a->TogglePrimary());
    EXPECT_EQ(Count("speech 23"), 1);
    EXPECT_TRUE(b->TogglePrimary());
    EXPECT_FALSE(a->HasCombatFlag(CombatFlag::kPrimary));
    EXPECT_FALSE(b->TogglePrimary());
    EXPECT_EQ(Count("speech 23"), 2);
}

// The power bar hears of every change to the player's buildings; the sidebar rechecks its strips when
// one of them goes, at a moment when the factory search no longer finds it.
// A building placed counts for its side's owned buildings at once, in the census being taken and in
// the snapshot the rules read, before any side's step takes the census; the other side's stay empty.
TEST_F(BuildingObjectTest, APlacedBuildingIsOwnedAtOnce) {
    CensusMasks& mine = Side(HouseId::kGoodGuy).Census(CensusClass::Building);
    CensusMasks& theirs = Side(HouseId::kBadGuy).Census(CensusClass::Building);
    mine = {};
    theirs = {};
    Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    EXPECT_EQ(mine.acc_all, CensusBit(BuildingId::kPyle));
    EXPECT_EQ(mine.all, CensusBit(BuildingId::kPyle));
    EXPECT_EQ(theirs.acc_all | theirs.all, 0u);
}

TEST_F(BuildingObjectTest, PlayerBuildingsTellThePowerBarAndTheSidebar) {
    static Building* leaving = nullptr;
    static std::vector<bool> off_map_during_recheck;
    off_map_during_recheck.clear();
    FrontEndServices screen = NullFrontEndServices();
    screen.display_changed = [](DisplayChange change) {
        if (change.part == DisplayPart::PowerBar) calls.push_back("power bar");
        if (change.part == DisplayPart::Buildables) off_map_during_recheck.push_back(leaving->IsOffMap());
    };
    InstallFrontEndServices(screen);

    Building* mine = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    Building* theirs = Standing(BuildingId::kPyle, HouseId::kBadGuy, 20, 10);
    EXPECT_EQ(Count("power bar"), 1);

    leaving = theirs;
    EXPECT_TRUE(theirs->RemoveFromMap());
    EXPECT_EQ(Count("power bar"), 1);
    EXPECT_TRUE(off_map_during_recheck.empty());

    leaving = mine;
    EXPECT_TRUE(mine->RemoveFromMap());
    EXPECT_EQ(Count("power bar"), 2);
    EXPECT_EQ(off_map_during_recheck, std::vector<bool>{true});
    EXPECT_TRUE(mine->IsOffMap());

    // While a scenario is being set up the strips are left alone.
    Building* later = Standing(BuildingId::kGtwr, HouseId::kGoodGuy, 30, 10);
    leaving = later;
    ++ScenarioSetupDepth;
    EXPECT_TRUE(later->RemoveFromMap());
    --ScenarioSetupDepth;
    EXPECT_EQ(off_map_during_recheck.size(), 1u);
    EXPECT_EQ(Count("power bar"), 4);

    // Losing a building to capture redraws the bar; winning one does not.
    int32_t capturable = 0;
    while (!BuildingTypeAt(capturable)->Has(BuildingTypeFlag::kCapturable)) ++capturable;
    Building* taken = Standing(capturable, HouseId::kGoodGuy, 40, 10);
    Building* won = Standing(capturable, HouseId::kBadGuy, 40, 20);
    const int32_t before = Count("power bar");
    ASSERT_TRUE(taken->CaptureBy(HouseId::kBadGuy));
    EXPECT_EQ(Count("power bar"), before + 1);
    ASSERT_TRUE(won->CaptureBy(HouseId::kGoodGuy));
    EXPECT_EQ(Count("power bar"), before + 1);
}

TEST_F(BuildingObjectTest, HelipadComesWithALandedAircraft) {
    Building* pad = Place(BuildingId::kHpad, HouseId::kBadGuy, 10, 10);
    FinishBuildUp(pad);
    ASSERT_EQ(AircraftPool.LiveCount(), 1);
    Aircraft* craft = AircraftPool.LiveObjectAt(0);
    EXPECT_EQ(craft->CombatTypeOf()->id, kHeliType);  // the second side's helicopter
    EXPECT_EQ(craft->altitude, 0);                    // set down on the pad
    EXPECT_FALSE(craft->IsOffMap());
    EXPECT_EQ(craft->coord, pad->DockingCoord());
    EXPECT_EQ(pad->contact, craft);
}

// The sort key of every type, against its rule written out: the repair bay sorts at its corner, the
// barracks and the refinery at their centre, every other a third of its height below the centre, each
// axis wrapping at 16 bits.
TEST_F(BuildingObjectTest, SortKeyOfEveryType) {
    const auto offset = [](Coordinate c, int32_t dx, int32_t dy) {
        return MakeCoord(static_cast<uint32_t>(CoordX(c) + dx), static_cast<uint32_t>(CoordY(c) + dy));
    };
    const Coordinate places[] = {MakeCoord(0x0A00, 0x1400), MakeCoord(0xFF80, 0xFF00),
                                 MakeCoord(0x3F00, 0xFFF0)};
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) {
        Building* b = new Building(id, HouseId::kGoodGuy);
        ASSERT_NE(b, nullptr) << id;
        for (const Coordinate place : places) {
            b->coord = place;
            Coordinate want = offset(b->CenterCoord(), 0, b->type->Height() * 256 / 3);
            if (id == BuildingId::kPyle || id == BuildingId::kProc) want = b->CenterCoord();
            if (id == BuildingId::kFix) want = place;
            EXPECT_EQ(b->SortCoord(), want) << b->type->IniName() << " at " << place;
        }
        delete b;
    }
}

// The cargo plane puts the airfield's vehicle down on the airfield's first exit cell that the vehicle
// may drive into: a beach serves.
TEST_F(BuildingObjectTest, TheAirfieldsDropTakesTheFirstExitCellTheVehicleMayEnter) {
    Building* afld = Standing(BuildingId::kAfld, HouseId::kBadGuy, 20, 20);
    ASSERT_NE(afld, nullptr);
    GameMap->CellAt(CellXY(19, 19)).land = LandType::Beach;
    Unit* vehicle = CreateUnit(kHarvesterType, HouseId::kBadGuy);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(afld->DockingCell(vehicle), CellXY(19, 19));
    GameMap->CellAt(CellXY(19, 19)).land = LandType::Water;
    EXPECT_EQ(afld->DockingCell(vehicle), CellXY(19, 20));
    delete vehicle;
}

// Soldier after soldier leaves the barracks: each one walks out to the cell in front of the door and,
// standing there, lets the barracks go, so that the next finished soldier finds it free to leave from.
TEST_F(BuildingObjectTest, ABarracksLetsOutOneSoldierAfterAnother) {
    Building* pyle = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    ASSERT_NE(pyle, nullptr);
    for (int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        Infantry* man = CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy);
        ASSERT_NE(man, nullptr);
        ASSERT_EQ(man->FindFactoryFor(), pyle);
        ASSERT_EQ(pyle->ExitObject(man), 2);
        EXPECT_EQ(pyle->contact, man);
        for (int32_t frame = 0; frame < 300 && (TargetIsSet(man->destination) || man->IsDriving()); ++frame) {
            man->AI();
            pyle->AI();
            ++GameFrame;
        }
        EXPECT_FALSE(TargetIsSet(man->destination));
        EXPECT_EQ(CoordToCell(man->coord), CellXY(11, 12));
        EXPECT_EQ(pyle->contact, nullptr);
        EXPECT_EQ(man->contact, nullptr);
        EXPECT_FALSE(pyle->HasCombatFlag(CombatFlag::kTethered));
        EXPECT_FALSE(man->HasCombatFlag(CombatFlag::kTethered));
    }
}

// A harvester let out of the refinery after unloading drives off the dock at once: along its turn
// track to the centre of the cell south-west of the refinery's centre cell, at half speed, on the
// Harvest mission.
TEST_F(BuildingObjectTest, TheRefineryDrivesItsHarvesterOutAlongItsTrack) {
    Building* proc = Standing(BuildingId::kProc, HouseId::kGoodGuy, 10, 10);
    ASSERT_NE(proc, nullptr);
    Unit* harvester = CreateUnit(kHarvesterType, HouseId::kGoodGuy);
    ASSERT_NE(harvester, nullptr);
    harvester->coord = proc->coord;
    EXPECT_EQ(proc->ExitObject(harvester), 0);  // the refinery's own mission decides what follows
    ASSERT_FALSE(harvester->IsOffMap());
    EXPECT_EQ(harvester->coord, MakeCoord(CoordX(proc->coord) + 96, CoordY(proc->coord) + 85));
    EXPECT_EQ(harvester->facing.current, 144);
    EXPECT_TRUE(harvester->mission == Mission::Harvest || harvester->queued_mission == Mission::Harvest);
    EXPECT_EQ(harvester->track_control, 65);
    EXPECT_EQ(harvester->speed, 128);
    const Coordinate apron = CellToCoord(proc->ExitApronCell());
    for (int32_t frame = 0; frame < 100 && harvester->OnTrack(); ++frame) {
        harvester->AI();
        ++GameFrame;
    }
    EXPECT_FALSE(harvester->OnTrack());
    EXPECT_EQ(harvester->coord, apron);
}

// Where the playable area reaches the map's border, an aircraft that arrives from beside it comes in
// on the map's edge, in the row it was meant for: a second aircraft for a taken helipad from the
// nearer vertical edge, and the cargo plane that brings an airfield's product in the airfield's row.
TEST_F(BuildingObjectTest, AircraftArrivingFromBesideAnAreaThatFillsTheMapStayOnIt) {
    GameMap->SetMapBounds(0, 0, 64, 64);
    for (const int32_t column : {10, 50}) {
        SCOPED_TRACE(column);
        Building* pad = Place(BuildingId::kHpad, HouseId::kGoodGuy, column, 30);
        ASSERT_NE(pad, nullptr);
        Aircraft* first = CreateAircraft(kOrcaType, HouseId::kGoodGuy);
        ASSERT_EQ(pad->ExitObject(first), 2);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            Aircraft* second = CreateAircraft(kOrcaType, HouseId::kGoodGuy);
            SeedRandomNumbers(seed);
            const int32_t row = RandomBetween(0, 63);  // the row it comes in on
            SeedRandomNumbers(seed);
            ASSERT_EQ(pad->ExitObject(second), 2);
            EXPECT_EQ(CoordToCell(second->coord), CellXY(column < 32 ? 0 : 63, row));
            second->RemoveFromMap();
            delete second;
        }
    }
    ResetPlansState();
    Side(HouseId::kBadGuy);
    Building* afld = Place(BuildingId::kAfld, HouseId::kBadGuy, 20, 40);
    ASSERT_NE(afld, nullptr);
    const int32_t before = AircraftPool.LiveCount();
    ASSERT_EQ(afld->ExitObject(CreateUnit(kHarvesterType, HouseId::kBadGuy)), 2);
    ASSERT_EQ(AircraftPool.LiveCount(), before + 1);
    const Aircraft* plane = AircraftPool.LiveObjectAt(before);
    EXPECT_EQ(CoordToCell(plane->coord), CellXY(63, CoordToCell(afld->DockingCoord()) >> 6));
    ResetPlansState();
}
