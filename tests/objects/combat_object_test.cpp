#include "objects/combat_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "objects/bullet.h"
#include "objects/target.h"
#include "tests/objects/combat_fixture.h"
#include "world/event_queue.h"
#include "world/game_state.h"

namespace {

class CombatObjectTest : public CombatTest {
  protected:
    // Weapon 9: range 1024, rearm 60, muzzle 34. Weapon 5: a flame thrower (muzzle 14, by direction).
    FakeCombatType tank_{ObjectKind::Unit, 2, 9};
    FakeCombatType flamer_{ObjectKind::Unit, 3, 5};
    FakeCombatType twin_{ObjectKind::Unit, 4, 9, kNoWeapon, CombatTypeFlag::kDoubleShot};
    // Weapon 13: rockets that hit aircraft. Weapon 19: bomblets dropped from the centre.
    FakeCombatType rocketeer_{ObjectKind::Unit, 5, 13};
    FakeCombatType bomber_{ObjectKind::Unit, 6, 19};
    FakeCombatType jet_{ObjectKind::Aircraft, 1, 0};
    FakeCombatType bunker_{ObjectKind::Building, 8, kNoWeapon};
};

TEST_F(CombatObjectTest, CanFireAtFirstRuleThatAppliesWins) {
    Combatant* firer = Make(tank_, HouseId::kGoodGuy, 10, 10);
    Combatant* near = Make(tank_, HouseId::kBadGuy, 12, 10);  // 512 away
    Combatant* far = Make(tank_, HouseId::kBadGuy, 20, 10);   // 2560 away
    Combatant* plane = Make(jet_, HouseId::kBadGuy, 11, 10);
    Combatant* shelter = Make(bunker_, HouseId::kBadGuy, 14, 10);  // 1024 + 0 bonus... set below
    bunker_.footprint_w = 2;
    bunker_.footprint_h = 2;
    shelter->coord = CellCentre(14, 10) + 200;  // 1224 away, inside 1024 + 4 × 64

    struct Case {
        const char* what;
        Target target;
        int32_t weapon;
        FireResult expected;
    };
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 0), FireResult::Ok);
    EXPECT_EQ(firer->CanFireAt(kNoTarget, 0), FireResult::NoTarget);
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 1), FireResult::Illegal);  // no secondary weapon
    EXPECT_EQ(firer->CanFireAt(far->AsTarget(), 0), FireResult::OutOfRange);
    EXPECT_EQ(firer->CanFireAt(shelter->AsTarget(), 0), FireResult::Ok);
    EXPECT_EQ(firer->CanFireAt(CellToTarget(12 * 64 + 10), 0), FireResult::Ok);

    plane->altitude = 0;
    EXPECT_EQ(firer->CanFireAt(plane->AsTarget(), 0), FireResult::Ok);  // landed
    plane->altitude = 256;
    EXPECT_EQ(firer->CanFireAt(plane->AsTarget(), 0), FireResult::Illegal);
    Combatant* rocketeer = Make(rocketeer_, HouseId::kGoodGuy, 10, 11);
    EXPECT_EQ(rocketeer->CanFireAt(plane->AsTarget(), 0), FireResult::Ok);  // an anti-aircraft projectile

    // Rearming is reported before range; range before ammunition; ammunition before the own cloak.
    firer->rearm = 5;
    EXPECT_EQ(firer->CanFireAt(far->AsTarget(), 0), FireResult::Rearming);
    firer->rearm = 0;
    firer->ammo = 0;
    EXPECT_EQ(firer->CanFireAt(far->AsTarget(), 0), FireResult::OutOfRange);
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 0), FireResult::NoAmmo);
    firer->ammo = -1;
    firer->cloak = CloakState::Cloaking;
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 0), FireResult::Cloaked);
    firer->cloak = CloakState::Visible;

    near->cloak = CloakState::Cloaked;
    firer->rearm = 5;
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 0), FireResult::Illegal);  // before rearming
    near->cloak = CloakState::Cloaking;
    firer->rearm = 0;
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 0), FireResult::Ok);  // only a full cloak hides

    // An object outside the map bounds fails every range test.
    firer->SetCombatFlag(CombatFlag::kPlaced, false);
    EXPECT_EQ(firer->CanFireAt(near->AsTarget(), 0), FireResult::OutOfRange);
}

TEST_F(CombatObjectTest, DoubleShotRhythmAmmunitionAndMuzzle) {
    Combatant* twin = Make(twin_, HouseId::kGoodGuy, 10, 10);
    Combatant* tank = Make(tank_, HouseId::kGoodGuy, 10, 12);
    Combatant* enemy = Make(tank_, HouseId::kBadGuy, 13, 10);
    std::vector<int32_t> twin_rearm, tank_rearm;
    tank->ammo = 2;
    for (int shot = 0; shot < 4; ++shot) {
        twin->rearm = 0;
        tank->rearm = 0;
        EXPECT_NE(twin->FireAt(enemy->AsTarget(), 0), nullptr);
        tank->FireAt(enemy->AsTarget(), 0);
        twin_rearm.push_back(twin->rearm);
        tank_rearm.push_back(tank->rearm);
    }
    EXPECT_EQ(twin_rearm, (std::vector<int32_t>{63, 9, 63, 9}));
    EXPECT_EQ(tank_rearm, (std::vector<int32_t>{63, 63, 63, 63}));
    EXPECT_EQ(tank->ammo, 0);   // counted down from 2 and held at 0
    EXPECT_EQ(twin->ammo, -1);  // unlimited
    EXPECT_TRUE(twin->HasCombatFlag(CombatFlag::kJustFired));

    // The projectile carries the weapon's damage and heads for the target (due east: 63).
    EXPECT_EQ(BulletPool.LiveCount(), 8);
    const Bullet* first = BulletPool.LiveObjectAt(0);
    EXPECT_EQ(first->Type().id, WeaponTable[9].projectile);
    EXPECT_EQ(first->firer, twin);
    EXPECT_EQ(first->strength, 25);
    EXPECT_EQ(first->target, enemy->AsTarget());
    EXPECT_EQ(first->facing.current, 63);
    EXPECT_EQ(calls[0], "anim 34");

    // Flame muzzles turn with the firing facing: 14 + ((facing + 16) mod 256) / 32.
    Combatant* flamer = Make(flamer_, HouseId::kGoodGuy, 11, 11);
    calls.clear();
    for (const Facing f : {0, 100, 240, 200}) {
        flamer->facing.current = f;
        flamer->FireAt(enemy->AsTarget(), 0);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"anim 14", "anim 17", "anim 14", "anim 20"}));

    // A flame spreads: the flamer does not show its firing frame.
    flamer->SetCombatFlag(CombatFlag::kJustFired, false);
    EXPECT_NE(flamer->FireAt(enemy->AsTarget(), 0), nullptr);
    EXPECT_FALSE(flamer->HasCombatFlag(CombatFlag::kJustFired));

    // Homing and dropping projectiles leave along the firing facing; a dropping one from the centre.
    Combatant* bomber = Make(bomber_, HouseId::kGoodGuy, 12, 11);
    bomber->facing.current = 7;
    auto* bomb = static_cast<Bullet*>(bomber->FireAt(enemy->AsTarget(), 0));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->facing.current, 7);
    EXPECT_EQ(bomb->coord, bomber->CenterCoord());
    EXPECT_TRUE(bomber->HasCombatFlag(CombatFlag::kJustFired));

    // Nothing without a weapon in the slot or a target.
    EXPECT_EQ(flamer->FireAt(enemy->AsTarget(), 1), nullptr);
    EXPECT_EQ(flamer->FireAt(kNoTarget, 0), nullptr);
}

// Runs the object's frame logic n times, recording the cloak level each frame as its owner and as
// everyone else sees it.
struct CloakTrace {
    std::vector<int32_t> owner_view;
    std::vector<int32_t> others_view;
    std::vector<CloakState> states;
};

CloakTrace RunFrames(Combatant& object, int32_t n) {
    CloakTrace trace;
    for (int32_t i = 0; i < n; ++i) {
        object.AI();
        ++GameFrame;
        trace.owner_view.push_back(object.CloakLevel(false));
        trace.others_view.push_back(object.CloakLevel(true));
        trace.states.push_back(object.cloak);
    }
    return trace;
}

TEST_F(CombatObjectTest, CloakTimelineForTheOwnerAndForEnemies) {
    Combatant* mine = Make(tank_, HouseId::kGoodGuy, 10, 10);
    Combatant* theirs = Make(tank_, HouseId::kBadGuy, 20, 20);
    for (Combatant* o : {mine, theirs}) o->SetCombatFlag(CombatFlag::kCloakable, true);

    uint32_t before = RandomLibraryState;
    CloakTrace frame1 = RunFrames(*mine, 1);
    EXPECT_EQ(mine->cloak, CloakState::Cloaking);  // ready at once: the cloak stage starts at 1
    EXPECT_EQ(calls, std::vector<std::string>{"sound 74"});
    CloakTrace trace = RunFrames(*mine, 38);
    // Stage k after k frames: level 1 from stage 1, 2 from 10, 3 from 19, 4 from 29, then cloaked at 38.
    std::vector<int32_t> expected_others;
    for (int32_t k = 1; k <= 38; ++k)
        expected_others.push_back(k < 10 ? 1 : k < 19 ? 2 : k < 29 ? 3 : k < 38 ? 4 : 5);
    EXPECT_EQ(trace.others_view, expected_others);
    for (int32_t k = 0; k < 38; ++k) EXPECT_EQ(trace.owner_view[k], std::min(expected_others[k], 3)) << k;
    EXPECT_EQ(trace.states[36], CloakState::Cloaking);
    EXPECT_EQ(trace.states[37], CloakState::Cloaked);
    EXPECT_EQ(DrawsSince(before), 0);  // at full strength the cloak logic draws nothing

    // The enemy's object: to the local player it vanishes entirely.
    RunFrames(*theirs, 39);
    EXPECT_EQ(theirs->CloakLevel(false), 5);
    EXPECT_EQ(mine->CloakLevel(false), 3);

    // Uncloaking runs the 38 stages back down, then the object is visible with a 15-frame pause.
    mine->Uncloak();
    trace = RunFrames(*mine, 38);
    EXPECT_EQ(trace.others_view.front(), 4);
    EXPECT_EQ(trace.states[36], CloakState::Uncloaking);
    EXPECT_EQ(trace.states[37], CloakState::Visible);
    EXPECT_EQ(mine->cloak_stage.rate, 15);

    // A shimmer while cloaked restarts cloaking halfway.
    RunFrames(*mine, 16);
    EXPECT_EQ(mine->cloak, CloakState::Cloaking);
    RunFrames(*mine, 38);
    ASSERT_EQ(mine->cloak, CloakState::Cloaked);
    mine->Shimmer();
    EXPECT_EQ(mine->cloak, CloakState::Cloaking);
    EXPECT_EQ(mine->cloak_stage.stage, kShimmerStage);
}

TEST_F(CombatObjectTest, CloakDrawsOnlyWhenBadlyDamaged) {
    Combatant* object = Make(tank_, HouseId::kBadGuy, 10, 10);
    object->SetCombatFlag(CombatFlag::kCloakable, true);
    // Health ratio 64 exactly: a visible object draws each frame until the chance comes up; cloaking
    // draws nothing (its chance to give up needs a ratio below 64).
    object->strength = 50;  // 50 × 256 / 200 = 64
    int32_t frames = 0;
    uint32_t before = RandomLibraryState;
    while (object->cloak == CloakState::Visible && frames < 500) {
        object->AI();
        ++frames;
    }
    ASSERT_EQ(object->cloak, CloakState::Cloaking);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(RandomLibraryState, StateAfterCalls(before, 0, 25, frames));  // one chance a frame
    before = RandomLibraryState;
    RunFrames(*object, 38);
    EXPECT_EQ(DrawsSince(before), 0);
    EXPECT_EQ(object->cloak, CloakState::Cloaked);

    // Below 64, each frame at level 2 (stages 10 to 18) draws once, until the chance turns it back.
    object->strength = 40;
    object->Uncloak();
    RunFrames(*object, 38);
    ASSERT_EQ(object->cloak, CloakState::Visible);
    object->cloak = CloakState::Cloaking;
    object->cloak_stage.Set(0, 1);
    before = RandomLibraryState;
    CloakTrace trace = RunFrames(*object, 9);  // stages 1 to 9: level 1
    EXPECT_EQ(DrawsSince(before), 0);
    int32_t level_two_frames = 0;
    before = RandomLibraryState;
    while (object->cloak == CloakState::Cloaking && object->CloakLevel(true) <= 2 && level_two_frames < 20) {
        RunFrames(*object, 1);
        ++level_two_frames;
    }
    EXPECT_EQ(RandomLibraryState, StateAfterCalls(before, 1, 3, std::min(level_two_frames, 9)));
}

TEST_F(CombatObjectTest, AssignTargetRulesAndDetaching) {
    Combatant* shooter = Make(tank_, HouseId::kGoodGuy, 10, 10);
    Combatant* enemy = Make(tank_, HouseId::kBadGuy, 12, 10);
    shooter->AssignTarget(shooter->AsTarget());
    EXPECT_EQ(shooter->target, CellToTarget(10 * 64 + 10));  // itself: the cell under it
    shooter->AssignTarget(enemy->AsTarget());
    EXPECT_EQ(shooter->target, enemy->AsTarget());
    enemy->strength = 0;
    shooter->AssignTarget(kNoTarget);
    shooter->AssignTarget(enemy->AsTarget());
    EXPECT_EQ(shooter->target, kNoTarget);  // a destroyed object is no target
    enemy->strength = 200;
    shooter->AssignTarget(enemy->AsTarget());
    shooter->DetachTarget(enemy->AsTarget(), false);
    EXPECT_EQ(shooter->target, kNoTarget);

    // Override keeps the present target to give back on restore.
    shooter->AssignTarget(enemy->AsTarget());
    shooter->SetMission(Mission::Guard);
    shooter->OverrideMission(Mission::Attack, CellToTarget(5), kNoTarget);
    EXPECT_EQ(shooter->target, CellToTarget(5));
    EXPECT_EQ(shooter->suspended_target, enemy->AsTarget());
    EXPECT_TRUE(shooter->RestoreMission());
    EXPECT_EQ(shooter->target, enemy->AsTarget());
}

TEST_F(CombatObjectTest, DerivedNumbers) {
    // Ranges and scan ranges, with the long missile doubled in single play.
    FakeCombatType launcher(ObjectKind::Unit, 7, 21, 9);
    Combatant* l = Make(launcher, HouseId::kBadGuy, 10, 10);
    Combatant* t = Make(tank_, HouseId::kBadGuy, 12, 12);
    struct Case {
        GameMode game;
        int32_t primary, secondary, scan, scan_off;
    };
    for (const Case& c :
         {Case{GameMode::Single, 3840, 1024, 2560, 0}, Case{GameMode::Ipx, 1920, 1024, 2560, 0}}) {
        GameType = c.game;
        EXPECT_EQ(l->WeaponRange(0), c.primary);
        EXPECT_EQ(l->WeaponRange(1), c.secondary);
        EXPECT_EQ(l->WeaponRange(2), 0);
        EXPECT_EQ(l->ScanRange(1), c.scan);
        EXPECT_EQ(l->ScanRange(0), 0);
        EXPECT_EQ(l->ScanRange(-1), -1);
    }
    GameType = GameMode::Single;
    EXPECT_EQ(t->ScanRange(2), 2048);
    EXPECT_EQ(t->ThreatValue(), 26);
    EXPECT_EQ(t->RearmTime(true), 63);
    EXPECT_EQ(t->RearmTime(false), 9);

    // Refund: 1400 credits with a full load, for a computer side and a human one.
    FakeCombatType harvester(ObjectKind::Unit, 10, kNoWeapon, kNoWeapon, 0, 1400);
    Combatant* h = Make(harvester, HouseId::kBadGuy, 20, 20);
    h->fullness = 256;
    EXPECT_EQ(h->RefundAmount(), 1750);
    h->owner = player;
    EXPECT_EQ(h->RefundAmount(), 875);

    // Value: threat plus the target value.
    EXPECT_EQ(t->Value(), 26);
}

TEST_F(CombatObjectTest, RepairAndReloadByRadio) {
    tank_.repair_step = 5;
    tank_.repair_cost = 3;
    Combatant* patient = Make(tank_, HouseId::kBadGuy, 10, 10);
    Combatant* pad = Make(bunker_, HouseId::kBadGuy, 11, 10);
    patient->strength = 199;
    TestSides::SetMoney(HouseId::kBadGuy, 10);
    EXPECT_EQ(patient->ReceiveRadio(pad, RadioMessage::RepairOneStep, &RadioScratch), RadioMessage::Roger);
    EXPECT_EQ(patient->strength, 204);  // the whole step, past the maximum
    EXPECT_EQ(TestSides::MoneyOf(HouseId::kBadGuy), 7);
    EXPECT_EQ(patient->ReceiveRadio(pad, RadioMessage::RepairOneStep, &RadioScratch), RadioMessage::Static);
    EXPECT_EQ(patient->strength, 204);
    patient->strength = 100;
    TestSides::SetMoney(HouseId::kBadGuy, 2);  // cannot pay: nothing changes but the answer is still Roger
    EXPECT_EQ(patient->ReceiveRadio(pad, RadioMessage::RepairOneStep, &RadioScratch), RadioMessage::Roger);
    EXPECT_EQ(patient->strength, 100);

    patient->ammo = -1;  // the type's maximum
    EXPECT_EQ(patient->ReceiveRadio(pad, RadioMessage::ReloadOneStep, &RadioScratch),
              RadioMessage::UnableToComply);
    EXPECT_EQ(patient->ammo, -1);
    patient->ammo = 3;
    EXPECT_EQ(patient->ReceiveRadio(pad, RadioMessage::ReloadOneStep, &RadioScratch), RadioMessage::Roger);
    EXPECT_EQ(patient->ammo, 4);

    int32_t aim = pad->AsTarget();
    Combatant* enemy = Make(tank_, HouseId::kGoodGuy, 14, 10);
    aim = enemy->AsTarget();
    EXPECT_EQ(patient->ReceiveRadio(pad, RadioMessage::AttackThisTarget, &aim), RadioMessage::Roger);
    EXPECT_EQ(patient->target, enemy->AsTarget());
    EXPECT_EQ(patient->queued_mission, Mission::Attack);
}

TEST_F(CombatObjectTest, DamageMarksTheAttackerAndDestructionStopsEverything) {
    Combatant* victim = Make(tank_, HouseId::kBadGuy, 10, 10);
    Combatant* friendly = Make(tank_, HouseId::kBadGuy, 11, 10);
    Combatant* enemy = Make(tank_, HouseId::kGoodGuy, 12, 10);
    int32_t damage = 10;
    EXPECT_EQ(victim->TakeDamage(damage, 0, 4, friendly), DamageResult::Damaged);
    EXPECT_FALSE(victim->HasCombatFlag(CombatFlag::kAttacked));
    damage = 10;
    EXPECT_EQ(victim->TakeDamage(damage, 0, 4, enemy), DamageResult::Damaged);
    EXPECT_TRUE(victim->HasCombatFlag(CombatFlag::kAttacked));
    victim->AssignTarget(enemy->AsTarget());
    damage = 1000;
    EXPECT_EQ(victim->TakeDamage(damage, 0, 4, enemy), DamageResult::Destroyed);
    EXPECT_EQ(victim->target, kNoTarget);
    EXPECT_EQ(enemy->kill_count, 1);
}

}  // namespace

namespace {

class CombatRecordsTest : public CombatTest {
  protected:
    FakeCombatType tank_{ObjectKind::Unit, 2, 9};
    FakeCombatType hall_{ObjectKind::Building, 4, kNoWeapon};
};

TEST_F(CombatRecordsTest, KillsLossesAndCaptures) {
    House& player_side = TestSides::Side(HouseId::kGoodGuy);
    House& enemy_side = TestSides::Side(HouseId::kBadGuy);
    Combatant* victim = Make(tank_, HouseId::kBadGuy, 10, 10);
    Combatant* killer = Make(tank_, HouseId::kGoodGuy, 11, 10);
    victim->RecordKill(killer);
    EXPECT_EQ(killer->kill_count, 1);
    EXPECT_EQ(enemy_side.LastKiller(), HouseId::kGoodGuy);
    EXPECT_EQ(enemy_side.UnitsLost(), 1);
    EXPECT_EQ(player_side.UnitsKilled(HouseId::kBadGuy), 1);

    enemy_side.SetLastKiller(HouseId::kBadGuy);
    Combatant* hall = Make(hall_, HouseId::kBadGuy, 14, 14);
    EXPECT_FALSE(hall->CaptureBy(HouseId::kBadGuy));
    EXPECT_TRUE(hall->CaptureBy(HouseId::kGoodGuy));
    EXPECT_EQ(hall->owner, HouseId::kGoodGuy);
    EXPECT_TRUE(hall->IsOwnedByPlayer());
    // A capture is a lost building of the old side, a destroyed one of the taker's, and the taker
    // becomes the old side's last killer.
    EXPECT_EQ(enemy_side.BuildingsLost(), 1);
    EXPECT_EQ(player_side.BuildingsKilled(HouseId::kBadGuy), 1);
    EXPECT_EQ(enemy_side.LastKiller(), HouseId::kGoodGuy);
    EXPECT_EQ(enemy_side.UnitsLost(), 1);
    EXPECT_EQ(player_side.UnitsKilled(HouseId::kBadGuy), 1);
}

TEST_F(CombatRecordsTest, DiscoveryByThePlayerAndByComputerSides) {
    Combatant* enemy = Make(tank_, HouseId::kBadGuy, 10, 10);
    enemy->SetMission(Mission::Ambush);
    EXPECT_FALSE(enemy->MarkDiscoveredBy(HouseId::kNone));
    EXPECT_TRUE(enemy->MarkDiscoveredBy(HouseId::kGoodGuy));
    EXPECT_TRUE(TestSides::Side(HouseId::kBadGuy).Has(HouseFlag::kDiscovered));
    TestSides::Side(HouseId::kBadGuy).Set(HouseFlag::kDiscovered, false);
    EXPECT_FALSE(enemy->MarkDiscoveredBy(HouseId::kGoodGuy));  // once
    EXPECT_FALSE(TestSides::Side(HouseId::kBadGuy).Has(HouseFlag::kDiscovered));
    EXPECT_EQ(enemy->queued_mission, Mission::None);  // the player's discovery leaves an ambush alone

    Combatant* mine = Make(tank_, HouseId::kGoodGuy, 12, 12);
    mine->SetMission(Mission::Ambush);
    EXPECT_TRUE(mine->MarkDiscoveredBy(HouseId::kBadGuy));
    EXPECT_EQ(mine->queued_mission, Mission::Hunt);  // a computer side springs the ambush
    EXPECT_FALSE(mine->MarkDiscoveredBy(HouseId::kNeutral));
    EXPECT_FALSE(TestSides::Side(HouseId::kGoodGuy)
                     .Has(HouseFlag::kDiscovered));  // only the player's discoveries count
    enemy->ClearDiscovered();
    EXPECT_FALSE(enemy->IsDiscoveredByPlayer());
}

TEST_F(CombatRecordsTest, OrdersBecomeEventsAndAFullListRefuses) {
    Combatant* mine = Make(tank_, HouseId::kGoodGuy, 10, 10);
    EXPECT_TRUE(mine->OrderMission(Mission::Move, kNoTarget, CellToTarget(300), VoiceReply::Silent));
    ASSERT_EQ(OutgoingEventList.Count(), 1);
    GameEvent expected;
    MakeMegaMissionEvent(expected, mine->AsTarget(), static_cast<uint8_t>(Mission::Move), kNoTarget,
                         CellToTarget(300));
    EXPECT_EQ(OutgoingEventList.At(0).Type(), EventType::MegaMission);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(OutgoingEventList.At(0).bytes),
                                   std::end(OutgoingEventList.At(0).bytes)),
              std::vector<uint8_t>(std::begin(expected.bytes), std::end(expected.bytes)));
    FillOutgoingLeaving(0);
    EXPECT_FALSE(mine->OrderMission(Mission::Attack, CellToTarget(5), kNoTarget, VoiceReply::Silent));
    EXPECT_EQ(OutgoingEventList.Count(), kOutgoingEventCapacity);
}

}  // namespace

namespace {

class KillPassengersTest : public CombatTest {};

TEST_F(KillPassengersTest, EveryPassengerIsCreditedToTheKillerAndLeavesItsPool) {
    FakeCombatType apc(ObjectKind::Unit, 9, kNoWeapon, kNoWeapon, CombatTypeFlag::kTransporter);
    FakeCombatType trooper(ObjectKind::Infantry, 1, 2);
    FakeCombatType tank(ObjectKind::Unit, 2, 9);
    Combatant* carrier = Make(apc, HouseId::kBadGuy, 10, 10);
    Combatant* killer = Make(tank, HouseId::kGoodGuy, 12, 10);
    CargoAttach(carrier->cargo, Make(trooper, HouseId::kBadGuy));
    CargoAttach(carrier->cargo, Make(trooper, HouseId::kBadGuy));
    ASSERT_EQ(infantry_.LiveCount(), 2);
    KillPassengers(*carrier, killer);
    EXPECT_EQ(carrier->cargo.count, 0);
    EXPECT_EQ(carrier->cargo.first, nullptr);
    EXPECT_EQ(killer->kill_count, 2);
    EXPECT_EQ(infantry_.LiveCount(), 0);
}

}  // namespace
