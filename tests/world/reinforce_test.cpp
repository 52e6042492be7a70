#include <gtest/gtest.h>

#include "core/random.h"
#include "objects/cargo_hold.h"
#include "objects/target.h"
#include "tests/world/team_fixture.h"
#include "world/map_arrival.h"
#include "world/reinforce.h"

namespace {

class ReinforceTest : public TeamTest {
  protected:
    House& Side(uint8_t edge) {
        House& house = NewHouse(HouseId::kBadGuy);
        house.SetEdge(edge);
        return house;
    }
    void WaterRow(int32_t row) {
        for (int32_t column = 0; column < 64; ++column)
            map_.CellAt(CellXY(column, row)).land = LandType::Water;
    }
    int32_t LiveObjects() const {
        return UnitPool.LiveCount() + InfantryPool.LiveCount() + AircraftPool.LiveCount();
    }
};

TEST_F(ReinforceTest, GunboatComesByShip) {
    Side(static_cast<uint8_t>(EdgeSource::West));
    WaterRow(30);
    TeamType& type = NewTeamType("SHIP", "BadGuy,0,0,0,0,0,5,1,0,0,1,BOAT:1,0");
    ASSERT_TRUE(DeliverReinforcements(&type));
    ASSERT_EQ(UnitPool.LiveCount(), 1);
    Unit* boat = UnitPool.LiveObjectAt(0);
    EXPECT_FALSE(boat->IsOffMap());
    EXPECT_EQ(CoordToCell(boat->coord), CellXY(63, 30));  // past the right end of the water row
    EXPECT_EQ(boat->facing.current, 192);
    EXPECT_TRUE(boat->HasCombatFlag(CombatFlag::kArriving));
    EXPECT_EQ(boat->destination, CellToTarget(CellXY(0, 30)));
    EXPECT_EQ(boat->GetMission(), Mission::Guard);
}

TEST_F(ReinforceTest, InfantryWithAnAircraftComeByAirInTheFirstAircraft) {
    Side(static_cast<uint8_t>(EdgeSource::North));
    TeamType& type = NewTeamType("DROP", "BadGuy,0,0,0,0,0,5,1,0,0,2,E1:3,TRAN:2,0");
    ASSERT_TRUE(DeliverReinforcements(&type));
    ASSERT_EQ(AircraftPool.LiveCount(), 2);
    ASSERT_EQ(InfantryPool.LiveCount(), 3);
    Aircraft* first = AircraftPool.LiveObjectAt(0);
    Aircraft* second = AircraftPool.LiveObjectAt(1);
    EXPECT_EQ(first->cargo.count, 3);
    EXPECT_EQ(CargoFirst(second->cargo), nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(InfantryPool.LiveObjectAt(i)->IsOffMap());
    EXPECT_FALSE(first->IsOffMap());
    EXPECT_EQ(first->facing.current, 192);
    // Without a team the loaded aircraft unloads, the empty one moves; both at the Air cell.
    EXPECT_EQ(first->GetMission(), Mission::Unload);
    EXPECT_EQ(second->GetMission(), Mission::Move);
    EXPECT_EQ(first->destination, CellToTarget(CellXY(1, 1)));  // the view's corner without waypoint 27
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    EXPECT_EQ(calls.size(), 0u);  // not the player's side: no speech
}

TEST_F(ReinforceTest, HomeBaseDeliversNothingAndSucceeds) {
    House& player = Side(static_cast<uint8_t>(EdgeSource::HomeBase));
    SetPlayerHouse(&player);
    TeamType& type = NewTeamType("HOME", "BadGuy,0,0,0,0,0,5,1,0,0,2,E1:2,MTNK:1,1,Guard:5");
    EXPECT_TRUE(DeliverReinforcements(&type));
    EXPECT_EQ(LiveObjects(), 0);  // made, not placed, and deleted
    EXPECT_EQ(calls, (std::vector<std::string>{"speech 12"}));
    // The team it made has nobody and goes at its first step.
    ASSERT_EQ(TeamPool.LiveCount(), 1);
    TeamPool.LiveObjectAt(0)->RunTeamAI();
    EXPECT_EQ(TeamPool.LiveCount(), 0);
}

TEST_F(ReinforceTest, BlockedSouthEdgeSendsTheHarvesterByLandingCraft) {
    House& house = Side(static_cast<uint8_t>(EdgeSource::South));
    for (int32_t column = 0; column < 64; ++column) map_.CellAt(CellXY(column, 63)).land = LandType::Rock;
    for (int32_t row = 60; row < 64; ++row) map_.CellAt(CellXY(20, row)).land = LandType::Water;
    map_.CellAt(CellXY(20, 59)).land = LandType::Beach;
    ASSERT_TRUE(SendTempTeamReinforcement(&house, &harvester_, nullptr, -1, 0));
    ASSERT_EQ(UnitPool.LiveCount(), 2);
    Unit* harvester = UnitPool.LiveObjectAt(0);
    Unit* craft = UnitPool.LiveObjectAt(1);
    EXPECT_EQ(craft->TypeOf(), &lst_);
    EXPECT_EQ(CoordToCell(craft->coord), CellXY(20, 63));
    EXPECT_EQ(CargoFirst(craft->cargo), harvester);
    EXPECT_TRUE(harvester->IsOffMap());
    // The landing craft never joins the temporary team; the harvester does.
    ASSERT_EQ(TeamPool.LiveCount(), 1);
    EXPECT_EQ(craft->team, nullptr);
    EXPECT_EQ(harvester->team, TeamPool.LiveObjectAt(0));
    EXPECT_STREQ(harvester->team->type->Name(), "TEMP");
    EXPECT_TRUE(harvester->team->type->temporary);
}

// A scenario whose playable area is the whole map: the gunboat comes in on the map's east edge and
// heads for its west edge, both in its own water row, rather than either cell wrapping round into the
// next row; and with no row below the area there is no beach for a landing craft, which does not come.
TEST_F(ReinforceTest, ShipsAtAnAreaThatFillsTheMapStayOnIt) {
    map_.SetMapBounds(0, 0, 64, 64);
    House& side = Side(static_cast<uint8_t>(EdgeSource::West));
    WaterRow(30);
    TeamType& ship = NewTeamType("SHIP", "BadGuy,0,0,0,0,0,5,1,0,0,1,BOAT:1,0");
    ASSERT_TRUE(DeliverReinforcements(&ship));
    ASSERT_EQ(UnitPool.LiveCount(), 1);
    Unit* boat = UnitPool.LiveObjectAt(0);
    EXPECT_EQ(CoordToCell(boat->coord), CellXY(63, 30));
    EXPECT_EQ(boat->destination, CellToTarget(CellXY(0, 30)));
    boat->RemoveFromMap();
    delete boat;

    side.SetEdge(static_cast<uint8_t>(EdgeSource::South));
    for (int32_t row = 60; row < 64; ++row) map_.CellAt(CellXY(20, row)).land = LandType::Water;
    map_.CellAt(CellXY(20, 59)).land = LandType::Beach;
    SendTempTeamReinforcement(&side, &harvester_, nullptr, -1, 0);
    EXPECT_EQ(UnitPool.LiveCount(), 0);
}

TEST_F(ReinforceTest, WithoutMissionsTheObjectsMoveOneCellInAndActAlone) {
    Side(static_cast<uint8_t>(EdgeSource::East));
    TeamType& type = NewTeamType("LOOSE", "BadGuy,0,0,0,0,0,5,1,0,0,1,MTNK:2,0");
    ASSERT_TRUE(DeliverReinforcements(&type));
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    ASSERT_EQ(UnitPool.LiveCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        Unit* tank = UnitPool.LiveObjectAt(i);
        EXPECT_EQ(tank->team, nullptr);
        EXPECT_EQ(tank->GetMission(), Mission::Move);
        EXPECT_EQ(tank->facing.current, 64);  // facing east
        EXPECT_EQ(CoordToCell(tank->coord) & 63, 63);
        EXPECT_EQ(tank->destination, UnitPool.LiveObjectAt(0)->destination);
    }
    const CellNumber entry = CoordToCell(UnitPool.LiveObjectAt(0)->coord);
    EXPECT_EQ(UnitPool.LiveObjectAt(0)->destination, CellToTarget(static_cast<CellNumber>(entry + 1)));
    // The second one took the first free neighbour outside the map.
    EXPECT_NE(CoordToCell(UnitPool.LiveObjectAt(1)->coord), entry);
}

TEST_F(ReinforceTest, FailedTemporaryDeliveryFreesItsTypeOnce) {
    House& house = Side(static_cast<uint8_t>(EdgeSource::North));
    for (int32_t column = 0; column < 64; ++column) map_.CellAt(CellXY(column, 0)).land = LandType::Rock;
    EXPECT_FALSE(SendTempTeamReinforcement(&house, &tank_, nullptr, 5, 0));
    EXPECT_EQ(TeamTypePool.LiveCount(), 0);
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    EXPECT_EQ(LiveObjects(), 0);
    EXPECT_FALSE(SendTempTeamReinforcement(nullptr, &tank_, nullptr, 5, 0));
    EXPECT_FALSE(SendTempTeamReinforcement(&house, nullptr, nullptr, 5, 0));
}

TEST_F(ReinforceTest, OldBuildsKeepTheFailedTemporaryType) {
    EXPECT_FALSE(KeepsFailedTempTeamType(GameVersion::V122));
    EXPECT_FALSE(KeepsFailedTempTeamType(GameVersion::V120));
    EXPECT_TRUE(KeepsFailedTempTeamType(GameVersion::V119));
    EXPECT_TRUE(KeepsFailedTempTeamType(GameVersion::V118));
    EXPECT_TRUE(KeepsFailedTempTeamType(GameVersion::V107));
}

TEST_F(ReinforceTest, SideWithoutAnEdgeGetsNothing) {
    Side(255);
    TeamType& type = NewTeamType("NONE", "BadGuy,0,0,0,0,0,5,1,0,0,1,MTNK:2,1,Guard:1");
    EXPECT_FALSE(DeliverReinforcements(&type));
    EXPECT_EQ(TeamPool.LiveCount(), 0);
    EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(ReinforceTest, AirstrikeAircraftEnterFromTheEdgeFacingNorth) {
    House& house = Side(static_cast<uint8_t>(EdgeSource::Beach));  // above West: the north edge
    CreateAircraftForHouse(house, AircraftId::kBomber, 2, Mission::Hunt, CellToTarget(CellXY(30, 30)),
                           kNoTarget);
    ASSERT_EQ(AircraftPool.LiveCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        Aircraft* plane = AircraftPool.LiveObjectAt(i);
        EXPECT_EQ(CoordToCell(plane->coord) >> 6, 0);
        EXPECT_EQ(plane->facing.current, 0);
        EXPECT_EQ(plane->GetMission(), Mission::Hunt);
        EXPECT_EQ(plane->target, CellToTarget(CellXY(30, 30)));
        EXPECT_TRUE(plane->HasCombatFlag(CombatFlag::kArriving));
    }
}

// The arrival cells over the fixture's map (playable area 1..62 both ways).
class EdgeCellTest : public TeamTest {
  protected:
    ArrivalView View() const {
        ArrivalView view;
        view.view_cell = CellXY(1, 1);
        view.view_width = 10 * 256;
        view.view_height = 8 * 256;
        view.theater = 2;
        return view;
    }
    CellNumber Find(int32_t source, const ArrivalView& view) {
        return FindEdgeCell(map_, view, HouseId::kBadGuy, source);
    }
    CellNumber Find(int32_t source) { return Find(source, View()); }
};

TEST_F(EdgeCellTest, NorthEdgeFindsItsOnlyFreePairFromAnyStart) {
    for (int32_t column = 0; column < 64; ++column) map_.CellAt(CellXY(column, 0)).land = LandType::Rock;
    EXPECT_EQ(Find(0), 0);
    map_.CellAt(CellXY(37, 0)).land = LandType::Clear;
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SeedRandomNumbers(seed);
        EXPECT_EQ(Find(0), CellXY(37, 0)) << "seed " << seed;
    }
    // The pair needs the cell below it too.
    map_.CellAt(CellXY(37, 1)).land = LandType::Rock;
    EXPECT_EQ(Find(0), 0);
}

TEST_F(EdgeCellTest, EdgesLieJustOutsideThePlayableArea) {
    EXPECT_EQ(Find(1) & 63, 63);
    EXPECT_EQ(Find(2) >> 6, 63);
    EXPECT_EQ(Find(3) & 63, 0);
    const CellNumber ocean = Find(10);
    EXPECT_EQ(ocean >> 6, 63);
    EXPECT_GE(ocean & 63, 1);
    EXPECT_LE(ocean & 63, 61);
}

// Where the playable area is the whole map, each edge's arrival cell is a cell of the map's own edge
// on that side, not one that wraps round to the opposite side or off the map.
TEST_F(EdgeCellTest, EdgesOfAnAreaThatFillsTheMapAreTheMapsOwnEdges) {
    map_.SetMapBounds(0, 0, 64, 64);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandomNumbers(seed);
        const CellNumber north = Find(0), east = Find(1), south = Find(2), west = Find(3);
        EXPECT_NE(north, 0);
        EXPECT_EQ(north >> 6, 0);
        EXPECT_EQ(east & 63, 63);
        EXPECT_EQ(south >> 6, 63);
        EXPECT_EQ(west & 63, 0);
    }
}

TEST_F(EdgeCellTest, ShippingTakesTheCellPastTheFirstWaterRow) {
    EXPECT_EQ(Find(4), 0);
    for (int32_t column = 1; column <= 62; ++column) map_.CellAt(CellXY(column, 12)).land = LandType::Water;
    EXPECT_EQ(Find(4), CellXY(63, 12));
}

TEST_F(EdgeCellTest, BeachPrefersTheMiddleOfThreeColumns) {
    EXPECT_EQ(Find(5), 0);
    for (int32_t column : {20, 21, 22, 40}) {
        for (int32_t row = 55; row < 64; ++row) map_.CellAt(CellXY(column, row)).land = LandType::Water;
        map_.CellAt(CellXY(column, 54)).land = LandType::Beach;
    }
    EXPECT_EQ(Find(5), CellXY(21, 54));
    ArrivalView desert = View();
    desert.theater = 0;
    EXPECT_EQ(Find(5, desert), CellXY(21, 55));  // one row down in the desert
}

TEST_F(EdgeCellTest, AirVisibleAndTheBases) {
    EXPECT_EQ(Find(6), CellXY(1, 1));  // no waypoint 27: the view's corner
    ArrivalView view = View();
    view.air_waypoint = CellXY(30, 30);
    EXPECT_EQ(Find(6, view), CellXY(30, 30));
    Make(tank_, HouseId::kGoodGuy, 30, 30);
    const CellNumber near = Find(6, view);
    EXPECT_NE(near, CellXY(30, 30));
    EXPECT_LE(CellDistance(near, CellXY(30, 30)), 7);
    const CellNumber seen = Find(7);
    EXPECT_TRUE((seen & 63) >= 1 && (seen & 63) <= 10 && (seen >> 6) >= 1 && (seen >> 6) <= 8) << seen;
    EXPECT_EQ(Find(8), 0);
    EXPECT_EQ(Find(9), 0);
    EXPECT_EQ(Find(11), 0);
}

TEST_F(EdgeCellTest, CrowdedSearchesGiveUp) {
    ArrivalView view = View();
    view.view_width = 256;
    view.view_height = 256;
    view.view_cell = CellXY(5, 5);
    Make(tank_, HouseId::kGoodGuy, 5, 5);
    EXPECT_EQ(Find(7, view), 0);  // the one visible cell is taken
    view.view_cell = CellXY(0, 0);
    view.player_house = HouseId::kBadGuy;
    EXPECT_EQ(Find(7, view), 0);  // the player's view outside the playable area
}

}  // namespace
