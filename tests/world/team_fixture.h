#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/combat_type.h"
#include "objects/mobile_object.h"
#include "objects/object_pool.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/team.h"
#include "world/team_type.h"
#include "world/trigger.h"

// Types and movers standing in for the concrete vehicle, infantry and aircraft classes in the tests of
// teams, triggers and reinforcements. Objects go to the fixture's pool of their kind and stand in the
// occupier lists of their cells while marked down.

class TroopType : public CombatType {
  public:
    // `kind` is a type kind (InfantryType, UnitType, AircraftType, BuildingType).
    TroopType(ObjectKind kind, int8_t id, const char* name, uint16_t flags = 0, int8_t weapon = kNoWeapon);
    ObjectKind Kind() const override { return kind_; }
    bool CreateAndPlace(int32_t, CellNumber) const override { return false; }
    GameObject* CreateObject(int32_t house) const override;

  private:
    ObjectKind kind_;
};

class Trooper : public MobileUnit {
  public:
    Trooper(const TroopType* type, int32_t owner);
    ~Trooper() override;

    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override;
    Target AsTarget() const override;
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override;
    bool MarkOnMap(MarkMode mode) override;
    Target FindTarget(uint32_t flags) override;
    void EnterIdleMode(bool) override { ++idled; }
    static void operator delete(void* element);

    // The scan flags of the first target searches (the pools are emptied without destructors).
    uint32_t scans[8] = {};
    int32_t scan_count = 0;
    Target quarry = kNoTarget;
    int32_t idled = 0;

  private:
    const TroopType* type_;
};

class TeamTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static CellNumber CellAt(int32_t column, int32_t row) {
        return static_cast<CellNumber>(row * 64 + column);
    }
    // An object of the type for the house, on the map at the cell (off the map for a negative column).
    Trooper* Make(const TroopType& type, int32_t house, int32_t column = -1, int32_t row = -1);
    House& NewHouse(int32_t id, bool human = false);
    // A team type parsed from a value of [TeamTypes].
    TeamType& NewTeamType(const char* name, const char* value);
    Trigger& NewTrigger(const char* name, const char* value);
    // Runs the team's AI for a number of frames, stopping when it has gone; true while it lives.
    bool RunFrames(Team* team, int32_t frames);
    bool TeamLives(const Team* team) const;

    CellMap map_;
    TypedPool<Trooper> units_{TargetKind::Unit};
    TypedPool<Trooper> infantry_{TargetKind::Infantry};
    TypedPool<Trooper> aircraft_{TargetKind::Aircraft};
    TypedPool<Trooper> buildings_{TargetKind::Building};

    // The fixture's types by kind: "E1" infantry 0, "MTNK" vehicle 3, "APC" carrier vehicle 8,
    // "LST" landing craft 13, "BOAT" gunboat 15, "HARV" harvester 10; aircraft "TRAN" 1 and "C17" 3;
    // building "FACT" 0.
    TroopType e1_{ObjectKind::InfantryType, 0, "E1"};
    TroopType e2_{ObjectKind::InfantryType, 1, "E2"};
    TroopType tank_{ObjectKind::UnitType, 3, "MTNK", 0, 1};
    TroopType apc_{ObjectKind::UnitType, 8, "APC", CombatTypeFlag::kTransporter};
    TroopType harvester_{ObjectKind::UnitType, 10, "HARV"};
    TroopType lst_{ObjectKind::UnitType, 13, "LST", CombatTypeFlag::kTransporter};
    TroopType boat_{ObjectKind::UnitType, 15, "BOAT"};
    TroopType tran_{ObjectKind::AircraftType, 1, "TRAN", CombatTypeFlag::kTransporter};
    TroopType cargo_plane_{ObjectKind::AircraftType, 3, "C17", CombatTypeFlag::kTransporter};
    TroopType fact_{ObjectKind::BuildingType, 0, "FACT"};

    static std::vector<std::string> calls;
    static std::vector<const TroopType*> types;
};
