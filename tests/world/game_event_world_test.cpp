// Events executed against a world read from a scenario: orders reach the objects they name, and an
// order for another side's object, or one that no longer exists, changes nothing.
#include <gtest/gtest.h>

#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/mission_id.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "tests/world/scenario_fixture.h"
#include "world/event_execute.h"
#include "world/game_event.h"
#include "world/game_event_world.h"
#include "world/house.h"

namespace {

// Loads a small scenario with one tank for each of two sides, plus an infantryman and a building
// for GoodGuy. The tests find these objects with First, build an order as a GameEvent, pass it to
// ExecuteEvent and then read the object's own fields.
class GameEventWorldTest : public ScenarioFolder {
  protected:
    void SetUp() override {
        ScenarioFolder::SetUp();
        // Each side owns at most one object of a kind, so First has just one candidate for the
        // owner asked for.
        WriteScenario("SCG01EA",
                      "[Basic]\nPlayer=GoodGuy\n[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\n"
                      "[GoodGuy]\nCredits=100\n[BadGuy]\nCredits=100\n"
                      "[UNITS]\nGoodGuy,MTNK,256,@10:10,0,Guard,None\nBadGuy,LTNK,256,@30:30,0,Guard,None\n"
                      "[INFANTRY]\nGoodGuy,E1,256,@12:10,0,Guard,0,None\n"
                      "[STRUCTURES]\nGoodGuy,PYLE,256,@20:10,0,None\n");
        ASSERT_TRUE(ReadScenarioIni("SCG01EA", true));
        // ExecuteEvent must act on the real pools here, so the current event world has to be the
        // game's own; a failed assertion in SetUp keeps the test body from running.
        ASSERT_EQ(CurrentEventWorld(), &TheGameEventWorld());
    }

    // Walks every slot up to the capacity, not the number of live objects, because freed slots can
    // leave gaps. Returns null when the side has no active object in the pool, so callers assert
    // on the result before using it.
    template <typename T>
    static T* First(TypedPool<T>& pool, HouseId owner) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            T* object = pool.ObjectAtIndex(static_cast<uint32_t>(i));
            if (object != nullptr && object->IsActive() && object->Owner() == owner) return object;
        }
        return nullptr;
    }

    static GameEvent Mission(const GameObject& object, Mission mission, Target target, Target destination,
                             HouseId house) {
        GameEvent event{};
        MakeMegaMissionEvent(event, object.AsTarget(), static_cast<uint8_t>(mission), target, destination);
        // The maker has already stamped the record with the player's side. Stamping again
        // afterwards lets a test issue the order for either side; the other way round, the maker
        // would overwrite the chosen side.
        event.SetFrameAndHouse(GameFrame, static_cast<uint8_t>(house));
        return event;
    }
};

TEST_F(GameEventWorldTest, OrdersReachTheObjectsOfTheSideThatGaveThem) {
    const HouseId good = HouseTypeFromName("GoodGuy");
    const HouseId bad = HouseTypeFromName("BadGuy");
    Unit* tank = First(UnitPool, good);
    Unit* enemy = First(UnitPool, bad);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(enemy, nullptr);

    // An attack order from the tank's own side: mission and target taken.
    ExecuteEvent(Mission(*tank, Mission::Attack, enemy->AsTarget(), kNoTarget, good));
    EXPECT_EQ(tank->queued_mission, Mission::Attack);  // taken up at its next frame
    EXPECT_EQ(tank->target, enemy->AsTarget());

    // The same order given by the other side for our tank is ignored.
    const Target cell = MakeTarget(TargetKind::Cell, 15 * 64 + 15);
    ExecuteEvent(Mission(*tank, Mission::Move, kNoTarget, cell, bad));
    EXPECT_EQ(tank->destination, kNoTarget);

    // A move: the destination is set, and Idle clears it again.
    ExecuteEvent(Mission(*tank, Mission::Move, kNoTarget, cell, good));
    EXPECT_EQ(tank->destination, cell);
    GameEvent idle{};
    MakeTargetEvent(idle, EventType::Idle, tank->AsTarget());
    idle.SetFrameAndHouse(GameFrame, static_cast<uint8_t>(good));
    ExecuteEvent(idle);
    EXPECT_EQ(tank->destination, kNoTarget);
    EXPECT_EQ(tank->target, kNoTarget);
}

// Runs one repair order twice, then checks that a target value kept after its object is deleted
// gets harmless answers from every query asked.
TEST_F(GameEventWorldTest, BuildingsToggleRepairAndTheQueriesAnswerForFreedSlots) {
    const HouseId good = HouseTypeFromName("GoodGuy");
    Building* barracks = First(BuildingPool, good);
    ASSERT_NE(barracks, nullptr);
    // Takes off half the strength so that the building has damage to repair.
    barracks->strength = static_cast<uint16_t>(barracks->strength / 2);
    GameEvent repair{};
    MakeTargetEvent(repair, EventType::Repair, barracks->AsTarget());
    repair.SetFrameAndHouse(GameFrame, static_cast<uint8_t>(good));
    ExecuteEvent(repair);
    EXPECT_TRUE(barracks->HasBuildingFlag(BuildingFlag::kRepairing));
    // The same record is executed again, and the second run switches the repair off.
    ExecuteEvent(repair);
    EXPECT_FALSE(barracks->HasBuildingFlag(BuildingFlag::kRepairing));

    GameEventWorld& world = TheGameEventWorld();
    Infantry* soldier = First(InfantryPool, good);
    ASSERT_NE(soldier, nullptr);
    // The target is a plain value, taken while the soldier still exists; after the delete the
    // pointer must not be used, but the value can still be asked about.
    const Target gone = soldier->AsTarget();
    EXPECT_TRUE(world.IsLiveCombatObject(gone));
    EXPECT_EQ(world.KindOf(gone), ObjectKind::Infantry);
    // OwnerOf answers with a house slot, not a HouseId, so the expected side is converted through
    // its House.
    EXPECT_EQ(world.OwnerOf(gone), HouseSlotOf(HouseAt(good)));
    EXPECT_FALSE(world.IsOffMap(gone));
    delete soldier;
    EXPECT_FALSE(world.IsLiveCombatObject(gone));
    EXPECT_FALSE(world.ObjectExists(gone));
    // With no object behind the target, the owner is kNone and the target counts as off the map.
    EXPECT_EQ(world.OwnerOf(gone), HouseSlot::kNone);
    EXPECT_TRUE(world.IsOffMap(gone));
    world.AssignMission(gone, static_cast<int>(Mission::Move));  // nothing to act on: no effect
    // A type kind and its object kind share one count, while Anim reports 0.
    EXPECT_EQ(world.TypeCount(ObjectKind::UnitType), world.TypeCount(ObjectKind::Unit));
    EXPECT_EQ(world.TypeCount(ObjectKind::Anim), 0);
}

}  // namespace
