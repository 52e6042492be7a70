/*
 * Puts vehicles of different sides on the test map and checks what a side's unit count, a hit, a
 * timed hunt, an approach, a sale and a detached target do to them. Many outcomes depend on
 * whether the side is the player's, here kGoodGuy, or the computer's, here kBadGuy. A new mission
 * may show as current or only as queued, so the tests look at both GetMission() and
 * queued_mission.
 */
#include "objects/mobile_object.h"

#include <gtest/gtest.h>

#include "objects/coordinate_math.h"
#include "objects/target.h"
#include "tests/objects/vehicle_fixture.h"
#include "world/house.h"

namespace {

class MobileTest : public VehicleTest {
  protected:
    // The fixture's real sides keep the counts of their mobile objects.
    static House& Side(HouseId id) { return TestSides::Side(id); }
    FakeCombatType soldier_{ObjectKind::Infantry, 1, 0};
};

TEST_F(MobileTest, SidesCountTheirMobileObjects) {
    TestVehicle* first = Vehicle(HouseId::kGoodGuy, 10, 10);
    Vehicle(HouseId::kGoodGuy, 12, 10);
    Vehicle(HouseId::kBadGuy, 14, 10);
    EXPECT_EQ(Side(HouseId::kGoodGuy).LiveUnits(), 2);
    EXPECT_EQ(Side(HouseId::kBadGuy).LiveUnits(), 1);
    // The vehicle leaves the map before it is deleted, and the side's count is read only after
    // both steps.
    first->RemoveFromMap();
    delete first;
    EXPECT_EQ(Side(HouseId::kGoodGuy).LiveUnits(), 1);
}

TEST_F(MobileTest, HitsTurnComputerSidesToHuntAndHumanSidesToShootBack) {
    Combatant* attacker = Make(soldier_, HouseId::kNeutral, 13, 10);
    TestVehicle* human = Vehicle(HouseId::kGoodGuy, 10, 10);
    human->mission = Mission::Guard;
    // Set to 5 again before each later hit, so that the hits start equal whatever a call leaves in
    // the variable.
    int32_t damage = 5;
    human->TakeDamage(damage, 0, 0, attacker);
    EXPECT_EQ(human->target, attacker->AsTarget());
    EXPECT_EQ(human->GetMission(), Mission::Guard);
    EXPECT_EQ(human->queued_mission, Mission::None);

    TestVehicle* computer = Vehicle(HouseId::kBadGuy, 10, 12);
    computer->mission = Mission::Guard;
    damage = 5;
    computer->TakeDamage(damage, 0, 0, attacker);
    EXPECT_EQ(computer->target, attacker->AsTarget());
    // From Guard the hunt is only queued, unlike the timed hunter below, whose GetMission()
    // changes within the call.
    EXPECT_EQ(computer->queued_mission, Mission::Hunt);

    // A timed hunter switches at once.
    TestVehicle* hunter = Vehicle(HouseId::kBadGuy, 10, 14);
    hunter->mission = Mission::TimedHunt;
    damage = 5;
    hunter->TakeDamage(damage, 0, 0, attacker);
    EXPECT_EQ(hunter->GetMission(), Mission::Hunt);

    // A sticky object that is hit goes idle; one on Move keeps going.
    TestVehicle* mover = Vehicle(HouseId::kBadGuy, 10, 16);
    mover->mission = Mission::Move;
    damage = 5;
    mover->TakeDamage(damage, 0, 0, attacker);
    EXPECT_EQ(mover->target, kNoTarget);
}

TEST_F(MobileTest, TimedHuntersHuntOnceAFifthOfTheForceIsLost) {
    TestVehicle* vehicle = Vehicle(HouseId::kBadGuy, 10, 10);
    vehicle->mission = Mission::TimedHunt;
    // A fifth of 10 is 2. With 9 left one unit is lost and the vehicle keeps waiting; with 7 left
    // three are lost and it hunts.
    Side(HouseId::kBadGuy).SetStartingUnits(10);
    Side(HouseId::kBadGuy).SetLiveUnits(9);
    vehicle->MissionTimedHunt();
    EXPECT_EQ(vehicle->GetMission(), Mission::TimedHunt);
    Side(HouseId::kBadGuy).SetLiveUnits(7);
    vehicle->MissionTimedHunt();
    // Either form of the change is accepted, current or still queued.
    EXPECT_EQ(vehicle->queued_mission == Mission::Hunt || vehicle->GetMission() == Mission::Hunt, true);
    // The player's units never hunt by themselves.
    TestVehicle* own = Vehicle(HouseId::kGoodGuy, 12, 10);
    own->mission = Mission::TimedHunt;
    own->MissionTimedHunt();
    EXPECT_EQ(own->GetMission(), Mission::TimedHunt);
    EXPECT_EQ(own->queued_mission, Mission::None);
}

TEST_F(MobileTest, ApproachTargetPicksAStandingSpotInRange) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 30);
    Combatant* enemy = Make(soldier_, HouseId::kBadGuy, 40, 30);
    vehicle->target = enemy->AsTarget();
    // The answer is false although a destination has been chosen: true is given only once a
    // destination is already set, as the second call shows.
    EXPECT_FALSE(vehicle->ApproachTarget());
    ASSERT_TRUE(TargetIsSet(vehicle->destination));
    const Coordinate spot = TargetToCoord(vehicle->destination);
    EXPECT_LT(CoordDistance(spot, enemy->CenterCoord()), vehicle->WeaponRange(0));
    // A row of the map is 64 cells, so the low six bits of a cell number are its column. The
    // vehicle stands in column 10 and the enemy in column 40.
    EXPECT_LT(TargetToCellNumber(vehicle->destination) & 63, 40);  // on the vehicle's side
    // With a destination already there is nothing to do; without a target it fails.
    EXPECT_TRUE(vehicle->ApproachTarget());
    vehicle->target = kNoTarget;
    EXPECT_FALSE(vehicle->ApproachTarget());
}

TEST_F(MobileTest, StopEverythingAndSelling) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10, 64);
    // Row 10, column 20 is cell 660, ten columns from the vehicle in its own row.
    vehicle->AssignDestination(CellToTarget(static_cast<CellNumber>(10 * 64 + 20)));
    ASSERT_TRUE(vehicle->IsDriving());
    vehicle->StopEverything();
    EXPECT_FALSE(vehicle->IsDriving());
    EXPECT_FALSE(TargetIsSet(vehicle->destination));
    EXPECT_FALSE(vehicle->HasPath());
    EXPECT_EQ(vehicle->speed, 0);
    // The count and the refund are read first, because the sale takes the vehicle out of the pool
    // and the pointer must not be used afterwards.
    const int32_t live = vehicles_.LiveCount();
    const int32_t refund = vehicle->RefundAmount();
    ASSERT_GT(refund, 0);
    vehicle->Sell(1);
    EXPECT_EQ(vehicles_.LiveCount(), live - 1);
    // Equality with the refund alone holds only because the side starts with no money.
    EXPECT_EQ(TestSides::MoneyOf(HouseId::kGoodGuy), refund);  // the side is paid back
}

TEST_F(MobileTest, DetachingTheDestinationClearsThePath) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10);
    TestVehicle* other = Vehicle(HouseId::kGoodGuy, 20, 10);
    vehicle->destination = other->AsTarget();
    vehicle->home_target = other->AsTarget();
    // One step written by hand gives the vehicle a path to lose, with no need to drive.
    vehicle->path[0] = 2;
    vehicle->DetachTarget(other->AsTarget(), true);
    EXPECT_FALSE(TargetIsSet(vehicle->destination));
    EXPECT_FALSE(TargetIsSet(vehicle->home_target));
    EXPECT_FALSE(vehicle->HasPath());
}

}  // namespace
