/*
 * Drives turreted and hull-aiming vehicles through muzzle placement, turret turning, fire checks
 * and firing. The tests write facings, flags and targets straight into a vehicle, then either ask
 * it one question or step AI() frame by frame and look at the outcome. Facings are 256ths of a
 * turn clockwise from north, so 64 is east and 128 south, and they wrap as 8-bit values. Two
 * sweeps compare a shortcut check with its full counterpart over many positions, and count their
 * results so that a sweep which misses the interesting distances fails too.
 */
#include "objects/turret_vehicle.h"
#include "objects/bullet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/coordinate_math.h"
#include "objects/target.h"
#include "tests/objects/vehicle_fixture.h"

namespace {

class TurretTest : public VehicleTest {
  protected:
    void SetUp() override { VehicleTest::SetUp(); }
    // Weapon 13 fires homing rockets.
    FakeCombatType homing_tank_{ObjectKind::Unit, 2, 13, kNoWeapon, CombatTypeFlag::kTurret};
    FakeCombatType enemy_type_{ObjectKind::Infantry, 1, 0};  // the unit pool holds the vehicles
};

// Expected offsets run from the cell's centre in 256ths of a cell, x growing east and y south. For
// the heavy tank's second weapon with the turret at 64, the lift gives y -64, the quarter turn
// sends the sideways 64 south and the forward 8 goes east, which ends at (8, 0). The double shot
// flag mirrors the sideways part, so 40 becomes -40.
TEST_F(TurretTest, MuzzlePoints) {
    struct Case {
        int8_t type;
        bool secondary;
        bool left;
        Facing turret;
        int32_t dx;
        int32_t dy;
    };
    // Lift moves north; sideways a quarter turn from the aiming facing; then forward along it.
    const Case cases[] = {
        {UnitTypeId::kHeavyTank, false, false, 0, 40, -64 - 192},
        {UnitTypeId::kHeavyTank, false, true, 0, -40, -64 - 192},
        {UnitTypeId::kHeavyTank, true, false, 64, 8, -64 + 64},
        {UnitTypeId::kMediumTank, false, false, 64, 192, -48},
        {UnitTypeId::kLightTank, false, false, 128, 0, -32 + 192},
        {UnitTypeId::kFlameTank, false, true, 0, -32, -48},
        {UnitTypeId::kJeep, false, false, 64, 48, -48},
        {UnitTypeId::kArtillery, false, false, 0, 0, -64 - 96},
        {UnitTypeId::kHarvester, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.type) * 10 + c.secondary);
        FakeCombatType type{ObjectKind::Unit, c.type, 0, 0, CombatTypeFlag::kTurret};
        TestVehicle* vehicle = Vehicle(type, HouseId::kGoodGuy, 20, 20);
        // Current and desired facing are set alike, so the turret is at rest and the muzzle
        // depends on one angle.
        vehicle->turret = {c.turret, c.turret};
        vehicle->discovery = static_cast<uint8_t>(c.left ? DiscoveryFlag::kDoubleShot : 0);
        const Coordinate muzzle = vehicle->MuzzleCoord(c.secondary);
        const Coordinate centre = CellCentre(20, 20);
        // A tolerance of 4, a 64th of a cell, leaves room for rounding when the offsets are turned
        // by a facing.
        EXPECT_NEAR(static_cast<int16_t>(CoordX(muzzle) - CoordX(centre)), c.dx, 4);
        EXPECT_NEAR(static_cast<int16_t>(CoordY(muzzle) - CoordY(centre)), c.dy, 4);
        vehicle->RemoveFromMap();
    }
}

TEST_F(TurretTest, IdleTurretReturnsToTheHullAndPointsAtTheDestinationWhileDriving) {
    TestVehicle* tank = Vehicle(HouseId::kGoodGuy, 20, 20, 64);
    tank->turret = {0, 0};
    // Without a target or destination the turret's wanted facing falls back to the hull's 64.
    // Those 64 steps must fit into 40 frames, so a turret turning one step a frame would fail
    // here.
    for (int32_t frame = 0; frame < 40; ++frame) tank->AI();
    EXPECT_EQ(tank->turret.current, 64);
    // Driving to a destination due south with no target: the turret swings round to it.
    tank_.speed = 10;
    const CellNumber goal = static_cast<CellNumber>(30 * 64 + 20);
    tank->AssignDestination(CellToTarget(goal));
    // The facing is taken once, from the starting position. The goal is ten rows down in the same
    // column, so driving straight at it leaves the direction unchanged.
    const Facing toward = CoordFacing(tank->coord, CellToCoord(goal));
    int32_t frames = 0;
    // The frame limit turns a turret that never arrives into a failed check below rather than an
    // endless loop.
    while (tank->turret.current != toward && frames++ < 200) {
        ++GameFrame;
        tank->AI();
    }
    EXPECT_EQ(tank->turret.current, toward);
}

// Each answer is isolated by changing one thing at a time. With the enemy at 64, a turret at 0 is
// too far off, while one at 60 is 4 steps off and close enough. Setting the rotating flag then
// refuses the shot although the aim is still good.
TEST_F(TurretTest, MustFaceRotatingAndHomingRules) {
    TestVehicle* tank = Vehicle(HouseId::kGoodGuy, 20, 20, 0);
    Combatant* enemy = Make(enemy_type_, HouseId::kBadGuy, 23, 20);  // due east
    const Target aim = enemy->AsTarget();
    tank->turret = {0, 0};
    EXPECT_EQ(tank->CanFireAt(aim, 0), FireResult::MustFace);
    tank->turret = {60, 60};
    EXPECT_EQ(tank->CanFireAt(aim, 0), FireResult::Ok);
    tank->SetMobileFlag(MobileFlag::kRotating, true);
    EXPECT_EQ(tank->CanFireAt(aim, 0), FireResult::Rotating);
    // A homing projectile fires while turning, within 31 steps of the target's direction.
    TestVehicle* launcher = Vehicle(homing_tank_, HouseId::kGoodGuy, 20, 21, 0);
    launcher->SetMobileFlag(MobileFlag::kRotating, true);
    // The launcher stands one row below the enemy's row, so the direction is not exactly 64 and
    // has to be computed for the 31 and 32 step limits to be exact.
    const Facing toward = CoordFacing(launcher->CenterCoord(), enemy->CenterCoord());
    launcher->turret = {static_cast<Facing>(toward - 31), static_cast<Facing>(toward - 31)};
    EXPECT_EQ(launcher->CanFireAt(aim, 0), FireResult::Ok);
    launcher->turret = {static_cast<Facing>(toward - 32), static_cast<Facing>(toward - 32)};
    EXPECT_EQ(launcher->CanFireAt(aim, 0), FireResult::MustFace);
    tank->SetMobileFlag(MobileFlag::kRotating, false);
    // A hull-turning launcher never fires while it has a destination.
    tank->unit_flags = UnitTypeFlag::kHullLauncher;
    // The rotating flag is cleared and the turret put on the target, so that the destination is
    // the one reason left to refuse the shot.
    tank->turret = {64, 64};
    tank->destination = CellToTarget(static_cast<CellNumber>(5 * 64 + 5));
    EXPECT_EQ(tank->CanFireAt(aim, 0), FireResult::Moving);
}

TEST_F(TurretTest, TurretTracksTheTargetAndFires) {
    TestVehicle* tank = Vehicle(HouseId::kGoodGuy, 20, 20, 0);
    tank->rate = 4;
    Combatant* enemy = Make(enemy_type_, HouseId::kBadGuy, 20, 23);  // due south
    tank->AssignTarget(enemy->AsTarget());
    int32_t frames = 0;
    // Runs until the first bullet exists. The pool is tested before the counter is touched, so on
    // success `frames` is the exact number of AI() calls made.
    while (BulletPool.LiveCount() == 0 && frames++ < 100) {
        ++GameFrame;
        tank->AI();
    }
    EXPECT_EQ(BulletPool.LiveCount(), 1);
    // The shot may leave before the turret is exactly on 128, because firing needs the aim to be
    // near the target's direction rather than equal to it.
    EXPECT_NEAR(tank->turret.current, 128, 8);
    EXPECT_EQ(tank->facing.current, 0);  // the hull stays put
    // Integer division makes this 25 frames, a lower bound that a turret jumping straight to its
    // target would break.
    EXPECT_GE(frames, 128 / 5);
}

// None of these types has the turret flag, so aiming would have to turn the hull. The outcome is
// read from the desired facing, since a single frame need not complete the turn.
TEST_F(TurretTest, HullAimsWhenThereIsNoTurretOnlyWhileStanding) {
    struct Case {
        int8_t type;
        int32_t locomotion;
        bool moving;
        bool turns;
    };
    const Case cases[] = {
        {UnitTypeId::kArtillery, 1, false, true},
        {UnitTypeId::kArtillery, 1, true, false},
        {UnitTypeId::kBike, 0, false, true},
        {UnitTypeId::kJeep, 0, false, false},  // wheels and no turret: only a bike aims its body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.type) * 10 + c.moving);
        FakeCombatType type{ObjectKind::Unit, c.type, 0};
        TestVehicle* vehicle = Vehicle(type, HouseId::kGoodGuy, 20, 20, 0);
        vehicle->locomotion = c.locomotion;
        Combatant* enemy = Make(enemy_type_, HouseId::kBadGuy, 24, 20);
        vehicle->target = enemy->AsTarget();
        // The destination is due north, along the hull's starting facing 0, so a desired facing to
        // the east can come from the target alone.
        if (c.moving) vehicle->destination = CellToTarget(static_cast<CellNumber>(10 * 64 + 20));
        // The qualified call bypasses virtual dispatch and runs the targeting level's frame logic
        // alone, without overrides from classes further down.
        static_cast<TargetingVehicle*>(vehicle)->TargetingVehicle::AI();
        const Facing toward = CoordFacing(vehicle->CenterCoord(), enemy->CenterCoord());
        EXPECT_EQ(vehicle->facing.desired == toward, c.turns) << int(vehicle->facing.desired);
        vehicle->RemoveFromMap();
        enemy->RemoveFromMap();
    }
}

// The range test works the muzzle out only where the distance from the centre leaves the answer open:
// it answers as the test from the muzzle for every type's muzzle (each weapon, each side of the double
// shot, turret and hull facings), an object moved to every distance around the range's edge in every
// direction, a building (whose size adds to the range) and the cells along a row.
TEST_F(TurretTest, TheRangeTestFromTheCentreAnswersAsTheOneFromTheMuzzle) {
    FakeCombatType hut{ObjectKind::Building, 0, kNoWeapon};
    hut.footprint_w = 3;
    hut.footprint_h = 2;
    Combatant* building = Make(hut, HouseId::kBadGuy);
    Combatant* enemy = Make(enemy_type_, HouseId::kBadGuy);
    const int8_t types[] = {UnitTypeId::kHeavyTank, UnitTypeId::kMediumTank, UnitTypeId::kLightTank,
                            UnitTypeId::kFlameTank, UnitTypeId::kJeep,       UnitTypeId::kArtillery,
                            UnitTypeId::kGunboat,   UnitTypeId::kHarvester};
    int32_t checks = 0;
    int32_t in_range = 0;
    for (const int8_t id : types) {
        // RAMGUN2 and GUN18: a long and a short range.
        FakeCombatType type{ObjectKind::Unit, id, 0, 2, CombatTypeFlag::kTurret};
        TestVehicle* vehicle = Vehicle(type, HouseId::kGoodGuy, 30, 30);
        for (int32_t facing = 0; facing < 256; facing += 40) {
            vehicle->facing = {static_cast<Facing>(facing), static_cast<Facing>(facing)};
            // Tripling the hull facing and letting it wrap gives the turret a different angle on
            // all passes but the first: hull 40 goes with turret 120, and hull 240 with 720 mod
            // 256, which is 208.
            vehicle->turret = {static_cast<Facing>(facing * 3), static_cast<Facing>(facing * 3)};
            for (const bool left : {false, true}) {
                vehicle->discovery = static_cast<uint8_t>(left ? DiscoveryFlag::kDoubleShot : 0);
                for (int32_t weapon = 0; weapon < 2; ++weapon) {
                    // Returns false on the first disagreement so that the loops can leave the test
                    // at once. Otherwise one wrong muzzle could report thousands of failures.
                    const auto check = [&](Target target, const char* what) {
                        const AimedTarget aimed = LookUpTarget(target);
                        const bool full = vehicle->InRangeOfLookedUp(aimed, weapon);
                        ++checks;
                        in_range += full;
                        if (vehicle->VehicleInRangeOfLookedUp(aimed, weapon) == full) return true;
                        ADD_FAILURE() << "type " << int32_t{id} << ", facing " << facing << ", left " << left
                                      << ", weapon " << weapon << ", " << what << " at "
                                      << CoordX(aimed.coord) - CoordX(vehicle->CenterCoord()) << ","
                                      << CoordY(aimed.coord) - CoordY(vehicle->CenterCoord()) << ": " << full;
                        return false;
                    };
                    const int32_t range = vehicle->WeaponRange(weapon);
                    for (Combatant* object : {enemy, building}) {
                        for (int32_t direction = 0; direction < 256; direction += 24) {
                            // The 38 distances run from 400 inside the weapon's range to at most
                            // 700 outside it. The object's coordinate is written directly, with no
                            // placement on the map, because the range test looks at the position.
                            for (int32_t distance = range - 400; distance <= range + 700; distance += 29) {
                                object->coord = MoveCoord(distance, static_cast<Facing>(direction),
                                                          vehicle->CenterCoord());
                                if (!check(object->AsTarget(), "an object")) return;
                            }
                        }
                    }
                    for (int32_t column = 20; column <= 40; ++column) {
                        if (!check(CellToTarget(static_cast<CellNumber>(30 * 64 + column)), "a cell")) return;
                    }
                }
            }
        }
        vehicle->RemoveFromMap();
    }
    // The sweep reaches both sides of the edge.
    EXPECT_GT(in_range, checks / 10);
    EXPECT_LT(in_range, checks / 2);
}

// The frame's fire check refuses a target out of range on the range test alone. Wherever the full
// check answers what the frame acts on (Ok, MustFace, Cloaked) it answers the same, and elsewhere
// nothing the frame acts on: for each weapon (the second reaching less far), a target at the range's
// edge and beyond, and the states that refuse or change the answer.
TEST_F(TurretTest, TheFramesFireCheckActsWhereTheFullCheckDoes) {
    FakeCombatType type{ObjectKind::Unit, UnitTypeId::kHeavyTank, 0, 2, CombatTypeFlag::kTurret};
    TestVehicle* tank = Vehicle(type, HouseId::kGoodGuy, 20, 20);
    Combatant* enemy = Make(enemy_type_, HouseId::kBadGuy, 20, 20);
    const auto acts = [](FireResult result) {
        return result == FireResult::Ok || result == FireResult::MustFace || result == FireResult::Cloaked;
    };
    struct State {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing and work on
        // the vehicle and enemy passed in.
        void (*set)(TestVehicle&, Combatant&);
    };
    const State states[] = {
        {"aimed east", [](TestVehicle&, Combatant&) {}},
        {"aimed north",
         [](TestVehicle& t, Combatant&) {
             t.turret = {0, 0};
         }},
        {"turning", [](TestVehicle& t, Combatant&) { t.SetMobileFlag(MobileFlag::kRotating, true); }},
        {"rearming", [](TestVehicle& t, Combatant&) { t.rearm = 5; }},
        {"cloaked", [](TestVehicle& t, Combatant&) { t.cloak = CloakState::Cloaked; }},
        {"at a cloaked target", [](TestVehicle&, Combatant& e) { e.cloak = CloakState::Cloaked; }},
        {"driving, hull-aimed",
         [](TestVehicle& t, Combatant&) {
             t.unit_flags = UnitTypeFlag::kHullLauncher;
             t.destination = CellToTarget(static_cast<CellNumber>(5 * 64 + 5));
         }},
        {"outside the map's bounds",
         [](TestVehicle& t, Combatant&) { t.SetCombatFlag(CombatFlag::kPlaced, false); }},
    };
    int32_t acted = 0;
    for (const State& state : states) {
        // Undoes whatever the previous state set, on both the tank and the enemy, so each state is
        // tested alone. A new state that touches another field needs its reset here.
        tank->turret = {64, 64};
        tank->rearm = 0;
        tank->cloak = CloakState::Visible;
        tank->unit_flags = 0;
        tank->destination = kNoTarget;
        tank->SetMobileFlag(MobileFlag::kRotating, false);
        tank->SetCombatFlag(CombatFlag::kPlaced, true);
        enemy->cloak = CloakState::Visible;
        state.set(*tank, *enemy);
        for (int32_t weapon = 0; weapon < 2; ++weapon) {
            const int32_t range = tank->WeaponRange(weapon);
            for (int32_t distance = range - 300; distance <= range + 500; distance += 5) {
                enemy->coord = MoveCoord(distance, 64, tank->CenterCoord());
                const Target target = enemy->AsTarget();
                const FireResult full = tank->CanFireAt(target, weapon);
                const FireResult quick = tank->CanFireAtRangeFirst(LookUpTarget(target), weapon);
                acted += acts(full);
                // Where the full check acts, the quick one must give the identical result.
                // Elsewhere it may give a different refusal, for example out of range where the
                // full check says Moving, as long as it is not one the frame acts on.
                if (acts(full) ? quick != full : acts(quick)) {
                    ADD_FAILURE() << state.what << ", weapon " << weapon << ", distance " << distance
                                  << ": full " << static_cast<int32_t>(full) << ", quick "
                                  << static_cast<int32_t>(quick);
                    return;
                }
            }
        }
    }
    EXPECT_GT(acted, 0);
}

TEST_F(TurretTest, RocketLauncherReloadsAfterASalvo) {
    FakeCombatType type{ObjectKind::Unit, UnitTypeId::kRocketLauncher, 0, kNoWeapon, CombatTypeFlag::kTurret};
    TestVehicle* launcher = Vehicle(type, HouseId::kGoodGuy, 20, 20, 64);
    Combatant* enemy = Make(enemy_type_, HouseId::kBadGuy, 23, 20);
    // A single shot is enough to start the full reload time for this type.
    EXPECT_NE(launcher->FireAt(enemy->AsTarget(), 0), nullptr);
    EXPECT_EQ(launcher->reload.Remaining(), kLauncherReload);
    // Turret east: the firing facing bends toward the side the facing lies on.
    launcher->turret = {64, 64};
    // The bend is (64 * 64 + 128) / 256, which is 16 in integer division, so the rocket leaves at
    // 48, nearer north than the turret. At turret 0 the same sum gives no bend.
    EXPECT_EQ(launcher->FiringFacing(), static_cast<Facing>(64 - ((64 - 0) * 64 + 128) / 256));
    launcher->turret = {0, 0};
    EXPECT_EQ(launcher->FiringFacing(), 0);
}

}  // namespace
