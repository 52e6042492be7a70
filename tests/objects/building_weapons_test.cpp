/*
 * Drives armed and docking buildings tick by tick or through single calls, and checks when they
 * fire, charge, accept a visitor or reload. Enemies are GoodGuy units forced onto the map, while
 * the buildings belong to BadGuy. Power is set through that house's output and drain, which
 * decides whether the obelisk keeps its charge, whether the advanced tower may fire and how fast
 * the helipad reloads. Timing is measured in GameFrame, which the test loops advance themselves
 * after each AI call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/target.h"
#include "tests/objects/building_fixture.h"
#include "tests/support/front_end_entry.h"

class BuildingWeaponsTest : public BuildingTest {
  protected:
    void SetUp() override { BuildingTest::SetUp(); }
    // Puts a GoodGuy unit on the centre of the cell, at 256 to a cell plus 128. ForcedPlacement is
    // a counter, so the raise must be matched by the lowering or later placements would be forced
    // too.
    Combatant* Enemy(const FakeCombatType& type, int32_t column, int32_t row) {
        Combatant* c = MakeUnit(type, HouseId::kGoodGuy);
        ++ForcedPlacement;
        EXPECT_TRUE(c->PlaceOnMap(MakeCoord(column * 256 + 128, row * 256 + 128), 0));
        --ForcedPlacement;
        return c;
    }
    // The side's power ratio (output x 256 / drain) set through its books: 0 is no output at all.
    static void SetPowerRatio(HouseId house, int32_t ratio) {
        Side(house).SetPowerOutput(ratio);
        Side(house).SetPowerDrain(256);
    }
};

TEST_F(BuildingWeaponsTest, SamRisesFiresTwiceWaitsAndLowers) {
    Building* sam = Standing(BuildingId::kSam, HouseId::kBadGuy, 20, 20);
    Combatant* plane = Enemy(orca_type, 23, 20);
    // The launcher needs a target in the air; setting this back to 0 later is what makes the plane
    // invalid.
    plane->altitude = 256;
    sam->AssignTarget(plane->AsTarget());
    ASSERT_EQ(sam->target, plane->AsTarget());
    sam->AssignMission(Mission::Attack);
    sam->CommenceMission();
    std::vector<uint32_t> shots;
    uint32_t lowered = 0, closed = 0;
    for (int32_t i = 0; i < 400 && closed == 0; ++i) {
        // A shot is recognised by the bullet pool growing during this one AI call. The loop stops
        // when the launcher has closed, or after 400 ticks if it never does.
        const int32_t before = BulletPool.LiveCount();
        sam->AI();
        if (BulletPool.LiveCount() > before) shots.push_back(GameFrame);
        // Status 7 counts as lowering only after a shot, and status 0 as closed only after the
        // lowering was seen. Status 0 on the first ticks is therefore not mistaken for the end.
        if (sam->mission_status == 7 && lowered == 0 && !shots.empty()) lowered = GameFrame;
        if (lowered != 0 && sam->mission_status == 0) closed = GameFrame;
        if (shots.size() == 2) plane->altitude = 0;  // the plane lands: no more valid target
        ++GameFrame;
    }
    ASSERT_EQ(shots.size(), 2u);
    // 15 stages x 2 frames = 30 frames before the first missile can leave.
    EXPECT_GE(shots[0], 30u);  // the launcher rises through 15 stages at rate 2 first
    EXPECT_GE(lowered, shots[1] + 45);
    EXPECT_GE(closed, lowered + 30);
    EXPECT_EQ(sam->anim_stage.stage, 0);
    EXPECT_EQ(Count("anim 4"), 2);  // a launch flash per missile
}

TEST_F(BuildingWeaponsTest, SamWithoutTargetGoesBackToGuard) {
    Building* sam = Standing(BuildingId::kSam, HouseId::kBadGuy, 20, 20);
    sam->AssignMission(Mission::Attack);
    sam->CommenceMission();
    // The attack step itself asks to be called again in 15 frames and only queues Guard; the
    // mission does not change within this call.
    EXPECT_EQ(sam->MissionAttack(), 15);
    EXPECT_EQ(sam->queued_mission, Mission::Guard);
}

TEST_F(BuildingWeaponsTest, ObeliskChargesForFourStagesAndDischargesOnEachShot) {
    // Static because the laser callback has no captures. It is reset on entry, as the value
    // outlives a run of the test.
    static int32_t beams = 0;
    beams = 0;
    SetFrontEndEntry(&FrontEndServices::laser_beam, [](Coordinate, Coordinate) { ++beams; });
    Building* obelisk = Standing(BuildingId::kObli, HouseId::kBadGuy, 20, 20);
    SetPowerRatio(HouseId::kBadGuy, 256);
    Combatant* tank = Enemy(harvester_type, 20, 23);
    obelisk->AssignTarget(tank->AsTarget());
    ASSERT_TRUE(TargetIsSet(obelisk->target));
    obelisk->AssignMission(Mission::Attack);
    uint32_t charge_started = 0, first_shot = 0;
    for (int32_t i = 0; i < 200 && first_shot == 0; ++i) {
        obelisk->AI();
        // Keeps the first frame on which the charging flag is seen; the loop then runs until the
        // first beam, for 200 ticks at most.
        if (charge_started == 0 && obelisk->HasBuildingFlag(BuildingFlag::kCharging))
            charge_started = GameFrame;
        if (beams == 1) first_shot = GameFrame;
        ++GameFrame;
    }
    ASSERT_NE(first_shot, 0u);
    // Charging must take at least 60 frames from the flag to the beam.
    EXPECT_GE(first_shot - charge_started, 60u);
    // The sound is played at the start of a charge, so two of them mean the first charge and the
    // recharge after the shot. The obelisk is thus charging but not charged, and answers Rearming.
    EXPECT_EQ(Count("sound OBELPOWR"), 2);  // the shot discharged it and it charges again at once
    EXPECT_FALSE(obelisk->HasBuildingFlag(BuildingFlag::kCharged));
    EXPECT_EQ(obelisk->CanFireAt(obelisk->target, 0), FireResult::Rearming);
    // Without full power the charge is lost.
    obelisk->SetBuildingFlag(BuildingFlag::kCharging, true);
    // 200 of 256 is below full power, and a single tick is enough to drop the charge.
    SetPowerRatio(HouseId::kBadGuy, 200);
    obelisk->AI();
    EXPECT_FALSE(obelisk->HasBuildingFlag(BuildingFlag::kCharging));
}

TEST_F(BuildingWeaponsTest, AdvancedTowerNeedsFullPower) {
    Building* tower = Standing(BuildingId::kAtwr, HouseId::kBadGuy, 20, 20);
    Combatant* tank = Enemy(harvester_type, 20, 24);
    tower->AssignTarget(tank->AsTarget());
    ASSERT_TRUE(TargetIsSet(tower->target));
    // The limit is exact: 255 is one short of full and gives NotReady, while 256 gives Ok.
    SetPowerRatio(HouseId::kBadGuy, 255);
    EXPECT_EQ(tower->CanFireAt(tower->target, 0), FireResult::NotReady);
    SetPowerRatio(HouseId::kBadGuy, 256);
    EXPECT_EQ(tower->CanFireAt(tower->target, 0), FireResult::Ok);
    // A target out of range is not taken.
    Combatant* far = Enemy(harvester_type, 50, 50);
    // The tower still holds the nearby tank as its target here. Refusing the far one clears the
    // target instead of keeping the old one.
    tower->AssignTarget(far->AsTarget());
    EXPECT_FALSE(TargetIsSet(tower->target));
}

TEST_F(BuildingWeaponsTest, RefineryTakesOneHarvesterAtATime) {
    Building* proc = Standing(BuildingId::kProc, HouseId::kBadGuy, 20, 20);
    Combatant* first = MakeUnit(harvester_type, HouseId::kBadGuy);
    Combatant* second = MakeUnit(harvester_type, HouseId::kBadGuy);
    Combatant* stranger = MakeUnit(harvester_type, HouseId::kNeutral);
    EXPECT_EQ(proc->ReceiveRadio(first, RadioMessage::MayIBecomePassenger, &RadioScratch),
              RadioMessage::Roger);
    EXPECT_EQ(proc->ReceiveRadio(first, RadioMessage::ReadyToReceive, &RadioScratch), RadioMessage::Roger);
    // A harvester of another house is refused even while the refinery is still empty.
    EXPECT_EQ(proc->ReceiveRadio(stranger, RadioMessage::ReadyToReceive, &RadioScratch),
              RadioMessage::UnableToComply);
    // From here on the refinery has a harvester inside, so the second one is refused both when it
    // asks to enter and when it asks whether the refinery is ready.
    CargoAttach(proc->cargo, first);
    EXPECT_EQ(proc->ReceiveRadio(second, RadioMessage::MayIBecomePassenger, &RadioScratch),
              RadioMessage::UnableToComply);
    EXPECT_EQ(proc->ReceiveRadio(second, RadioMessage::ReadyToReceive, &RadioScratch),
              RadioMessage::UnableToComply);
    // A soldier is no harvester; a helipad takes a helicopter but no cargo plane.
    Building* fresh = Standing(BuildingId::kProc, HouseId::kBadGuy, 40, 20);
    EXPECT_EQ(fresh->ReceiveRadio(MakeUnit(soldier_type, HouseId::kBadGuy), RadioMessage::MayIBecomePassenger,
                                  &RadioScratch),
              RadioMessage::UnableToComply);
    Building* pad = Standing(BuildingId::kHpad, HouseId::kBadGuy, 40, 40);
    ASSERT_NE(pad->contact, nullptr);  // the aircraft it came with
    // The pad must let go of its own aircraft first, so that the answers below are not those of an
    // occupied pad.
    pad->TransmitRadio(RadioMessage::OverAndOut, nullptr, nullptr);
    EXPECT_EQ(pad->ReceiveRadio(MakeUnit(orca_type, HouseId::kBadGuy), RadioMessage::MayIBecomePassenger,
                                &RadioScratch),
              RadioMessage::Roger);
    EXPECT_EQ(pad->ReceiveRadio(MakeUnit(cargo_plane_type, HouseId::kBadGuy),
                                RadioMessage::MayIBecomePassenger, &RadioScratch),
              RadioMessage::UnableToComply);
}

TEST_F(BuildingWeaponsTest, HelipadReloadStepsFollowPower) {
    Building* pad = Standing(BuildingId::kHpad, HouseId::kBadGuy, 20, 20);
    SetPowerRatio(HouseId::kBadGuy, 256);
    // The reload step is reached with this flag set, in the Repair mission at status 1. The flag
    // is set again before the second call so that both calls start alike.
    pad->SetBuildingFlag(BuildingFlag::kAnimDone, true);
    pad->mission = Mission::Repair;
    pad->mission_status = 1;
    // An aircraft that answers UnableToComply when asked whether it is prepared to fight and Roger
    // to everything else, so the pad always finds more to reload. It adds no fields and so fits
    // the pool slot of a Combatant.
    class Reloading : public Combatant {
      public:
        using Combatant::Combatant;
        RadioMessage ReceiveRadio(RadioObject*, RadioMessage message, int32_t*) override {
            if (message == RadioMessage::PreparedToFight) return RadioMessage::UnableToComply;
            return RadioMessage::Roger;
        }
    };
    void* slot = aircraft_.AllocateFromPool();
    Reloading* craft = ::new (slot) Reloading(&orca_type, HouseId::kBadGuy);
    pad->contact = craft;
    // The returned delay is the time to the next step: 30 frames at full power, 45 with no power.
    EXPECT_EQ(pad->MissionRepair(), 30);
    pad->SetBuildingFlag(BuildingFlag::kAnimDone, true);
    SetPowerRatio(HouseId::kBadGuy, 0);
    EXPECT_EQ(pad->MissionRepair(), 45);
    // The contact was set by hand on the pad's side alone, so it is also cleared by hand before
    // the fixture cleans up.
    pad->contact = nullptr;
}
