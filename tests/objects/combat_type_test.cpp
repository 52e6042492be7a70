/*
 * Checks the values a combat type derives from its traits, one hit's damage, the linked list of a
 * cargo hold and a door's tick-driven animation. The type tests build small fake types in place
 * and read the results straight back. Build time and damage also answer to global settings, which
 * the tests change between expectations, so the order of those lines matters.
 */
#include "objects/combat_type.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include "objects/cargo_hold.h"
#include "objects/damage.h"
#include "objects/door_animator.h"
#include "tests/objects/object_fixture.h"
#include "world/game_state.h"

namespace {

// A combat type of any kind, with a weapon pair and a cost.
class FakeCombatType : public CombatType {
  public:
    // The secondary slot stays empty, so threat comes from the primary weapon alone. By default
    // all 16 owner bits are set and no flag is.
    FakeCombatType(ObjectKind kind, int8_t primary, int32_t cost = 1000, uint16_t owners = 0xFFFF,
                   uint16_t flags = 0)
        : CombatType(1, "FAKE", {.selectable = true, .targetable = true}, 200, 1,
                     CombatTraits{0, flags, 2, cost, 1, 1, 0, 0, 10, -1, owners, primary, kNoWeapon}),
          kind_(kind) {}
    ObjectKind Kind() const override { return kind_; }
    // Creation reports failure, as these tests only read values from the type.
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }

  private:
    ObjectKind kind_;
};

TEST(CombatType, ThreatPassengersAndCost) {
    EXPECT_EQ(FakeCombatType(ObjectKind::UnitType, 0).threat, 275);
    EXPECT_EQ(FakeCombatType(ObjectKind::UnitType, 22).threat, 80);
    const FakeCombatType unarmed(ObjectKind::UnitType, kNoWeapon, 700);
    EXPECT_EQ(unarmed.threat, 0);
    EXPECT_EQ(unarmed.MaxPassengers(), 0);
    EXPECT_EQ(FakeCombatType(ObjectKind::UnitType, kNoWeapon, 700, 0xFFFF, CombatTypeFlag::kTransporter)
                  .MaxPassengers(),
              5);
    EXPECT_EQ(unarmed.Cost(), 700);
    EXPECT_EQ(unarmed.OwnCost(), 700);
    EXPECT_EQ(unarmed.RepairCost(), 0);
    EXPECT_EQ(unarmed.RepairStep(), 0);
    EXPECT_TRUE(unarmed.HasFlag(ObjectTypeFlag::kRunsAI));  // every combat type is on the logic list
    EXPECT_FALSE(unarmed.SelectsFirst());
    // Flags come last, so cost and owners must be spelled out to reach them.
    EXPECT_TRUE(FakeCombatType(ObjectKind::UnitType, 0, 1, 1, CombatTypeFlag::kSelectsFirst).SelectsFirst());
}

class CombatTypeBuildTime : public ObjectTest {};

TEST_F(CombatTypeBuildTime, ByKindSideAndGame) {
    const FakeCombatType building(ObjectKind::BuildingType, kNoWeapon, 1000);
    EXPECT_EQ(building.BuildTime(HouseId::kBadGuy), 1500);
    EXPECT_EQ(building.BuildTime(HouseId::kGoodGuy), 1000);
    // With this option the same building goes from 1500 to 2500 for this house.
    SpecialOptions = kSpecialGentleComputer;
    EXPECT_EQ(building.BuildTime(HouseId::kBadGuy), 2500);
    // Cleared first, so that the 1000 below comes from the game mode alone.
    SpecialOptions = 0;
    GameType = GameMode::Ipx;
    EXPECT_EQ(building.BuildTime(HouseId::kBadGuy), 1000);
    GameType = GameMode::Single;
    // 1018 has owner bit 1 set and bit 0 clear, 1017 the reverse. Only the first shortens a unit's
    // time, 1000 to 750, and infantry with the same owners keeps 1000.
    EXPECT_EQ(FakeCombatType(ObjectKind::UnitType, 0, 1000, 1018).BuildTime(HouseId::kGoodGuy), 750);
    EXPECT_EQ(FakeCombatType(ObjectKind::UnitType, 0, 1000, 1017).BuildTime(HouseId::kGoodGuy), 1000);
    EXPECT_EQ(FakeCombatType(ObjectKind::InfantryType, 0, 1000, 1018).BuildTime(HouseId::kGoodGuy), 1000);
}

TEST(ModifyDamage, NoDamageOptionSilencesEveryHit) {
    SpecialOptions = 0;
    EXPECT_EQ(ModifyDamage(100, 0, 1, 0), 50);
    SpecialOptions = kSpecialNoDamage;
    EXPECT_EQ(ModifyDamage(100, 0, 1, 0), 0);
    // A plain TEST has no fixture to restore the global, so it is put back by hand for later
    // tests.
    SpecialOptions = 0;
}

class CargoHoldTest : public ObjectTest {};

TEST_F(CargoHoldTest, AttachPutsTheChainInFrontAndRecounts) {
    TestType type;
    TestObject first(&type), a(&type), b(&type), c(&type);
    CargoHold hold;
    CargoAttach(hold, nullptr);
    EXPECT_EQ(hold.count, 0);
    CargoAttach(hold, &first);
    a.next = &b;
    b.next = &c;
    // Passing the head brings the whole chain: a, b and c go before first, giving 1 + 3 = 4.
    CargoAttach(hold, &a);
    EXPECT_EQ(hold.count, 4);
    EXPECT_EQ(hold.first, &a);
    EXPECT_EQ(c.next, &first);
    EXPECT_EQ(CargoDetachFirst(hold), &a);
    // Detaching also cuts the object's link, so it no longer leads into the hold.
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(hold.count, 3);
    EXPECT_EQ(CargoFirst(hold), &b);
    CargoHold empty;
    EXPECT_EQ(CargoDetachFirst(empty), nullptr);
    EXPECT_EQ(empty.count, 0);
}

TEST(DoorAnimator, OpensOverItsStagesAndReverses) {
    DoorAnimator door;
    EXPECT_FALSE(door.Close(11, 2));
    ASSERT_TRUE(door.Open(11, 2));
    EXPECT_FALSE(door.Changed());
    EXPECT_FALSE(door.Open(11, 2));
    int changes = 0;
    for (int tick = 1; tick <= 20; ++tick) {
        door.Update();
        if (door.Changed()) ++changes;
        door.ClearChanged();
        // Ten advances at two ticks each end the opening exactly on tick 20.
        EXPECT_EQ(door.state, tick < 20 ? DoorAnimator::kOpening : DoorAnimator::kOpen) << tick;
    }
    EXPECT_EQ(changes, 10);  // one advance every second tick
    EXPECT_EQ(door.DrawStage(), 9);
    ASSERT_TRUE(door.Close(11, 2));
    EXPECT_EQ(door.DrawStage(), 9);  // closing starts at the far end
    door.Update();
    door.Update();
    EXPECT_EQ(door.DrawStage(), 8);
    // Opening is accepted while the door is still closing, and drawing restarts from stage 0.
    ASSERT_TRUE(door.Open(2, 0));  // rate 0: opening, never advancing
    door.Update();
    EXPECT_EQ(door.state, DoorAnimator::kOpening);
    EXPECT_EQ(door.DrawStage(), 0);
}

}  // namespace
