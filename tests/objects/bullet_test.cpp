/*
 * Launches projectiles of several types and follows them to their end: detonation, direct hit,
 * wall, map edge or fall to the ground. The helpers create a bullet, give it damage and a target,
 * place it, and tick it until the pool is empty, while a watcher records explosions and the
 * fixture records hits. Because the recorders, the pools and GameFrame are shared, they are reset
 * or set by hand where a result depends on them. A separate fixture checks which types load a
 * shape file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "objects/anim.h"
#include "objects/bullet.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "tests/objects/combat_fixture.h"
#include "tests/objects/scratch_directory.h"
#include "world/cell.h"
#include "world/overlay.h"

namespace {

// An aircraft that is in the air (air layer) or on the ground, as the test says; no fields of its own,
// so it fits a Combatant's pool slot.
class Flyer : public Combatant {
  public:
    using Combatant::Combatant;
    // Layer 2 is the air and 0 the ground.
    int32_t Layer() const override { return airborne ? 2 : 0; }
    static bool airborne;
};
bool Flyer::airborne = true;

class BulletTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
        ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
        // The record is static and outlives a test, so it starts empty here. It has to be static
        // for the watcher below, which has no captures.
        explosions.clear();
        Flyer::airborne = true;
        WatchExplosions([](Coordinate coord, int32_t damage, GameObject*, int32_t warhead) {
            explosions.push_back({coord, damage, warhead});
        });
    }
    void TearDown() override {
        BulletPool.ResetPool();
        AnimPool.ResetPool();
        // The watcher is global, so it is removed here; otherwise explosions in later tests would
        // still be recorded.
        WatchExplosions(nullptr);
        CombatTest::TearDown();
    }

    // A projectile of the type aimed at the target and launched from the point with the facing.
    static Bullet* Launch(int32_t type, Target aim, Coordinate from, Facing facing, int32_t damage = 50) {
        Bullet* bullet = CreateBullet(type);
        EXPECT_NE(bullet, nullptr);
        bullet->strength = static_cast<uint16_t>(damage);
        bullet->AssignBulletTarget(aim);
        EXPECT_TRUE(bullet->PlaceOnMap(from, facing));
        return bullet;
    }
    // Ticks until the projectile is gone; the number of ticks (at most `limit`).
    static int32_t FlyOut(int32_t limit = 500) {
        int32_t ticks = 0;
        while (BulletPool.LiveCount() > 0 && ticks < limit) {
            BulletPool.LiveObjectAt(0)->AI();
            ++GameFrame;
            ++ticks;
        }
        return ticks;
    }
    static int32_t AnimsOf(int32_t id) {
        int32_t n = 0;
        for (int32_t i = 0; i < AnimPool.LiveCount(); ++i) n += AnimPool.LiveObjectAt(i)->Type().id == id;
        return n;
    }

    struct Explosion {
        Coordinate coord;
        int32_t damage;
        int32_t warhead;
    };
    static inline std::vector<Explosion> explosions;
    FakeCombatType plane_{ObjectKind::Aircraft, 1, kNoWeapon};
    FakeCombatType tank_{ObjectKind::Unit, 2, kNoWeapon};
};

TEST_F(BulletTest, TypeTableNamesAndWarheads) {
    EXPECT_STREQ(BulletTypeAt(0)->IniName(), "50cal");
    EXPECT_STREQ(BulletTypeAt(1)->IniName(), "50cal");
    EXPECT_EQ(BulletTypeAt(0)->warhead, 8);
    EXPECT_EQ(BulletTypeAt(1)->warhead, 0);
    EXPECT_EQ(BulletTypeAt(19), nullptr);
    EXPECT_EQ(BulletTypeAt(-1), nullptr);
    EXPECT_EQ(BulletTypeAt(0)->Kind(), ObjectKind::BulletType);
    EXPECT_EQ(BulletTypeAt(0)->flags, 0xB2);  // bits 1, 4, 5 and 7
    for (int32_t id = 0; id < kBulletTypeCount; ++id) {
        const bool invisible = id == 0 || id == 1 || id == 8 || id == 9 || id == 12 || id >= 16;
        EXPECT_EQ(BulletTypeAt(id)->HasBulletFlag(BulletFlag::kInvisible), invisible) << id;
    }
}

// Types 0 and 1 share the name 50cal and differ in their warheads, 8 and 0. The id and the warhead
// together show that the right one of the two came back.
TEST_F(BulletTest, SavedProjectileKeepsItsOwnType) {
    Launch(0, CellToTarget(static_cast<CellNumber>(20 * 64 + 20)), CellCentre(18, 20), 64);
    MemoryRecordStream stream;
    ASSERT_TRUE(BulletPool.SavePool(stream));
    BulletPool.ResetPool();
    ASSERT_TRUE(BulletPool.LoadPool(stream));
    ASSERT_EQ(BulletPool.LiveCount(), 1);
    EXPECT_EQ(BulletPool.LiveObjectAt(0)->Type().id, 0);
    EXPECT_EQ(BulletPool.LiveObjectAt(0)->Type().warhead, 8);
}

TEST_F(BulletTest, InstantBulletAtACellDetonatesOnItsFirstTick) {
    const Coordinate target = CellCentre(20, 20);
    Bullet* bullet = Launch(0, CellToTarget(CoordToCell(target)), CellCentre(16, 20), 64, 20);
    // Placed on the target point at launch.
    EXPECT_EQ(bullet->coord, target);
    EXPECT_EQ(FlyOut(), 1);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].damage, 20);
    EXPECT_EQ(explosions[0].warhead, 8);
    EXPECT_EQ(AnimsOf(12), 1);  // PIFF
}

TEST_F(BulletTest, ArcingShellFlightNumbers) {
    for (uint32_t seed : {3u, 17u, 99u}) {
        BulletPool.ResetPool();
        const Coordinate from = CellCentre(20, 20);
        const Coordinate target = CellCentre(22, 20);  // 2 cells east
        // The same draws the launch makes: facing spread, scatter distance, scatter direction.
        SeedRandomNumbers(seed);
        // The result is not needed, but the draw must be made, or the next two would take the
        // wrong numbers from the sequence.
        RandomBetween(0, 10);
        // The scatter distance goes up to a third of the range: 512 / 3 = 170 for 2 cells.
        const Coordinate aim = ScatterCoord(false, RandomBetween(0, 512 / 3), target);
        const int32_t distance = CoordDistance(aim, from);
        // Speed rises by 1 for each 32 of distance, starting from 30 and never below 25.
        const int32_t s = std::max(25, 30 + distance / 32);
        const int32_t rise =
            std::max(static_cast<int32_t>(static_cast<int8_t>((distance / 2) / (s + 1) * 3)), 10);
        // The generator is set back so that the launch makes the same draws as the calculation
        // above.
        SeedRandomNumbers(seed);
        Bullet* shell = Launch(3, CellToTarget(CoordToCell(target)), from, 64);
        EXPECT_EQ(shell->fuse.target, aim) << seed;
        EXPECT_EQ(shell->height, 1);
        EXPECT_EQ(shell->vertical_speed, rise) << seed;
        // The speed is scaled from 256 to 255 with rounding: for 46 this is (46 * 255 + 128) / 256
        // = 46.
        EXPECT_EQ(shell->flight.speed, (s * 255 + 128) / 256) << seed;
        EXPECT_LT(FlyOut(), 100);
        ASSERT_EQ(explosions.size(), 1u);
        explosions.clear();
    }
    // Without a scatter (the worked case): s = max (25, 30 + 512 / 32) = 46, rise (256 / 47) × 3.
    EXPECT_EQ(std::max(25, 30 + 512 / 32), 46);
    // Whole-number division comes first: 256 / 47 = 5, and 5 x 3 = 15, which is above the minimum
    // of 10.
    EXPECT_EQ((512 / 2) / 47 * 3, 15);
}

TEST_F(BulletTest, BombletLandsWhenItsHeightReachesZero) {
    const Coordinate at = CellCentre(30, 30);
    // The bomblet is released right above its own target with no speed, so only its fall decides
    // when it ends.
    Bullet* bomblet = Launch(10, CellToTarget(CoordToCell(at)), at, 0, 100);
    EXPECT_EQ(bomblet->height, 256);
    EXPECT_EQ(bomblet->flight.speed, 0);
    // 256 - (0 + 1 + ... + 22) = 3 after 23 ticks; the 24th takes it below the ground. The fuse of 24
    // would have gone off first if it were asked.
    EXPECT_EQ(FlyOut(), 24);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].warhead, 3);
    EXPECT_EQ(AnimsOf(9), 1);  // NAPALM2
}

TEST_F(BulletTest, ProjectileLeavingTheMapIsDeletedWithoutExplosion) {
    Combatant* tank = Make(tank_, HouseId::kBadGuy, 30, 40);
    // The start is only 50 from the top edge of the map and facing 0 points up, away from the tank
    // on row 40. The first tick therefore carries the projectile off the map.
    Launch(6, tank->AsTarget(), MakeCoord(30 * 256 + 128, 50), 0);
    EXPECT_EQ(FlyOut(), 1);
    EXPECT_TRUE(explosions.empty());
    EXPECT_EQ(AnimsOf(4), 0);  // VEH-HIT1
}

TEST_F(BulletTest, WallStopsALowProjectileAtTheCellCentre) {
    // The wall is on column 22, between the launch on column 20 and the tank on column 26. The
    // explosion must be on the wall's cell and not at the tank.
    GameMap->CellAt(static_cast<CellNumber>(20 * 64 + 22)).overlay = kOverlayBrick;
    Combatant* tank = Make(tank_, HouseId::kBadGuy, 26, 20);
    Launch(2, tank->AsTarget(), CellCentre(20, 20), 64);
    FlyOut();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].coord, CellCentre(22, 20));
}

TEST_F(BulletTest, AntiAircraftRocketsGainOnAnAircraftNearby) {
    struct Case {
        int32_t type;
        int32_t damage;
        bool airborne;
        const char* hit;  // the hit recorded, or "" for none
    };
    const Case cases[] = {
        {4, 50, true, "damage 75"},
        {7, 60, true, "damage 80"},
        {4, 50, false, ""},  // an aircraft on the ground is not hit
    };
    for (const Case& c : cases) {
        hits.clear();
        // The plane of the previous case is removed first, so that one aircraft at a time stands
        // on the cell.
        aircraft_.ResetPool();
        void* slot = aircraft_.AllocateFromPool();
        Flyer* plane = ::new (slot) Flyer(&plane_, HouseId::kNeutral);
        Flyer::airborne = c.airborne;
        ++ForcedPlacement;
        ASSERT_TRUE(plane->PlaceOnMap(CellCentre(20, 20), 0));
        --ForcedPlacement;
        // The rocket starts 64 to the left of the plane, a quarter of a cell, and flies toward it,
        // so one tick decides the case.
        Launch(c.type, plane->AsTarget(), MakeCoord(20 * 256 + 64, 20 * 256 + 128), 64, c.damage);
        EXPECT_EQ(FlyOut(), 1) << c.type;
        // The damage goes directly to the aircraft, so no explosion is recorded even for a hit.
        // The grounded plane ends the rocket as well, but takes no damage.
        EXPECT_TRUE(explosions.empty());
        if (*c.hit == 0) {
            EXPECT_TRUE(hits.empty()) << c.type;
        } else {
            ASSERT_EQ(hits.size(), 1u) << c.type;
            EXPECT_NE(hits[0].find(c.hit), std::string::npos) << hits[0];
        }
    }
}

TEST_F(BulletTest, HomingRocketTurnsTowardItsTargetOnOddFrames) {
    Combatant* tank = Make(tank_, HouseId::kBadGuy, 40, 20);
    Bullet* rocket = Launch(6, tank->AsTarget(), CellCentre(20, 20), 0);
    EXPECT_EQ(rocket->facing.current, 0);
    // The frame number is set by hand because the rocket picks a new heading on odd frames only.
    GameFrame = 0;
    rocket->AI();
    EXPECT_EQ(rocket->facing.desired, 0);  // even frame: not yet
    GameFrame = 1;
    rocket->AI();
    // The target lies to the east, at about 64, but one tick turns the rocket by no more than 10.
    EXPECT_EQ(rocket->facing.current, 10);  // the rate of turn
    EXPECT_NEAR(rocket->facing.desired, 64, 3);
    // GameFrame itself is the loop counter, so odd and even frames alternate as they do in play.
    for (GameFrame = 2; GameFrame < 12; ++GameFrame) rocket->AI();
    EXPECT_NEAR(rocket->facing.current, rocket->facing.desired, 1);
}

TEST_F(BulletTest, LaunchMakesPlacesAndCountsTheShot) {
    Combatant* tank = Make(tank_, HouseId::kBadGuy, 30, 20);
    ProjectileTraits traits;
    ASSERT_TRUE(ProjectileTraitsOf(4, traits));
    EXPECT_TRUE(traits.homing);
    EXPECT_TRUE(traits.anti_aircraft);
    EXPECT_TRUE(traits.no_flash);
    EXPECT_FALSE(ProjectileTraitsOf(19, traits));
    // The third value is the damage, which ends up as the bullet's strength. No firer is given
    // here; it is set by hand further down.
    GameObject* shot = LaunchProjectile({2, nullptr, 40, tank->AsTarget(), CellCentre(25, 20), 64, false});
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->strength, 40);
    EXPECT_EQ(BulletPool.LiveCount(), 1);
    // The firer leaving the game is forgotten.
    Bullet* bullet = BulletPool.LiveObjectAt(0);
    bullet->firer = tank;
    // The tank is both firer and target. This call must clear the firer and leave the target as it
    // is.
    bullet->DetachTarget(tank->AsTarget(), false);
    EXPECT_EQ(bullet->firer, nullptr);
    EXPECT_EQ(bullet->target, tank->AsTarget());
}

class BulletShapeTest : public ScratchDirectoryTest {
  protected:
    // The type table outlives the test, so the buffers loaded into it are freed here and the
    // pointers set to null. Without that, later tests would find dangling shapes.
    void TearDown() override {
        for (int32_t id = 0; id < kBulletTypeCount; ++id) {
            auto* type = const_cast<BulletType*>(BulletTypeAt(id));
            delete[] static_cast<const uint8_t*>(type->shape_data);
            type->shape_data = nullptr;
        }
        ScratchDirectoryTest::TearDown();
    }
};

TEST_F(BulletShapeTest, InvisibleTypesLoadNoShape) {
    // This file exists, so type 0 having no shape is due to its being invisible and not to a
    // failed load.
    WriteFile("50cal.SHP", "X");
    WriteFile("120mm.SHP", "Y");
    LoadBulletShapes();
    EXPECT_EQ(BulletTypeAt(0)->shape_data, nullptr);
    EXPECT_EQ(BulletTypeAt(16)->shape_data, nullptr);
    EXPECT_NE(BulletTypeAt(2)->shape_data, nullptr);
    EXPECT_NE(BulletTypeAt(3)->shape_data, nullptr);
    // Types 2 and 3 must hold separate buffers, because the tear-down deletes the shape of each
    // type; a shared one would be freed twice.
    EXPECT_NE(BulletTypeAt(2)->shape_data, BulletTypeAt(3)->shape_data);
}

}  // namespace
