#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/object_pool.h"
#include "world/house.h"
#include "world/house_hooks.h"

// Types and objects standing in for the concrete classes in the sides' tests: one type class for the
// four buildable kinds (its objects go to the pool of their kind), one object class that records the
// damage it takes.

class SideType : public CombatType {
  public:
    // kind is a type kind (UnitType, InfantryType, AircraftType, BuildingType).
    SideType(ObjectKind kind, int8_t id, int32_t cost = 1000, uint8_t level = 1, int32_t prerequisites = 0,
             uint16_t owners = 0xFFFF);
    ObjectKind Kind() const override { return kind_; }
    bool CreateAndPlace(int32_t, CellNumber) const override { return false; }
    GameObject* CreateObject(int32_t house) const override;
    int32_t BuildTime(int32_t) const override { return build_time; }

    int32_t build_time = 1080;

  private:
    ObjectKind kind_;
};

class SideObject : public CombatObject {
  public:
    SideObject(const SideType* type, int32_t owner);

    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override;
    Target AsTarget() const override;
    void RespondToAttack(GameObject*) override {}
    Mission GetMission() const override { return mission; }
    int32_t Value() const override { return value; }
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    static void operator delete(void* element);

    void PutOnMap() { flags &= static_cast<uint8_t>(~ObjectFlag::kOffMap); }

    Mission mission = Mission::None;
    int32_t value = 0;
    std::vector<std::string>* log = nullptr;

  private:
    const SideType* type_;
};

class HouseTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // An object of the type for the house, on the map unless `off_map`.
    SideObject* Make(const SideType& type, int32_t house, bool off_map = false);
    // A side of the id with the pool reset before.
    House& NewHouse(int32_t id);
    // Registers a type for the type_of hook.
    void Register(const SideType& type);

    TypedPool<SideObject> units_{TargetKind::Unit};
    TypedPool<SideObject> infantry_{TargetKind::Infantry};
    TypedPool<SideObject> aircraft_{TargetKind::Aircraft};
    TypedPool<SideObject> buildings_{TargetKind::Building};

    static std::vector<std::string> calls;
    static std::vector<const SideType*> types;
};
