#include "world/house.h"

#include "core/random.h"
#include "objects/damage.h"
#include "objects/game_object.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/house_parts.h"
#include "world/scenario_state.h"
#include "world/trigger.h"

// The end of a side: its scheduled win, loss or destruction, its defeat and deletion, and the kill and
// loss counts its objects' deaths and captures keep.

namespace {
constexpr int32_t kDefeatedText = 298;
constexpr int32_t kDefeatedNamelessText = 691;
}  // namespace

int32_t ScheduledEndDelay(GameVersion build, bool compat107) {
    const int number = static_cast<int>(build);
    if (number <= 119) return 45;
    if (number == 120) return 15;
    return compat107 ? 45 : 15;
}

// Sides carry the three pieces from 1.19 on; 1.18 and every older build start without them.
bool StartsWithNukePieces(GameVersion build) {
    return static_cast<int>(build) >= static_cast<int>(GameVersion::V119);
}

namespace {

constexpr uint32_t kEndScheduled =
    HouseFlag::kWinScheduled | HouseFlag::kLossScheduled | HouseFlag::kDestructScheduled;

void StartEndDelay(House& house) {
    // The build-1.07 rules switch of the command line (-o) lengthens the delay in the builds that know it.
    house.SetEndDelay(ScheduledEndDelay(GameBuild::Version(), CompatibilityMode));
}

}  // namespace

bool ScheduleHouseDestruction(House& house) {
    if ((house.Flags() & kEndScheduled) == 0) {
        house.Set(HouseFlag::kDestructScheduled, true);
        StartEndDelay(house);
    }
    return house.Has(HouseFlag::kDestructScheduled);
}

bool ScheduleWin(House& house) {
    if ((house.Flags() & kEndScheduled) == 0) {
        house.Set(HouseFlag::kWinScheduled, true);
        StartEndDelay(house);
    }
    return house.Has(HouseFlag::kWinScheduled);
}

bool ScheduleLoss(House& house) {
    house.Set(HouseFlag::kWinScheduled, false);
    if (!house.Has(HouseFlag::kLossScheduled) && !house.Has(HouseFlag::kDestructScheduled)) {
        house.Set(HouseFlag::kLossScheduled, true);
        StartEndDelay(house);
    }
    return house.Has(HouseFlag::kLossScheduled);
}

void DestroyAllForces(House& house) {
    const HouseId owner = house.Id();
    auto blow_up = [](GameObject& object, int32_t rounds) {
        for (int32_t i = 0; i < rounds && object.IsActive() && !object.IsOffMap(); ++i) {
            ExplosionDamage(object.CenterCoord(), 32767, nullptr, 1);
        }
    };
    // Collect first: deleting changes the live lists.
    auto collect = [owner](TargetKind kind, GameObject** out, int32_t capacity) {
        int32_t count = 0;
        ForEachOwned(kind, owner, [&](GameObject& object) {
            if (!object.IsOffMap() && count < capacity) out[count++] = &object;
        });
        return count;
    };
    static GameObject* victims[300];
    int32_t count = collect(TargetKind::Unit, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        if (!victims[i]->IsActive()) continue;
        blow_up(*victims[i], 6);
        if (victims[i]->IsActive()) delete victims[i];
    }
    count = collect(TargetKind::Aircraft, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        if (!victims[i]->IsActive()) continue;
        int32_t damage = 32767;
        victims[i]->TakeDamage(damage, 0, 1, nullptr);
    }
    count = collect(TargetKind::Building, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        if (!victims[i]->IsActive()) continue;
        blow_up(*victims[i], 6);
        if (victims[i]->IsActive()) delete victims[i];
    }
    count = collect(TargetKind::Infantry, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t round = 0; round < 6 && victims[i]->IsActive() && !victims[i]->IsOffMap(); ++round) {
            const int32_t warhead = RandomBetween(0, 3);
            ExplosionDamage(victims[i]->CenterCoord(), 32767, nullptr, warhead);
            if (victims[i]->IsActive()) {
                int32_t damage = 32767;
                victims[i]->TakeDamage(damage, 0, warhead, nullptr);
            }
        }
        if (victims[i]->IsActive()) delete victims[i];
    }
}

void DeclareHouseDefeated(House& house) {
    house.Set(HouseFlag::kDefeated, true);
    if (&house == PlayerHouse) {
        // The defeated player looks on: every cell counts as seen, and his chat and orders read the
        // side's defeat.
        RevealWholeMap = true;
        FrontEnd().display_changed(DisplayPart::WholeMapRevealed);
        FrontEnd().display_changed(DisplayPart::WholeScreen);
        SideMessage(kDefeatedText, house, nullptr, 600);
    } else if (house.IsHuman()) {
        SideMessage(house.Name()[0] != 0 ? kDefeatedText : kDefeatedNamelessText, house, nullptr, 600);
    }
    int32_t undefeated = 0;
    int32_t humans = 0;
    bool all_allied = true;
    // Every multiplayer side in play counts, computer players' too: the players' sides are drawn at
    // random from all of them, so the first "player count" sides need not be the players'.
    const int32_t first = IndexOf(HouseId::kMulti1);
    const int32_t last = first + MultiHouseCount;
    for (int32_t id = first; id < last && id < kHouseTypeCount; ++id) {
        const House* side = HouseAt(HouseIdOf(id));
        if (side == nullptr || side->IsDefeated()) continue;
        ++undefeated;
        if (side->IsHuman()) ++humans;
        for (int32_t other = first; other < last && other < kHouseTypeCount; ++other) {
            const House* peer = HouseAt(HouseIdOf(other));
            if (peer != nullptr && !peer->IsDefeated() && !IsAlliedWithHouse(*side, peer)) all_allied = false;
        }
    }
    if (all_allied || undefeated <= 1 || humans == 0) {
        const bool won = PlayerHouse != nullptr && !PlayerHouse->IsDefeated();
        FrontEnd().end_multiplayer_game(won);
    }
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

void DeleteHouseAndAssets(House* house) {
    if (house == nullptr) return;
    const HouseId owner = house->Id();
    static GameObject* doomed[300];
    for (TargetKind kind :
         {TargetKind::Unit, TargetKind::Infantry, TargetKind::Aircraft, TargetKind::Building}) {
        int32_t count = 0;
        ForEachOwned(kind, owner, [&](GameObject& object) {
            if (count < 300) doomed[count++] = &object;
        });
        for (int32_t i = 0; i < count; ++i) delete doomed[i];
    }
    // The triggers and team types (with their teams) of the side go through the triggers' code.
    DeleteHouseTriggersAndTeams(*house);
    FreeHouse(house);
}

void RecordHouseLoss(HouseId victim, HouseId killer, bool building, bool counts) {
    House* lost = HouseAt(victim);
    House* winner = HouseAt(killer);
    if (lost != nullptr && counts) {
        if (building) {
            lost->CountBuildingLost();
        } else {
            lost->CountUnitLost();
        }
    }
    if (lost != nullptr && winner != nullptr) lost->SetLastKiller(killer);
    if (winner != nullptr && IsHouseType(victim)) {
        if (building) {
            winner->CountBuildingKilled(victim);
        } else {
            winner->CountUnitKilled(victim);
        }
    }
}

void RecordHouseCapture(HouseId new_owner, HouseId old_owner, bool building) {
    House* capturer = HouseAt(new_owner);
    if (capturer == nullptr || !IsHouseType(old_owner)) return;
    if (building) {
        capturer->CountBuildingKilled(old_owner);
    } else {
        capturer->CountUnitKilled(old_owner);
    }
}
