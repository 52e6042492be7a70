/*
 * Runs one side's turn through RunHouseAI: a census snapshot first, then scheduled ends, attack
 * waves, team building, upkeep, spoken reminders, special weapons, defeat, triggers and radar.
 * Several steps share one pattern, a clock on the House that is tested with RunOut and set again
 * once the step has acted. Later steps test the census masks to learn which buildings and units
 * the side has. The sidebar, the radar and the reminders are for PlayerHouse, while the steps that
 * act on forces work on whichever side is passed in.
 */
#include "world/house_ai.h"

#include "core/game_build.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/combat_type.h"
#include "objects/damage.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/house.h"
#include "world/reinforce.h"
#include "world/team_type.h"
#include "world/trigger.h"

// A side's frame: what it does to its forces and the player's screen as its clocks run out, its
// announcements, and the sidebar's offer of what the player may build.

namespace {
// The warhead of the blasts that clear a flag home.
constexpr int32_t kFlagGuardWarhead = 1;
constexpr int32_t kSpeechLowPower = 15;
constexpr int32_t kSpeechStorageFull = 39;
// The pause between two reminders of one kind, before the game's speed scales it.
constexpr int32_t kAnnouncementDelay = 1800;
constexpr int32_t kCreatureType = 5;

bool LowPower(const House& house) { return PowerRatio(house) < kFullPower; }

void Speech(int32_t speech) { SaySpeech(speech); }

int32_t AnnouncementPause() { return FrontEnd().speed_scaled_delay(kAnnouncementDelay); }

void SpecialStripChanged(const House& house) {
    if (&house == PlayerHouse) FrontEnd().display_changed(DisplayPart::Strips);
}

void AddToSpecialStrip(const House& house, int32_t weapon) {
    if (&house == PlayerHouse) FrontEnd().sidebar_add(weapon, kSpecialItemKind);
}

// All three endings wait on the one EndDelay clock. In single player the outcome is told from the
// player's view: a computer side that wins sets GameLoseFlag, and one that loses sets GameWinFlag.
void ScheduledEnds(House& house) {
    const bool is_player = &house == PlayerHouse;
    if (!IsMultiplayer()) {
        // While WinBlockers is above zero the flag stays set, so the win is tried again on the
        // next call.
        if (house.Has(HouseFlag::kWinScheduled) && house.EndDelay().RunOut() && house.WinBlockers() <= 0) {
            house.Set(HouseFlag::kWinScheduled, false);
            (is_player ? GameWinFlag : GameLoseFlag) = true;
        }
        if (house.Has(HouseFlag::kLossScheduled) && house.EndDelay().RunOut()) {
            house.Set(HouseFlag::kLossScheduled, false);
            (is_player ? GameLoseFlag : GameWinFlag) = true;
        }
    }
    if (house.Has(HouseFlag::kDestructScheduled) && house.EndDelay().RunOut()) {
        house.Set(HouseFlag::kDestructScheduled, false);
        DestroyAllForces(house);
    }
}

// The TeamType a side should create next, null none.
TeamType* PickTeamToCreate(House& house, bool alerted) {
    // PickTeamType is told of an alert only when the caller asks for it and the side really is
    // alerted.
    return PickTeamType(house, house.Census(CensusClass::Unit).all, house.Census(CensusClass::Infantry).all,
                        alerted && house.Has(HouseFlag::kAlerted));
}

void StrikeWave(House& house) {
    if (!house.Has(HouseFlag::kAlerted) || !house.Strike().RunOut()) return;
    const int32_t teams = StrikeWaveSize(BuildLevel);
    for (int32_t i = 0; i < teams; ++i) {
        TeamType* team_type = PickTeamToCreate(house, true);
        if (team_type != nullptr) {
            // The depth is a counter, raised just for this creation and lowered straight after, so
            // a raise made further out survives.
            ++ScenarioSetupDepth;
            CreateTeamFromType(team_type);
            --ScenarioSetupDepth;
        }
    }
    int32_t waves;
    if (SpecialOptionOn(kSpecialToughComputer)) {
        waves = RandomBetween(4, 10);
    } else if (SpecialOptionOn(kSpecialGentleComputer)) {
        waves = RandomBetween(16, 40);
    } else {
        waves = RandomBetween(5, 20);
    }
    // The next wave is due in 3600 to 9000 clock units for the tough computer, 4500 to 18000
    // normally and 14400 to 36000 for the gentle one. The clock is set even when no team could be
    // picked, so a fruitless wave is not retried on the next call.
    house.SetStrike(900 * waves);
}

void Creatures(House& house) {
    if (!IsMultiplayer() || house.Id() != HouseId::kSpecial) return;
    const bool bonus = SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode;
    // Both ends of the range count, so a try succeeds once in 1001, or once in 451 with bonus
    // missions. AiStep makes at most one try per 90 clock units.
    if (RandomBetween(0, bonus ? 450 : 1000) != 0) return;
    int32_t type = -1;
    if (bonus) {
        type = RandomBetween(18, 21);
    } else if (BuildLevel >= 7 && !CensusHas(house, CensusClass::Unit, kCreatureType, false)) {
        type = kCreatureType;
    }
    if (type == -1 || GameMap == nullptr) return;
    const int32_t row = GameMap->MapY() + RandomBetween(0, GameMap->MapHeight() - 1);
    const int32_t column = GameMap->MapX() + RandomBetween(0, GameMap->MapWidth() - 1);
    Unit* creature = CreateUnit(type, house.Id());
    // Cells are numbered in rows of 64, so row 10, column 5 is cell 645. A creature that cannot be
    // put near its cell is deleted at once and does not linger off the map.
    if (creature != nullptr && !PlaceNearCell(creature, row * 64 + column)) delete creature;
}

// Whatever stands on the side's flag home is told to move off; what cannot (a building, a vehicle
// with nowhere to go) is blown away.
void GuardFlagHome(House& house) {
    if (GameMap == nullptr || !GameMap->InMapBounds(house.FlagHome())) return;
    GameObject* occupier = CellObjectNearPoint(GameMap->CellAt(house.FlagHome()), 0, 0);
    if (occupier == nullptr) return;
    occupier->Scatter(0, true, ScatterScope::ByOptions);
    if (occupier->IsInfantry()) return;
    const auto* vehicle = dynamic_cast<const Unit*>(occupier);
    if (vehicle != nullptr && TargetIsSet(vehicle->destination)) return;
    // The target is taken before the first blast because a blast may remove the occupier. The
    // pointer is used again only while the target still resolves to it, and at most five blasts
    // are tried.
    const Target self = occupier->AsTarget();
    for (int32_t blow = 0; blow < 5 && TargetToObject(self) == occupier && !occupier->IsOffMap(); ++blow) {
        ExplosionDamage(occupier->CenterCoord(), 32767, nullptr, kFlagGuardWarhead);
    }
}

void AiStep(House& house) {
    if (!house.AiStep().RunOut()) return;
    // Passing false picks as for a side that is not alerted, even if it is; the alerted picks are
    // left to StrikeWave.
    if (TeamType* team_type = PickTeamToCreate(house, false)) CreateTeamFromType(team_type);
    if (IsMultiplayer() && SpecialOptionOn(kSpecialCaptureTheFlag) && house.FlagHome() != 0)
        GuardFlagHome(house);
    Creatures(house);
    house.SetAiStep(90);
}

void LowPowerWear(House& house) {
    const ObjectPool* pool = PoolOfKind(TargetKind::Building);
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        GameObject* building = pool->LiveMapObjectAt(i);
        if (building == nullptr || !building->IsActive() || building->Owner() != house.Id()) continue;
        // Buildings at a ratio of 128 or less are spared, so this wear of one point a step weakens
        // a building but does not go on to destroy it.
        if (building->HealthRatio() <= 128) continue;
        int32_t damage = 1;
        building->TakeDamage(damage, 0, 2, nullptr);
    }
}

void MaintenanceStep(House& house) {
    if (!house.Maintenance().RunOut()) return;
    // The delivery is looked at only when the maintenance clock runs out, so the harvester may be
    // sent some time after its own delay has ended. Clearing the flag makes it a single delivery.
    if (house.Has(HouseFlag::kHarvesterDelivery) && house.HarvesterDelay().RunOut()) {
        house.Set(HouseFlag::kHarvesterDelivery, false);
        SendTempTeamReinforcement(&house, CombatTypeOfKind(ObjectKind::UnitType, kHarvesterType), nullptr, -1,
                                  0);
    }
    if (LowPower(house)) LowPowerWear(house);
    house.SetMaintenance(900);
}

void Announcements(House& house) {
    if (&house != PlayerHouse) return;
    if (house.StorageFullPause().RunOut() && house.Has(HouseFlag::kStorageFull)) {
        // The flag is used up even when nothing is said, so another reminder needs it set anew.
        // With a capacity of 1000 and 750 stored, 250 is free and the line is spoken; a capacity
        // of 500 or less keeps it silent.
        house.Set(HouseFlag::kStorageFull, false);
        if (house.Capacity() - house.Stored() < 300 && house.Capacity() > 500 &&
            (CensusHas(house, CensusClass::Building, BuildingId::kFact, false) ||
             CensusHas(house, CensusClass::Building, BuildingId::kProc, false))) {
            Speech(kSpeechStorageFull);
            house.SetStorageFullPause(AnnouncementPause());
        }
    }
    if (house.LowPowerPause().RunOut() && LowPower(house) &&
        CensusHas(house, CensusClass::Building, BuildingId::kFact, false)) {
        Speech(kSpeechLowPower);
        house.SetLowPowerPause(AnnouncementPause());
    }
}

// The ion cannon and the nuclear missile depend on a building, the airstrike does not. A weapon
// already present is charged or withdrawn here; one enabled in this call gets its first
// UpdateCharge on a later call.
void SpecialWeapons(House& house) {
    const bool speak = &house == PlayerHouse;
    const bool low = LowPower(house);
    SpecialWeaponCharge& ion = house.IonCannon();
    const bool has_eye = CensusHas(house, CensusClass::Building, BuildingId::kEye, true);
    if (ion.IsPresent()) {
        if (has_eye || ion.IsOneShot()) {
            bool changed = HoldCharge(ion, low);
            // Joined with |= so that the charge is updated even when HoldCharge has already
            // reported a change.
            changed |= UpdateCharge(ion, speak);
            if (changed) SpecialStripChanged(house);
        } else if (DisableCharge(ion, false)) {
            // RunHouseAI reads this flag after SpecialWeapons in the same call, so the player's
            // offer is rebuilt without a frame's wait.
            house.Set(HouseFlag::kRecheckBuildables, true);
        }
        if (ion.IsReady() && !house.IsHuman()) ChooseSpecialWeaponTarget(house, kIonCannon);
    } else if (has_eye && (house.ActLike() == HouseId::kGoodGuy || IsMultiplayer()) &&
               (house.IsHuman() || IsMultiplayer())) {
        // In single player only a human side that acts like kGoodGuy gets here; in multiplayer the
        // building is enough.
        EnableCharge(ion, false, speak, low);
        AddToSpecialStrip(house, kIonCannon);
    }

    SpecialWeaponCharge& nuke = house.NuclearMissile();
    const bool has_temple = CensusHas(house, CensusClass::Building, BuildingId::kTmpl, true);
    if (nuke.IsPresent()) {
        // Without the temple a one-shot missile is kept only in multiplayer, whereas a one-shot
        // ion cannon is kept in either kind of game.
        if (has_temple || (nuke.IsOneShot() && IsMultiplayer())) {
            bool changed = HoldCharge(nuke, low);
            changed |= UpdateCharge(nuke, speak);
            if (changed) SpecialStripChanged(house);
        } else if (DisableCharge(nuke, true)) {
            house.Set(HouseFlag::kRecheckBuildables, true);
        }
        if (nuke.IsReady() && !house.IsHuman()) ChooseSpecialWeaponTarget(house, kNuclearMissile);
    } else if (has_temple && HasFullNuke(house) && house.IsHuman()) {
        EnableCharge(nuke, !IsMultiplayer(), speak, false);
        AddToSpecialStrip(house, kNuclearMissile);
    }

    SpecialWeaponCharge& air = house.Airstrike();
    if (air.IsPresent()) {
        if (UpdateCharge(air, speak)) SpecialStripChanged(house);
        if (air.IsReady() && !house.IsHuman()) ChooseSpecialWeaponTarget(house, kAirstrike);
    }
    if (house.Has(HouseFlag::kAirstrikeGranted)) {
        // The grant is used up whether or not EnableCharge accepts it; only an accepted one is
        // made ready at once and added to the strip.
        house.Set(HouseFlag::kAirstrikeGranted, false);
        if (EnableCharge(air, false, speak, false)) {
            ForceChargeReady(air, speak);
            AddToSpecialStrip(house, kAirstrike);
        }
    }
}

void MultiplayerDefeat(House& house) {
    if (!IsMultiplayer() || house.IsDefeated() || GameFrame == 0) return;
    // Units are judged by their all mask and the other three classes by on_map, so the classes do
    // not count alike towards survival.
    if (house.Census(CensusClass::Building).on_map != 0 || house.Census(CensusClass::Unit).all != 0 ||
        house.Census(CensusClass::Infantry).on_map != 0 || house.Census(CensusClass::Aircraft).on_map != 0) {
        return;
    }
    DeclareHouseDefeated(house);
}

void Radar(House& house) {
    if (&house != PlayerHouse) return;
    const bool can_show = (CensusHas(house, CensusClass::Building, BuildingId::kHq, false) ||
                           CensusHas(house, CensusClass::Building, BuildingId::kEye, false)) &&
                          PowerRatio(house) >= kFullPower;
    FrontEnd().display_changed({DisplayPart::RadarAvailability, can_show ? 1 : 0});
}

}  // namespace

void RunHouseAI(House& house) {
    SnapshotCensus(house);
    ScheduledEnds(house);
    // The clamp comes before the upkeep, reminder, weapon and radar steps because those judge the
    // side by its power ratio.
    if (!IsMultiplayer() && ClampsPowerInSinglePlayer(GameBuild::Number())) {
        if (house.PowerOutput() < 0) house.SetPowerOutput(0);
        if (house.PowerDrain() < 0) house.SetPowerDrain(0);
    }
    StrikeWave(house);
    AiStep(house);
    MaintenanceStep(house);
    // Nothing is left to sell.
    if (&house == PlayerHouse && house.Census(CensusClass::Building).all == 0)
        FrontEnd().display_changed(DisplayPart::NothingToSell);
    Announcements(house);
    if (house.FlagLocation() != 0) RedrawHouseFlag(house);
    bool time_flag = false;
    if (house.TimeStep().RunOut()) {
        // Triggers are told true only on the call in which the 90 unit clock runs out, and false
        // on the calls between.
        time_flag = true;
        house.SetTimeStep(90);
    }
    SpecialWeapons(house);
    MultiplayerDefeat(house);
    TripHouseTriggers(house, time_flag);
    Radar(house);
    if (&house == PlayerHouse && house.Has(HouseFlag::kRecheckBuildables)) {
        house.Set(HouseFlag::kRecheckBuildables, false);
        OfferPlayerBuildables();
    }
}

void OfferPlayerBuildables() {
    FrontEnd().display_changed(DisplayPart::Buildables);
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) BuildingPool.LiveObjectAt(i)->UpdateBuildables();
}

void AnnounceBaseAttacked(House& house) {
    // The pause gates the attacked triggers as well as the speech, so both happen at most once per
    // pause. It starts only after the type test passes, so sides of another type do not set it.
    if (!house.BaseAttackedPause().RunOut()) return;
    if (PlayerHouse == nullptr || &house.Type() != &PlayerHouse->Type()) return;
    SaySpeech(18);
    house.SetBaseAttackedPause(AnnouncementPause());
    TripHouseTriggersAttacked(house);
}
