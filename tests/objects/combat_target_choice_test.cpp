#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "objects/combat_object.h"
#include "objects/target.h"
#include "tests/objects/combat_fixture.h"
#include "world/cell.h"
#include "world/game_state.h"

namespace {

constexpr uint32_t kScanVehicles = ScanFlag::kVehicles;

class TargetChoiceTest : public CombatTest {
  protected:
    // Weapon 9: range 1024. The enemy types carry weapon 0 (threat 275) or weapon 2 (threat 4).
    FakeCombatType scanner_{ObjectKind::Unit, 2, 9};
    FakeCombatType heavy_{ObjectKind::Unit, 2, 0};
    FakeCombatType light_{ObjectKind::Unit, 2, 2};

    // Moves an object to the centre of another cell.
    static void Move(Combatant* o, int32_t column, int32_t row) {
        CellRemoveOccupier(GameMap->CellAt(CoordToCell(o->coord)), o);
        o->coord = CellCentre(column, row);
        CellAddOccupier(GameMap->CellAt(CoordToCell(o->coord)), o);
    }

    // An enemy of house 1 that the player has discovered.
    Combatant* Enemy(const FakeCombatType& type, int32_t column, int32_t row) {
        Combatant* o = Make(type, HouseId::kBadGuy, column, row);
        o->discovery |= DiscoveryFlag::kByPlayer;
        return o;
    }
};

TEST_F(TargetChoiceTest, KindMaskFromTheFlags) {
    EXPECT_EQ(ScanKindMask(ScanFlag::kSideTwoOnly), 138u);
    EXPECT_EQ(ScanKindMask(ScanFlag::kAircraft), 1u << 5);
    EXPECT_EQ(ScanKindMask(ScanFlag::kBuildings), 1u << 7);
    EXPECT_EQ(ScanKindMask(ScanFlag::kChosenBuildings), 1u << 7);
    EXPECT_EQ(ScanKindMask(ScanFlag::kInfantry | ScanFlag::kVehicles), (1u << 1) | (1u << 3));
    EXPECT_EQ(ScanKindMask(ScanFlag::kInRange | ScanFlag::kNearby), 0u);
}

TEST_F(TargetChoiceTest, RingLimitsByRange) {
    Combatant* me = Make(scanner_, HouseId::kGoodGuy, 20, 20);
    // In weapon range (1024): rings 1 to 4, and only what a weapon reaches.
    Combatant* at4 = Enemy(heavy_, 24, 20);  // 1024 away
    EXPECT_EQ(me->FindTarget(ScanFlag::kInRange | kScanVehicles), at4->AsTarget());
    at4->coord += 1;  // 1025: out of range although in ring 4
    EXPECT_EQ(me->FindTarget(ScanFlag::kInRange | kScanVehicles), kNoTarget);

    // Nearby (twice the range, 2048): rings 1 to 7 within 2048.
    Move(at4, 30, 30);
    Combatant* at7 = Enemy(heavy_, 20, 27);  // 1792 away
    EXPECT_EQ(me->FindTarget(ScanFlag::kNearby | kScanVehicles), at7->AsTarget());
    Move(at7, 20, 28);  // ring 8 is not scanned
    EXPECT_EQ(me->FindTarget(ScanFlag::kNearby | kScanVehicles), kNoTarget);
    // The whole map takes every combat object of the logic list, at any distance, the nearer first.
    heavy_.target_value = 10000;
    SetLogicList({me, at4, at7});
    EXPECT_EQ(me->FindTarget(kScanVehicles), at7->AsTarget());  // 2048 against 3840 away
}

TEST_F(TargetChoiceTest, ScanStopsAfterAQuarterOrHalfOfTheRings) {
    Combatant* me = Make(scanner_, HouseId::kGoodGuy, 20, 20);
    // Nearby mode: 8 rings, so the scan ends after ring 2 or ring 4 once it holds a candidate.
    Combatant* weak = Enemy(light_, 22, 20);    // ring 2, worth (4 + 0) / (512 / 8) → 2
    Combatant* strong = Enemy(heavy_, 23, 20);  // ring 3, worth (275 + 10000) / 96 = 107
    heavy_.target_value = 10000;
    EXPECT_EQ(me->FindTarget(ScanFlag::kNearby | kScanVehicles), weak->AsTarget());
    Move(weak, 40, 40);
    EXPECT_EQ(me->FindTarget(ScanFlag::kNearby | kScanVehicles), strong->AsTarget());
    // In-range mode: 5 rings; a find in ring 1 ends the scan there.
    Combatant* adjacent = Enemy(light_, 21, 21);
    EXPECT_EQ(me->FindTarget(ScanFlag::kInRange | kScanVehicles), adjacent->AsTarget());
}

TEST_F(TargetChoiceTest, RingScanTakesNothingOutsideTheBoundsAndLooksPastInactiveObjects) {
    Combatant* me = Make(scanner_, HouseId::kGoodGuy, 2, 20);
    Enemy(heavy_, 0, 20);  // ring 2, but column 0 lies outside the playable area
    EXPECT_EQ(me->FindTarget(ScanFlag::kInRange | kScanVehicles), kNoTarget);
    Combatant* behind = Enemy(heavy_, 4, 20);
    Combatant* gone = Make(light_, HouseId::kBadGuy, 4, 20);  // placed last, so first in the cell's list
    gone->active = 0;
    EXPECT_EQ(me->FindTarget(ScanFlag::kInRange | kScanVehicles), behind->AsTarget());
    EXPECT_EQ(GameMap->CellAt(20 * 64 + 4).occupiers, behind);  // the inactive head is dropped on the way
    gone->active = 1;
}

TEST_F(TargetChoiceTest, EqualValueGoesToTheNearerAndTiesKeepTheFirst) {
    heavy_.target_value = 10000;
    Combatant* me = Make(scanner_, HouseId::kGoodGuy, 20, 20);
    Combatant* far = Enemy(heavy_, 23, 20);   // 10275 / 768 = 13
    Combatant* near = Enemy(heavy_, 20, 22);  // 10275 / 512 = 20
    Combatant* twin = Enemy(heavy_, 20, 18);  // as near, but later in the logic list
    SetLogicList({me, far, near, twin});
    EXPECT_EQ(me->FindTarget(kScanVehicles), near->AsTarget());
    SetLogicList({me, far, twin, near});
    EXPECT_EQ(me->FindTarget(kScanVehicles), twin->AsTarget());
    // In a ring scan the top row comes before the bottom row, whatever the pool order.
    EXPECT_EQ(me->FindTarget(ScanFlag::kInRange | kScanVehicles), twin->AsTarget());
}

TEST_F(TargetChoiceTest, Exclusions) {
    FakeCombatType untargetable(ObjectKind::Unit, 2, 0);
    untargetable.flags &= static_cast<uint8_t>(~ObjectTypeFlag::kTargetable);
    FakeCombatType special_vehicle(ObjectKind::Unit, 5, 0);
    FakeCombatType infantry_18(ObjectKind::Infantry, 18, 0);
    FakeCombatType infantry(ObjectKind::Infantry, 1, 0);
    FakeCombatType unarmed_building(ObjectKind::Building, 4, kNoWeapon);
    FakeCombatType harvester(ObjectKind::Unit, 10, kNoWeapon);
    harvester.harvester = true;

    struct Case {
        const char* what;
        std::function<Combatant*()> make;
        uint32_t flags;
        bool chosen;
    };
    const uint32_t all =
        ScanFlag::kInRange | ScanFlag::kInfantry | ScanFlag::kVehicles | ScanFlag::kBuildings;
    const std::vector<Case> cases = {
        {"plain enemy", [&] { return Enemy(heavy_, 22, 20); }, all, true},
        {"cloaked",
         [&] {
             Combatant* o = Enemy(heavy_, 22, 20);
             o->cloak = CloakState::Cloaked;
             return o;
         },
         all, false},
        {"allied",
         [&] {
             TestSides::Ally(HouseId::kGoodGuy, HouseId::kBadGuy);
             return Enemy(heavy_, 22, 20);
         },
         all, false},
        {"own side", [&] { return Make(heavy_, HouseId::kGoodGuy, 22, 20); }, all, false},
        {"kind outside the mask", [&] { return Enemy(infantry, 22, 20); }, ScanFlag::kInRange | kScanVehicles,
         false},
        {"infantry in the mask", [&] { return Enemy(infantry, 22, 20); }, all, true},
        {"not targetable", [&] { return Enemy(untargetable, 22, 20); }, all, false},
        {"infantry type 18", [&] { return Enemy(infantry_18, 22, 20); }, all, false},
        {"undiscovered in single play", [&] { return Make(heavy_, HouseId::kBadGuy, 22, 20); }, all, false},
        {"undiscovered in multiplayer",
         [&] {
             GameType = GameMode::Ipx;
             return Make(heavy_, HouseId::kBadGuy, 22, 20);
         },
         all, true},
        {"vehicle type 5", [&] { return Enemy(special_vehicle, 22, 20); }, all, false},
        {"vehicle type 5 allowed", [&] { return Enemy(special_vehicle, 22, 20); },
         all | ScanFlag::kSpecialVehicles, true},
        {"side two only", [&] { return Enemy(heavy_, 22, 20); }, all | ScanFlag::kSideTwoOnly, false},
        {"side two",
         [&] {
             Combatant* o = Enemy(heavy_, 22, 20);
             o->owner = HouseId::kNeutral;
             return o;
         },
         all | ScanFlag::kSideTwoOnly, true},
        {"unarmed building for a human scanner", [&] { return Enemy(unarmed_building, 22, 20); }, all, false},
        {"economy: not a harvester", [&] { return Enemy(heavy_, 22, 20); }, all | ScanFlag::kEconomy, false},
        {"economy: harvester", [&] { return Enemy(harvester, 22, 20); }, all | ScanFlag::kEconomy, true},
        {"chosen buildings: a vehicle", [&] { return Enemy(heavy_, 22, 20); },
         all | ScanFlag::kChosenBuildings, false},
        {"off the map",
         [&] {
             Combatant* o = Enemy(heavy_, 22, 20);
             o->flags |= ObjectFlag::kOffMap;
             return o;
         },
         all, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Combatant* me = Make(scanner_, HouseId::kGoodGuy, 20, 20);
        Combatant* candidate = c.make();
        EXPECT_EQ(me->FindTarget(c.flags), c.chosen ? candidate->AsTarget() : kNoTarget) << c.what;
    }
}

TEST_F(TargetChoiceTest, TargetSomethingNearbyDropsATargetOutOfRange) {
    Combatant* me = Make(scanner_, HouseId::kGoodGuy, 20, 20);
    Combatant* far = Enemy(heavy_, 30, 20);
    me->AssignTarget(far->AsTarget());
    EXPECT_TRUE(me->TargetSomethingNearby(ScanFlag::kNearby));  // mode bit 0 clear: kept
    EXPECT_FALSE(me->TargetSomethingNearby(ScanFlag::kInRange));
    EXPECT_EQ(me->target, kNoTarget);
}

TEST_F(TargetChoiceTest, CallForHelpSendsTheBestDefendersUntilTheThreatIsMet) {
    FakeCombatType refinery(ObjectKind::Building, 7, kNoWeapon);
    FakeCombatType raider(ObjectKind::Unit, 2, 0);  // threat 275: need 550
    FakeCombatType guard(ObjectKind::Unit, 3, 15);  // threat 221
    Combatant* victim = Make(refinery, HouseId::kBadGuy, 10, 10);
    Combatant* attacker = Make(raider, HouseId::kGoodGuy, 12, 10);
    std::vector<Combatant*> guards;
    for (int32_t value : {5, 9, 7, 0, 3}) {
        Combatant* g = Make(guard, HouseId::kBadGuy, 20 + static_cast<int32_t>(guards.size()), 20);
        g->reaction = value;
        g->SetMission(Mission::Guard);
        guards.push_back(g);
    }
    Combatant* sleeper = Make(guard, HouseId::kBadGuy, 30, 30);
    sleeper->reaction = 100;
    sleeper->SetMission(Mission::Sleep);

    CallForHelp(*victim, *attacker);
    // Sent by decreasing value until the threat sum (221 each) passes 550: values 9, 7, 5.
    std::vector<Mission> queued;
    for (Combatant* g : guards) queued.push_back(g->queued_mission);
    EXPECT_EQ(queued, (std::vector<Mission>{Mission::Rescue, Mission::Rescue, Mission::Rescue, Mission::None,
                                            Mission::None}));
    EXPECT_EQ(guards[1]->target, attacker->AsTarget());
    EXPECT_EQ(sleeper->queued_mission, Mission::None);
    EXPECT_EQ(attacker->help_countdown.Remaining(), kHelpCallPause);

    // While the countdown runs nobody is called again.
    for (Combatant* g : guards) g->queued_mission = Mission::None;
    CallForHelp(*victim, *attacker);
    EXPECT_EQ(guards[1]->queued_mission, Mission::None);

    // An armed victim, or one of a human side, calls nobody.
    GameFrame += kHelpCallPause;
    victim->owner = player;
    CallForHelp(*victim, *attacker);
    EXPECT_EQ(guards[1]->queued_mission, Mission::None);
}

TEST_F(TargetChoiceTest, NearestClearCellSearchesRingsOutward) {
    FakeCombatType hut(ObjectKind::Building, 4, kNoWeapon);
    Combatant* me = Make(scanner_, HouseId::kGoodGuy, 20, 20);
    // Its own cell is taken by a vehicle: the last clear cell of ring 1 is the right-hand one.
    EXPECT_EQ(NearestClearCell(*me), 20 * 64 + 21);
    Make(hut, HouseId::kBadGuy, 21, 20);
    EXPECT_EQ(NearestClearCell(*me), 20 * 64 + 19);
}

}  // namespace
