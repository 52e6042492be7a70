#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/mobile_object.h"
#include "objects/tracked_vehicle.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/reinforce.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

// The tests of teams, triggers and reinforcements stand the game's own infantry, vehicles, aircraft
// and buildings on a real cell map whose playable area is cells (1, 1) to (62, 62); the objects go to
// the game's pools and stand in the occupier lists of their cells.
class TeamTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // An infantry, vehicle or aircraft of the type for the house, on the map at the cell (off the map
    // for a negative column).
    MobileUnit* Make(const CombatType& type, HouseId house, int32_t column = -1, int32_t row = -1);
    // A building of the type for the house with its top left cell at the cell.
    Building* MakeBuilding(const BuildingType& type, HouseId house, int32_t column, int32_t row);
    House& NewHouse(HouseId id, bool human = false);
    // A team type parsed from a value of [TeamTypes].
    TeamType& NewTeamType(const char* name, const char* value);
    Trigger& NewTrigger(const char* name, const char* value);
    // Runs the team's AI for a number of frames, stopping when it has gone; true while it lives.
    bool RunFrames(Team* team, int32_t frames);
    bool TeamLives(const Team* team) const;

    CellMap map_;
    TestWorld world_;  // begun first in SetUp, ended last in TearDown

    // The game's types the tests name in their team types.
    const InfantryType& e1_ = *InfantryTypeAt(InfantryId::kE1);
    const InfantryType& e2_ = *InfantryTypeAt(InfantryId::kE2);
    const UnitType& tank_ = *UnitTypeAt(UnitTypeId::kMediumTank);
    const UnitType& apc_ = *UnitTypeAt(UnitTypeId::kCarrier);
    const UnitType& harvester_ = *UnitTypeAt(kHarvesterType);
    const UnitType& lst_ = *UnitTypeAt(kLandingCraftType);
    const UnitType& boat_ = *UnitTypeAt(kGunboatType);
    const AircraftType& tran_ = *AircraftTypeAt(AircraftId::kTransport);
    const AircraftType& cargo_plane_ = *AircraftTypeAt(kCargoPlaneType);
    const BuildingType& fact_ = *BuildingTypeAt(BuildingId::kFact);

    static std::vector<std::string> calls;
};
