#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building_type.h"
#include "objects/bullet.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "objects/turret_vehicle.h"
#include "objects/unit.h"
#include "tests/objects/combat_fixture.h"
#include "tests/objects/vehicle_fixture.h"
#include "tests/support/named_trigger.h"
#include "tests/support/object_lists.h"
#include "tests/support/pool_capacity.h"
#include "tests/support/test_world.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// Infantry in their own pool on a real cell map, with vehicles and buildings as fake combat objects.
// Damage goes through the warhead table (warhead 0 takes the whole of a small hit from infantry's
// armour), and sides 0 and 1 are allied, 2 is their enemy; side 0 is the human player.
class InfantryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world_.Begin(map_);
        EmptyObjectLists();
        ForcedPlacement = 0;
        SeedRandomNumbers(4321);
        sounds.clear();
        explosions.clear();
        ASSERT_TRUE(InfantryPool.SetPoolCapacity(kInfantryPoolCapacity));
        ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
        ASSERT_TRUE(units_.SetPoolCapacity(16));
        TestSides::Make({HouseId::kGoodGuy, HouseId::kBadGuy, HouseId::kNeutral});
        TestSides::SetHuman(HouseId::kGoodGuy);
        TestSides::Ally(HouseId::kGoodGuy, HouseId::kBadGuy);
        RecordGameSounds([](const GameSoundCall& call) {
            if (call.kind == GameSoundKind::Effect || call.kind == GameSoundKind::Voice)
                sounds.push_back(call.id);
            if (call.kind == GameSoundKind::Voice) voices.push_back(call);
            if (call.kind == GameSoundKind::Speech) speeches.push_back(call.id);
        });
        WatchExplosions([](Coordinate, int32_t damage, GameObject*, int32_t warhead) {
            explosions.push_back({damage, warhead});
        });
    }
    void TearDown() override {
        RecordGameSounds(nullptr);
        InfantryPool.ResetPool();
        AnimPool.ResetPool();
        units_.ResetPool();
        EmptyObjectLists();
        ResetHouseState();
        WatchExplosions(nullptr);
        GameRunning = false;
        world_.End();
    }

    static Coordinate Spot(int32_t column, int32_t row, int32_t spot) {
        return MakeCoord(column * 256 + kSpotPositions[spot].x, row * 256 + kSpotPositions[spot].y);
    }
    Infantry* Place(int32_t type, HouseId house, int32_t column, int32_t row, int32_t spot = 0) {
        Infantry* infantry = CreateInfantry(type, house);
        EXPECT_NE(infantry, nullptr);
        EXPECT_TRUE(infantry->PlaceOnMap(Spot(column, row, spot), 64));
        return infantry;
    }
    Combatant* Vehicle(HouseId house, int32_t column, int32_t row) {
        void* slot = units_.AllocateFromPool();
        Combatant* unit = ::new (slot) Combatant(&tank_, house);
        ++ForcedPlacement;
        EXPECT_TRUE(unit->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0));
        --ForcedPlacement;
        return unit;
    }
    Cell& CellOf(int32_t column, int32_t row) { return map_.CellAt(CellXY(column, row)); }

    struct Explosion {
        int32_t damage;
        int32_t warhead;
    };
    static inline std::vector<int32_t> sounds;
    static inline std::vector<GameSoundCall> voices;
    static inline std::vector<int32_t> speeches;
    static inline std::vector<Explosion> explosions;
    CellMap map_;
    TestWorld world_;  // begun first in SetUp, ended last in TearDown
    FakeCombatType tank_{ObjectKind::Unit, 2, kNoWeapon};
    TypedPool<Combatant> units_{TargetKind::Unit};
};

TEST_F(InfantryTest, TypeTableAndNames) {
    EXPECT_EQ(InfantryTypeFromName("e1"), 0);
    EXPECT_EQ(InfantryTypeFromName("chan"), 19);
    EXPECT_EQ(InfantryTypeFromName("E7"), -1);
    EXPECT_EQ(InfantryTypeFromName(nullptr), -1);
    EXPECT_EQ(InfantryTypeAt(20), nullptr);
    const InfantryType& e1 = *InfantryTypeAt(0);
    EXPECT_EQ(e1.flags, 0x8F);
    EXPECT_EQ(e1.armour, 0);
    EXPECT_EQ(e1.Kind(), ObjectKind::InfantryType);
    int32_t width = 0;
    int32_t height = 0;
    e1.Dimensions(width, height);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 16);
    // Firing while standing, step 3, facing direction 2: 64 + 3 + 8 × 2.
    EXPECT_EQ(e1.FrameOf(4, 3, 2), 83);
    // An action of no frames still shows its first one.
    EXPECT_EQ(InfantryTypeAt(7)->FrameOf(27, 5, 3), 0);

    struct Case {
        int32_t id;
        int32_t plain;  // special option bit 6 clear
        int32_t own;    // bit 6 set
    };
    const Case cases[] = {
        {0, 101, 101}, {5, 599, 599},  {6, 106, 106},  {7, 35, 218},   {9, 35, 220},
        {15, 35, 226}, {16, 643, 643}, {17, 227, 227}, {18, 655, 655}, {19, 35, 672},
    };
    for (const Case& c : cases) {
        SpecialOptions = 0;
        EXPECT_EQ(InfantryTypeAt(c.id)->FullName(), c.plain) << c.id;
        SpecialOptions = kSpecialTrueNames;
        EXPECT_EQ(InfantryTypeAt(c.id)->FullName(), c.own) << c.id;
    }
    SpecialOptions = 0;
    Infantry* survivor = CreateInfantry(7, HouseId::kGoodGuy);
    survivor->infantry_flags |= InfantryState::kSurvivor;
    EXPECT_EQ(survivor->FullName(), 650);
}

TEST_F(InfantryTest, FiveSpotsFillACellAndCreateAndPlaceThenFails) {
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(InfantryTypeAt(0)->CreateAndPlace(HouseId::kGoodGuy, 10 * 64 + 10)) << i;
    EXPECT_EQ(CellOf(10, 10).occupancy & kOccupancySpots, kOccupancySpots);
    EXPECT_EQ(CellOf(10, 10).infantryOwner, HouseId::kGoodGuy);
    EXPECT_FALSE(InfantryTypeAt(0)->CreateAndPlace(HouseId::kGoodGuy, 10 * 64 + 10));
    EXPECT_EQ(InfantryPool.LiveCount(), 5);
    // Each stands at its own spot, facing 64.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(InfantryPool.LiveObjectAt(i)->facing.current, 64);
    // Leaving frees the spot, and the last to leave clears the cell's owner.
    for (int32_t i = 0; i < 5; ++i) InfantryPool.LiveObjectAt(0)->Delete();
    EXPECT_EQ(CellOf(10, 10).occupancy & kOccupancySpots, 0);
    EXPECT_EQ(CellOf(10, 10).infantryOwner, HouseId::kNone);
}

TEST_F(InfantryTest, CanEnterCellTable) {
    Infantry* rifleman = Place(0, HouseId::kGoodGuy, 5, 5);  // armed, side 0
    Infantry* civilian = Place(8, HouseId::kGoodGuy, 5, 6);  // unarmed, side 0
    // Column 20 on: one scene per column.
    for (int32_t i = 0; i < 5; ++i) Place(0, HouseId::kGoodGuy, 20, 20, i);  // own side, five spots
    for (int32_t i = 0; i < 5; ++i) Place(0, HouseId::kBadGuy, 21, 20, i);   // allied side, five spots
    Place(0, HouseId::kNeutral, 22, 20);                                     // an enemy soldier
    Combatant* moving = Vehicle(HouseId::kBadGuy, 23, 20);
    moving->driving = true;
    Vehicle(HouseId::kBadGuy, 24, 20);  // an allied vehicle at rest
    Combatant* hidden = Vehicle(HouseId::kNeutral, 25, 20);
    hidden->cloak = CloakState::Cloaked;
    CellOf(26, 20).occupancy |= kOccupiedByVehicle;  // reserved by a vehicle on its way
    CellOf(27, 20).land = LandType::Rock;
    Vehicle(HouseId::kNeutral, 28, 20);  // an enemy vehicle

    struct Case {
        const char* what;
        CellNumber cell;
        PassResult armed;
        PassResult unarmed;
    };
    const Case cases[] = {
        {"empty", 30 * 64 + 30, PassResult::Free, PassResult::Free},
        {"own side, five spots", 20 * 64 + 20, PassResult::Blocked, PassResult::Blocked},
        {"allied side, five spots", 20 * 64 + 21, PassResult::FriendMoving, PassResult::FriendMoving},
        {"enemy soldier", 20 * 64 + 22, PassResult::Breakable, PassResult::Blocked},
        {"allied vehicle moving", 20 * 64 + 23, PassResult::FriendMoving, PassResult::FriendMoving},
        {"allied vehicle at rest", 20 * 64 + 24, PassResult::FriendParked, PassResult::FriendParked},
        {"cloaked enemy", 20 * 64 + 25, PassResult::HiddenEnemy, PassResult::HiddenEnemy},
        {"reserved", 20 * 64 + 26, PassResult::Blocked, PassResult::Blocked},
        {"rock", 20 * 64 + 27, PassResult::Blocked, PassResult::Blocked},
        {"enemy vehicle", 20 * 64 + 28, PassResult::Breakable, PassResult::Blocked},
        {"past the last cell", 4096, PassResult::Blocked, PassResult::Blocked},
        {"negative", -1, PassResult::Blocked, PassResult::Blocked},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rifleman->CanEnterCell(c.cell, -1), c.armed) << c.what;
        EXPECT_EQ(civilian->CanEnterCell(c.cell, -1), c.unarmed) << c.what;
    }
    // Outside the playable area once placed inside it.
    rifleman->SetCombatFlag(CombatFlag::kPlaced, true);
    EXPECT_EQ(rifleman->CanEnterCell(0, -1), PassResult::Blocked);
    ScenarioSetupDepth = 1;
    EXPECT_EQ(rifleman->CanEnterCell(0, -1), PassResult::Free);
}

TEST_F(InfantryTest, ProneInfantryTakesHalfAndFlameTrooperTakesMore) {
    Infantry* prone = Place(0, HouseId::kGoodGuy, 10, 10);
    prone->infantry_flags |= InfantryState::kProne;
    int32_t damage = 9;
    EXPECT_EQ(prone->TakeDamage(damage, 0, 0, nullptr), DamageResult::Damaged);
    EXPECT_EQ(prone->strength, 50 - 4);

    Infantry* flamer = Place(InfantryId::kE4, HouseId::kGoodGuy, 12, 10);
    damage = 10;
    flamer->TakeDamage(damage, 0, 0, nullptr);
    EXPECT_EQ(flamer->strength, 70 - 10 - 5);
}

TEST_F(InfantryTest, KilledFlameTrooperBurnsAndExplodes) {
    Infantry* flamer = Place(InfantryId::kE4, HouseId::kNeutral, 12, 10);
    int32_t damage = 100;
    EXPECT_EQ(flamer->TakeDamage(damage, 0, 0, nullptr), DamageResult::Destroyed);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].damage, 80);
    EXPECT_EQ(explosions[0].warhead, 3);
    ASSERT_EQ(AnimPool.LiveCount(), 1);
    EXPECT_EQ(AnimPool.LiveObjectAt(0)->Type().id, AnimId::kNapalm1);
    EXPECT_EQ(flamer->action, InfantryAction::kGunDeath);
}

TEST_F(InfantryTest, DeathActionAndCryByWarhead) {
    struct Case {
        int32_t type;
        int32_t warhead;
        int32_t action;
        bool burn;
    };
    const Case cases[] = {
        {0, 0, 22, false},  {0, 1, 23, false},  {0, 2, 25, false}, {0, 3, 26, true},
        {0, 5, 26, true},   {0, 6, 17, false},  {0, 7, 20, false}, {0, 8, 22, false},
        {0, 10, 22, false}, {0, 11, 22, false}, {6, 3, 26, false},  // the commando's cry is his own
    };
    for (const Case& c : cases) {
        sounds.clear();
        Infantry* victim = Place(c.type, HouseId::kNeutral, 30, 30);
        int32_t damage = 500;
        ASSERT_EQ(victim->TakeDamage(damage, 0, c.warhead, nullptr), DamageResult::Destroyed);
        EXPECT_EQ(victim->action, c.action) << c.warhead;
        ASSERT_EQ(sounds.size(), 1u) << c.warhead;
        if (c.type == InfantryId::kCommando) {
            EXPECT_EQ(sounds[0], 8);
        } else if (c.burn) {
            EXPECT_EQ(sounds[0], 92);
        } else {
            EXPECT_GE(sounds[0], 83);
            EXPECT_LE(sounds[0], 86);
        }
        // The death action plays out, then the object is gone.
        int32_t frames = 0;
        while (InfantryPool.LiveCount() > 0 && frames < 200) {
            victim->AI();
            ++GameFrame;
            ++frames;
        }
        EXPECT_EQ(InfantryPool.LiveCount(), 0) << c.warhead;
    }
}

TEST_F(InfantryTest, FearOfAHitCivilian) {
    Infantry* attacker = Place(0, HouseId::kNeutral, 40, 40);
    struct Case {
        uint8_t fear;
        uint16_t strength;  // after the hit
        uint8_t expected;
    };
    // C1, of strength 25: above half health at 13 points or more.
    for (const Case& c : {Case{50, 20, 200}, Case{150, 10, 160}, Case{150, 12, 160}, Case{150, 14, 152}}) {
        Infantry* civilian = Place(7, HouseId::kBadGuy, 10, 10);
        civilian->strength = static_cast<uint16_t>(c.strength + 1);
        civilian->fear = c.fear;
        int32_t damage = 1;
        civilian->TakeDamage(damage, 0, 0, attacker);
        EXPECT_EQ(civilian->fear, c.expected) << int(c.fear) << " " << c.strength;
        civilian->Delete();
    }
}

// A frightened soldier lies down whether or not its type crawls: the rifleman, the engineer and a
// civilian all go prone at a fear of 10, and get up again once it has fallen below.
TEST_F(InfantryTest, FrightenedSoldiersLieDownWhetherOrNotTheyCrawl) {
    for (const int32_t type : {InfantryId::kE1, 5, 7}) {
        SCOPED_TRACE(type);
        Infantry* man = Place(type, HouseId::kGoodGuy, 10, 10);
        man->fear = 11;
        man->AI();
        EXPECT_EQ(man->action, InfantryAction::kLieDown);
        EXPECT_TRUE(man->IsProne());
        man->fear = 5;
        for (int32_t frame = 0; frame < 100 && man->action == InfantryAction::kLieDown; ++frame) {
            man->AI();
            ++GameFrame;
        }
        man->AI();
        EXPECT_FALSE(man->IsProne());
        man->Delete();
    }
}

TEST_F(InfantryTest, FistFightKickKillsWithItsOwnDeath) {
    // Find a seed whose first draw of RandomBetween (0, 2) is 1: the kick of 15.
    uint32_t seed = 1;
    for (;; ++seed) {
        SeedRandomNumbers(seed);
        if (RandomBetween(0, 2) == 1) break;
    }
    Infantry* victim = Place(0, HouseId::kNeutral, 10, 10);
    victim->strength = 10;
    SeedRandomNumbers(seed);
    EXPECT_EQ(victim->ReceiveRadio(nullptr, RadioMessage::TakeThisKick, nullptr), RadioMessage::Static);
    EXPECT_EQ(victim->action, InfantryAction::kKickDeath);

    // A proposal from anyone but the radio contact is refused.
    Infantry* other = Place(0, HouseId::kNeutral, 12, 10);
    EXPECT_EQ(other->ReceiveRadio(victim, RadioMessage::FancyFisticuffs, nullptr),
              RadioMessage::UnableToComply);
}

TEST_F(InfantryTest, HumanInfantryScattersOnlyWhenForcedOrInATeam) {
    Infantry* civilian = Place(8, HouseId::kGoodGuy, 10, 10);
    civilian->Scatter(MakeCoord(9 * 256, 10 * 256), false, ScatterScope::ByOptions);
    EXPECT_FALSE(TargetIsSet(civilian->destination));
    civilian->Scatter(MakeCoord(9 * 256, 10 * 256), true, ScatterScope::ByOptions);
    ASSERT_TRUE(TargetIsSet(civilian->destination));
    EXPECT_EQ(CellDistance(TargetToCellNumber(civilian->destination), 10 * 64 + 10), 1);
    EXPECT_EQ(civilian->queued_mission, Mission::Move);
}

TEST_F(InfantryTest, CommandoAlwaysTaunts) {
    Infantry* commando = Place(InfantryId::kCommando, HouseId::kGoodGuy, 10, 10);
    commando->CreditKill();
    EXPECT_TRUE(commando->infantry_flags & InfantryState::kTaunt);
    EXPECT_EQ(commando->action_timer.duration, 30);
    EXPECT_EQ(commando->kill_count, 1);
    Infantry* rookie = Place(0, HouseId::kGoodGuy, 12, 10);
    rookie->CreditKill();  // RandomBetween (0, 5) is never below 0 kills
    EXPECT_FALSE(rookie->infantry_flags & InfantryState::kTaunt);
}

TEST_F(InfantryTest, SoldierFiresAtItsFireFrame) {
    ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
    struct Case {
        int32_t type;
        int32_t fire_frame;
    };
    for (const Case& c : {Case{InfantryId::kE1, 2}, Case{2, 3}}) {
        BulletPool.ResetPool();
        InfantryPool.ResetPool();
        Infantry* shooter = Place(c.type, HouseId::kGoodGuy, 10, 20);
        Infantry* enemy = Place(0, HouseId::kNeutral, 10, 21);
        enemy->strength = 1000;
        shooter->AssignTarget(enemy->AsTarget());
        int32_t frame = 0;
        int32_t fired_at = -1;
        for (; frame < 10 && fired_at < 0; ++frame) {
            shooter->AI();
            ++GameFrame;
            if (shooter->rearm != 0) fired_at = frame;
        }
        EXPECT_EQ(shooter->action, InfantryAction::kFire) << c.type;
        EXPECT_EQ(shooter->anim_stage.stage, c.fire_frame) << c.type;
        EXPECT_GE(fired_at, 0) << c.type;
    }
    BulletPool.ResetPool();
}

// The frame's fire check refuses a target out of range on the range test alone. Wherever the full
// check answers what the frame acts on (Ok, Cloaked) it answers the same, and elsewhere nothing the
// frame acts on: for a soldier that fires from above its feet and one that fires from them, a target
// moved to every distance around the range's edge in every direction, a building (whose size adds to
// the range) and the soldier's own states.
TEST_F(InfantryTest, TheFramesFireCheckActsWhereTheFullCheckDoes) {
    TypedPool<Combatant> buildings{TargetKind::Building};
    ASSERT_TRUE(buildings.SetPoolCapacity(1));
    FakeCombatType hut{ObjectKind::Building, 0, kNoWeapon};
    hut.footprint_w = 2;
    hut.footprint_h = 1;
    auto* building = ::new (buildings.AllocateFromPool()) Combatant(&hut, HouseId::kNeutral);
    Combatant* vehicle = Vehicle(HouseId::kNeutral, 40, 40);
    const auto acts = [](FireResult result) {
        return result == FireResult::Ok || result == FireResult::Cloaked;
    };
    struct State {
        const char* what;
        void (*set)(Infantry&);
    };
    const State states[] = {
        {"standing", [](Infantry&) {}},
        {"walking east", [](Infantry& s) { s.SetMobileFlag(MobileFlag::kDriving, true); }},
        {"rearming", [](Infantry& s) { s.rearm = 3; }},
        {"cloaked", [](Infantry& s) { s.cloak = CloakState::Cloaked; }},
        {"out of ammunition", [](Infantry& s) { s.ammo = 0; }},
        {"outside the map's bounds", [](Infantry& s) { s.SetCombatFlag(CombatFlag::kPlaced, false); }},
    };
    int32_t checks = 0;
    int32_t acted = 0;
    for (const int32_t type : {InfantryId::kE1, InfantryId::kE4}) {
        for (const State& state : states) {
            Infantry* soldier = Place(type, HouseId::kGoodGuy, 20, 20);
            state.set(*soldier);
            const int32_t range = soldier->WeaponRange(0);
            for (GameObject* aimed :
                 {static_cast<GameObject*>(vehicle), static_cast<GameObject*>(building)}) {
                for (int32_t direction = 0; direction < 256; direction += 16) {
                    for (int32_t distance = range - 100; distance <= range + 260; distance += 3) {
                        aimed->coord = MoveCoord(distance, static_cast<Facing>(direction), soldier->coord);
                        const Target target = aimed->AsTarget();
                        const FireResult full = soldier->CanFireAt(target, 0);
                        const FireResult quick = soldier->CanFireAtRangeFirst(LookUpTarget(target));
                        ++checks;
                        acted += acts(full);
                        if (acts(full) ? quick != full : acts(quick)) {
                            ADD_FAILURE()
                                << "type " << type << ", " << state.what << ", direction " << direction
                                << ", distance " << distance << ": full " << static_cast<int32_t>(full)
                                << ", quick " << static_cast<int32_t>(quick);
                            return;
                        }
                    }
                }
            }
            soldier->RemoveFromMap();
            soldier->Delete();
        }
    }
    // The sweep reaches both sides of the edge.
    EXPECT_GT(acted, checks / 20);
    EXPECT_LT(acted, checks / 2);
    buildings.ResetPool();
}

// A soldier's frame and a vehicle's read their targets through the pools of the kinds they aim at.
// Each gives what the general look-up gives: for a live, a freed and a past-the-capacity slot of each of
// those kinds (an aircraft aloft, whose target coordinate is not its place), for the other kinds, and for
// a kind whose pool a test's own stands in for.
TEST(FramesTargetLookUp, GivesWhatTheGeneralLookUpGives) {
    const KeptPoolCapacity kept_units(UnitPool);
    const KeptPoolCapacity kept_aircraft(AircraftPool);
    const KeptPoolCapacity kept_infantry(InfantryPool);
    ASSERT_TRUE(UnitPool.SetPoolCapacity(4));
    ASSERT_TRUE(AircraftPool.SetPoolCapacity(4));
    ASSERT_TRUE(InfantryPool.SetPoolCapacity(4));
    GameObject* objects[] = {CreateUnit(kHarvesterType, HouseId::kGoodGuy),
                             CreateUnit(kHarvesterType, HouseId::kGoodGuy),
                             CreateAircraft(AircraftId::kHelicopter, HouseId::kBadGuy),
                             CreateAircraft(AircraftId::kHelicopter, HouseId::kBadGuy),
                             CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy),
                             CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy)};
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_NE(objects[i], nullptr);
        objects[i]->coord = MakeCoord(0x0480 + i * 0x100, 0x0780);
    }
    static_cast<Aircraft*>(objects[2])->altitude = 24;
    UnitPool.FreeToPool(objects[1]);
    AircraftPool.FreeToPool(objects[3]);
    InfantryPool.FreeToPool(objects[5]);
    for (const auto look_up : {&LookUpTargetOfSoldier, &LookUpTargetOfVehicle}) {
        SCOPED_TRACE(look_up == &LookUpTargetOfSoldier ? "soldier's" : "vehicle's");
        const auto same = [look_up](Target target) {
            const AimedTarget general = LookUpTarget(target);
            const AimedTarget frames = look_up(target);
            EXPECT_EQ(frames.target, general.target) << target;
            EXPECT_EQ(frames.object, general.object) << target;
            EXPECT_EQ(frames.coord, general.coord) << target;
        };
        for (const TargetKind kind : {TargetKind::Unit, TargetKind::Aircraft, TargetKind::Infantry}) {
            for (const uint32_t index : {0u, 1u, 5u, 0xFFFu}) same(MakeTarget(kind, index));
        }
        same(kNoTarget);
        same(CellToTarget(5 * 64 + 9));
        same(MakeTarget(TargetKind::Building, 0));
        EXPECT_NE(look_up(MakeTarget(TargetKind::Aircraft, 0)).coord, objects[2]->coord);
        {
            // A test's pool of soldiers answers for the vehicles' kind.
            TypedPool<Infantry> stand_in{TargetKind::Unit};
            ASSERT_TRUE(stand_in.SetPoolCapacity(2));
            auto* soldier = ::new (stand_in.AllocateFromPool()) Infantry(InfantryId::kE1, HouseId::kGoodGuy);
            soldier->coord = MakeCoord(0x0A80, 0x0B80);
            same(MakeTarget(TargetKind::Unit, 0));
            EXPECT_EQ(look_up(MakeTarget(TargetKind::Unit, 0)).object, soldier);
            stand_in.ResetPool();
        }
    }
    UnitPool.ResetPool();
    AircraftPool.ResetPool();
    InfantryPool.ResetPool();
}

TEST_F(InfantryTest, VoicesByKindOfInfantry) {
    struct Case {
        int32_t type;
        void (Infantry::*voice)();
        std::vector<int32_t> allowed;
    };
    const Case cases[] = {
        {InfantryId::kCommando, &Infantry::VoiceSelect, {11, 12, 13}},
        {InfantryId::kCommando, &Infantry::VoiceAttack, {2, 6, 7}},
        {9, &Infantry::VoiceSelect, {15}},  // a woman
        {9, &Infantry::VoiceMove, {14}},
        {8, &Infantry::VoiceSelect, {17}},  // a man
        {8, &Infantry::VoiceAttack, {16}},
        {0, &Infantry::VoiceSelect, {19, 21, 25, 26, 32}},
        {0, &Infantry::VoiceMove, {20, 22, 27, 28, 29}},
        {0, &Infantry::VoiceAttack, {20, 24, 27, 29, 32}},
        {InfantryId::kPeldrim, &Infantry::VoiceSelect, {93, 94, 95, 96}},
        {InfantryId::kPeldrim, &Infantry::VoiceMove, {98, 99}},
        {InfantryId::kPeldrim, &Infantry::VoiceAttack, {16}},  // as the other civilians
    };
    for (const Case& c : cases) {
        Infantry* speaker = Place(c.type, HouseId::kGoodGuy, 10, 10);
        for (int32_t i = 0; i < 20; ++i) {
            sounds.clear();
            voices.clear();
            (speaker->*c.voice)();
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), sounds[0]), c.allowed.end())
                << c.type << " " << sounds[0];
            // A reply is a voice, centred, told apart by the speaker's pool slot.
            ASSERT_EQ(voices.size(), 1u);
            EXPECT_EQ(voices[0].coord, 0u);
            EXPECT_EQ(voices[0].variation, InfantryPool.PoolIndexOf(speaker) + 1);
        }
        speaker->Delete();
    }
}

// With losses announced, a civilian of the player's side who dies is announced as a civilian unless
// he is a survivor, whatever team number he carries; a survivor and a soldier as the side's own loss.
TEST_F(InfantryTest, ALossIsAnnouncedByTheSurvivorBitNotTheTeamNumber) {
    FrontEndServices services = NullFrontEndServices();
    services.death_announce = [] { return true; };
    InstallFrontEndServices(services);
    House* const saved_player = PlayerHouse;
    SetPlayerHouse(&TestSides::Side(HouseId::kGoodGuy));
    constexpr int32_t kCivilianDead = 9, kSideZeroDead = 7;
    struct Case {
        int32_t type;
        bool survivor;
        uint8_t team;
        int32_t speech;
    };
    for (const Case& c : {Case{7, false, 255, kCivilianDead}, Case{7, false, 1, kCivilianDead},
                          Case{7, false, 2, kCivilianDead}, Case{7, true, 255, kSideZeroDead},
                          Case{7, true, 2, kSideZeroDead}, Case{0, false, 255, kSideZeroDead}}) {
        Infantry* victim = Place(c.type, HouseId::kGoodGuy, 30, 30);
        if (c.survivor) victim->infantry_flags |= InfantryState::kSurvivor;
        victim->spare_byte = c.team;
        speeches.clear();
        int32_t damage = 500;
        ASSERT_EQ(victim->TakeDamage(damage, 0, 0, nullptr), DamageResult::Destroyed);
        EXPECT_EQ(speeches, std::vector<int32_t>{c.speech})
            << "type " << c.type << (c.survivor ? " survivor" : "") << " team " << int{c.team};
        victim->Delete();
    }
    SetPlayerHouse(saved_player);
    InstallFrontEndServices(NullFrontEndServices());
}

TEST_F(InfantryTest, VehicleCrushesEnemyInfantry) {
    TypedPool<TestVehicle> vehicles{TargetKind::Unit};
    ASSERT_TRUE(vehicles.SetPoolCapacity(2));
    FakeCombatType tank{ObjectKind::Unit, 1, 0};
    auto* vehicle = ::new (vehicles.AllocateFromPool()) TestVehicle(&tank, HouseId::kGoodGuy);
    ++ForcedPlacement;
    ASSERT_TRUE(vehicle->PlaceOnMap(MakeCoord(30 * 256 + 128, 30 * 256 + 128), 0));
    ++ScenarioSetupDepth;  // the spots of a vehicle's cell are taken only as a scenario is set up
    Infantry* enemy = Place(InfantryId::kE1, HouseId::kNeutral, 30, 30, 1);
    Infantry* friendly = Place(InfantryId::kE1, HouseId::kBadGuy, 30, 30, 4);
    --ScenarioSetupDepth;
    --ForcedPlacement;
    ASSERT_TRUE(enemy->TypeOf()->HasFlag(ObjectTypeFlag::kCrushable));
    const uint8_t friendly_spot = static_cast<uint8_t>(1u << 4);
    vehicle->CrushInCell(static_cast<CellNumber>(30 * 64 + 30), false, ScatterScope::ByOptions);
    // The enemy is gone from its pool and its spot; the ally stands.
    EXPECT_EQ(InfantryPool.LiveCount(), 1);
    EXPECT_EQ(InfantryPool.LiveObjectAt(0), friendly);
    EXPECT_EQ(CellOf(30, 30).occupancy & kOccupancySpots, friendly_spot);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 64), sounds.end());  // SQUISH2
    vehicles.ResetPool();
}

// A step moves a soldier without lifting and putting its footprint only where those would change
// nothing: within its cell, marked on the map and free of radio contact. Refused, it moves and turns
// nothing.
TEST_F(InfantryTest, StepWithinCellOnlyWhereALiftAndPutChangeNothing) {
    struct Case {
        const char* name;
        int32_t columns;  // how far the step goes
        bool tethered;
        bool lifted;
        bool turned;  // the step turns the body too
        bool kept;
    };
    const Case cases[] = {
        {"in place", 0, false, false, false, true},
        {"turned in place", 0, false, false, true, true},
        {"into the next cell", 1, false, false, true, false},
        {"in radio contact", 0, true, false, false, false},
        {"lifted", 0, false, true, false, false},
    };
    for (const Case& c : cases) {
        Infantry* other = Place(InfantryId::kE1, HouseId::kGoodGuy, 10, 10, 2);
        Infantry* soldier = Place(InfantryId::kE1, HouseId::kGoodGuy, 10, 10, 1);
        const Coordinate from = soldier->coord;
        if (c.tethered) {
            soldier->SetCombatFlag(CombatFlag::kTethered, true);
            soldier->contact = other;
        }
        if (c.lifted) soldier->MarkOnMap(MarkMode::Lift);
        // The soldier put first is behind the other; a kept footprint brings it to the front, as a put
        // does.
        other->MarkOnMap(MarkMode::Lift);
        other->MarkOnMap(MarkMode::Put);
        const Coordinate to = from + static_cast<Coordinate>(c.columns * 256);
        const FacingPair facing = soldier->facing;
        const Facing body = static_cast<Facing>(facing.current + 32);
        EXPECT_EQ(soldier->StepWithinCell(to, c.turned ? &body : nullptr), c.kept) << c.name;
        EXPECT_EQ(soldier->coord, c.kept ? to : from) << c.name;
        EXPECT_EQ(soldier->facing.current, c.kept && c.turned ? body : facing.current) << c.name;
        EXPECT_EQ(soldier->facing.desired, c.kept && c.turned ? body : facing.desired) << c.name;
        if (!c.lifted) {
            EXPECT_EQ(CellOf(10, 10).occupiers, c.kept ? soldier : other) << c.name;
        }
        soldier->contact = nullptr;
        soldier->SetCombatFlag(CombatFlag::kTethered, false);
        if (c.lifted) soldier->MarkOnMap(MarkMode::Put);
        soldier->RemoveFromMap();
        other->RemoveFromMap();
        InfantryPool.ResetPool();
    }
}

// A step within the cell across its centre line changes the cells the soldier's picture reaches into:
// its marks are lifted and put again, and the step is kept only where none of the newly marked cells
// could tell the player of a soldier the player has not discovered.
TEST_F(InfantryTest, StepWithinCellMovesTheMarksWhereTheyChange) {
    struct Case {
        const char* name;
        bool new_cell_visible;  // the cell east of the soldier's, marked only after the step
        bool discovered;        // the player already knows of the soldier
        bool kept;
    };
    const Case cases[] = {
        {"unseen", false, false, true},
        {"seen, unknown soldier", true, false, false},
        {"seen, known soldier", true, true, true},
    };
    constexpr CellNumber kCell = 10 * 64 + 10;
    SetPlayerHouse(HouseAt(HouseId::kGoodGuy));
    for (const Case& c : cases) {
        // An enemy soldier in the north-west quarter reaches west, north and north-west; stepping to the
        // north-east quarter, it reaches east, north and north-east instead. (The step takes no infantry
        // spot, so each case starts from cleared cells.)
        map_.ClearCells();
        Infantry* soldier = Place(InfantryId::kE1, HouseId::kNeutral, 10, 10, 1);
        if (c.discovered) soldier->MarkDiscoveredBy(HouseId::kGoodGuy);
        ASSERT_EQ(soldier->IsDiscoveredByPlayer(), c.discovered) << c.name;
        ASSERT_TRUE(soldier->overlap_marks.Has(kCell - 1)) << c.name;
        if (c.new_cell_visible) CellOf(11, 10).flags |= kCellVisible;
        const Coordinate from = soldier->coord;
        const Coordinate to = Spot(10, 10, 2);
        EXPECT_EQ(soldier->StepWithinCell(to), c.kept) << c.name;
        EXPECT_EQ(soldier->coord, c.kept ? to : from) << c.name;
        EXPECT_EQ(soldier->IsDiscoveredByPlayer(), c.discovered) << c.name;
        const std::vector<CellNumber> marks =
            c.kept ? std::vector<CellNumber>{kCell - 64, kCell - 63, kCell, kCell + 1}
                   : std::vector<CellNumber>{kCell - 65, kCell - 64, kCell - 1, kCell};
        ASSERT_EQ(soldier->overlap_marks.Count(), static_cast<int32_t>(marks.size())) << c.name;
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(soldier->overlap_marks.At(static_cast<int32_t>(i)), marks[i]) << c.name;
            const GameObject* const* slots = map_.CellAt(marks[i]).overlappers;
            EXPECT_TRUE(slots[0] == soldier || slots[1] == soldier || slots[2] == soldier) << c.name;
        }
        for (const CellNumber gone : {kCell - 65, kCell - 1, kCell - 63, kCell + 1}) {
            if (std::find(marks.begin(), marks.end(), gone) != marks.end()) continue;
            for (const GameObject* slot : map_.CellAt(gone).overlappers) EXPECT_NE(slot, soldier) << c.name;
        }
        EXPECT_EQ(CellOf(10, 10).occupiers, soldier) << c.name;
        CellOf(11, 10).flags &= static_cast<uint8_t>(~kCellVisible);
        soldier->RemoveFromMap();
        InfantryPool.ResetPool();
    }
    SetPlayerHouse(nullptr);
}

TEST_F(InfantryTest, EngineerTakesOverTheBuildingItReaches) {
    TypedPool<Combatant> buildings{TargetKind::Building};
    ASSERT_TRUE(buildings.SetPoolCapacity(4));
    FakeCombatType hall{ObjectKind::Building, 4, kNoWeapon};
    Combatant* building = ::new (buildings.AllocateFromPool()) Combatant(&hall, HouseId::kNeutral);
    ++ForcedPlacement;
    ASSERT_TRUE(building->PlaceOnMap(MakeCoord(20 * 256 + 128, 20 * 256 + 128), 0));
    Infantry* engineer = Place(InfantryId::kEngineer, HouseId::kGoodGuy, 20, 20, 1);
    --ForcedPlacement;
    engineer->SetMission(Mission::Capture);
    engineer->destination = building->AsTarget();
    engineer->OnCellEntered(true);
    EXPECT_EQ(building->owner, HouseId::kGoodGuy);
    EXPECT_EQ(InfantryPool.LiveCount(), 0);
    buildings.ResetPool();
}

class InfantrySectionTest : public InfantryTest {
  protected:
    static std::string Section(const std::vector<std::string>& values) {
        std::string text = "[INFANTRY]\r\n";
        for (size_t i = 0; i < values.size(); ++i) text += std::to_string(i) + "=" + values[i] + "\r\n";
        return text;
    }
};

TEST_F(InfantrySectionTest, LinesOfTheSection) {
    const NamedTrigger alarm("alrm");
    ASSERT_NE(alarm.get(), nullptr);
    ScenarioSetupDepth = 1;
    const std::string text = Section({
        "GoodGuy,E1,256,1234,0,Guard,64,None",  // the worked line
        "GoodGuy,E1,128,1300,2,Guard,0,alrm",   // strength 25 of 50, with a trigger
        "Nobody,E1,256,1400,0,Guard,0,None",    // no such house
        "GoodGuy,E9,256,1401,0,Guard,0,None",   // no such type
        "GoodGuy,E1,256,4096,0,Guard,0,None",   // no such cell
        "GoodGuy,E1,256,1402,5,Guard,0,None",   // no such spot
        "GoodGuy,E1,900,1403,0,Guard,0,None",   // strength clamped to full
        "GoodGuy,E1,256,64,0,Guard,0,alrm",     // no spot free: deleted, no trigger taken
    });
    for (int32_t i = 0; i < 5; ++i) {
        CellOf(0, 1).occupancy |= static_cast<uint8_t>(1u << i);
    }
    CellOf(0, 1).infantryOwner = HouseId::kGoodGuy;
    ReadInfantrySection(text.c_str());
    ScenarioSetupDepth = 0;
    ASSERT_EQ(InfantryPool.LiveCount(), 3);
    const Infantry* first = InfantryPool.LiveObjectAt(0);
    EXPECT_EQ(first->coord, MakeCoord(18 * 256 + 128, 19 * 256 + 128));
    EXPECT_EQ(first->facing.current, 64);
    EXPECT_EQ(first->strength, 50);
    EXPECT_EQ(first->GetMission(), Mission::Guard);
    EXPECT_EQ(first->trigger, nullptr);
    const Infantry* second = InfantryPool.LiveObjectAt(1);
    EXPECT_EQ(second->strength, 25);
    EXPECT_EQ(second->coord, Spot(1300 % 64, 1300 / 64, 2));
    EXPECT_EQ(second->trigger, alarm.get());
    EXPECT_EQ(InfantryPool.LiveObjectAt(2)->strength, 50);
    EXPECT_EQ(alarm.holders(), 1);
}

TEST_F(InfantrySectionTest, SixthLineInAFullCellAndComputerHousesInMultiplayer) {
    GameType = GameMode::Ipx;
    ScenarioSetupDepth = 1;
    std::vector<std::string> lines;
    for (int32_t spot = 0; spot < 5; ++spot)
        lines.push_back("BadGuy,E1,256,650," + std::to_string(spot) + ",Guard,0,None");
    lines.push_back("BadGuy,E1,256,650,0,Guard,0,None");
    ReadInfantrySection(Section(lines).c_str());
    ScenarioSetupDepth = 0;
    ASSERT_EQ(InfantryPool.LiveCount(), 5);
    // A computer house's infantry ignores its mission and goes hunting.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(InfantryPool.LiveObjectAt(i)->GetMission(), Mission::Hunt);
}

}  // namespace
