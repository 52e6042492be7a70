/*
 * Picks what a combat object fires at and whom a computer house sends to help a victim. FindTarget
 * turns its scan flags into a mask of kinds, walks either rings of cells or the lists of live
 * objects, and keeps the candidate to which EvaluateTarget gives the greatest worth. The cell
 * variants find the candidate standing in a cell and hand it to the same test. CallForHelp works
 * the other way round: it starts from an attacker, ranks the defenders by their reaction and
 * assigns them until their threat outweighs the need.
 */
#include <algorithm>

#include "objects/cell_rings.h"
#include "objects/combat_object.h"
#include "objects/combat_rules.h"
#include "objects/help_roster.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/team.h"

namespace {

constexpr uint32_t KindBit(ObjectKind kind) { return 1u << static_cast<uint32_t>(kind); }

CombatObject* AsCombat(GameObject* object) {
    return object != nullptr && object->IsCombatObject() ? static_cast<CombatObject*>(object) : nullptr;
}

// Also false without a map, so a caller that tests this first may use GameMap after it.
bool InBounds(int32_t cell) { return GameMap != nullptr && GameMap->InMapBounds(cell); }

// Visits the live objects of a pool in allocation order.
template <typename Visit>
void ForEachLive(TargetKind kind, Visit&& visit) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (pool == nullptr) return;
    // The count is read again at each step, so the bound follows a visit that changes the list.
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        if (GameObject* object = pool->LiveMapObjectAt(i)) visit(*object);
    }
}

}  // namespace

uint32_t ScanKindMask(uint32_t flags) {
    uint32_t mask = 0;
    if (flags & ScanFlag::kSideTwoOnly) {
        mask = KindBit(ObjectKind::Infantry) | KindBit(ObjectKind::Unit) | KindBit(ObjectKind::Building);
    }
    if (flags & ScanFlag::kAircraft) mask |= KindBit(ObjectKind::Aircraft);
    // kChosenBuildings just opens the building kind here; EvaluateTarget then narrows it to the
    // buildings with the wanted flag bit. The same holds for kSideTwoOnly and its owner.
    if (flags & (ScanFlag::kBuildings | ScanFlag::kChosenBuildings)) mask |= KindBit(ObjectKind::Building);
    if (flags & ScanFlag::kInfantry) mask |= KindBit(ObjectKind::Infantry);
    if (flags & ScanFlag::kVehicles) mask |= KindBit(ObjectKind::Unit);
    return mask;
}

// The sign of range_limit chooses the range test: above 0 it is the greatest distance in 1/256
// cell, 0 asks whether either weapon reaches, and below 0 distance doesn't matter. worth is
// written on success alone, so a caller must not read it after false.
bool CombatObject::EvaluateTarget(int32_t& worth, CombatObject* candidate, int32_t range_limit,
                                  uint32_t kind_mask, uint32_t flags) const {
    if (candidate == nullptr || candidate->IsOffMap() || HousesAllied(candidate->owner, owner)) return false;

    const int32_t distance = CoordDistance(candidate->TargetCoord(), CenterCoord());
    if (range_limit > 0 && distance > range_limit) return false;
    if (range_limit == 0 && !InRangeOfObject(candidate, 0) && !InRangeOfObject(candidate, 1)) return false;

    const ObjectKind kind = candidate->Kind();
    // In a single-player game an object the player has not discovered is passed over, whoever is
    // looking. Aircraft and the player's own objects are exempt.
    if (GameType == GameMode::Single && candidate->owner != LocalPlayerHouseId() &&
        !candidate->IsDiscoveredByPlayer() && kind != ObjectKind::Aircraft) {
        return false;
    }
    if ((kind_mask & KindBit(kind)) == 0 || candidate->cloak == CloakState::Cloaked) return false;

    const CombatType* type = candidate->CombatTypeOf();
    if (!type->HasFlag(ObjectTypeFlag::kTargetable)) return false;
    if (kind == ObjectKind::Infantry && type->id == 18) return false;
    if (kind == ObjectKind::Aircraft && candidate->Altitude() == 0 && Kind() == ObjectKind::Building &&
        CombatTypeOf()->id == 10) {
        return false;
    }
    if ((flags & ScanFlag::kSideTwoOnly) && candidate->owner != HouseId::kNeutral) return false;
    if ((flags & ScanFlag::kChosenBuildings) &&
        !(kind == ObjectKind::Building && (type->BuildingFlags() & kBuildingFlagBit5) != 0)) {
        return false;
    }
    // Vehicle types 5 and 6 need kSpecialVehicles, which FindTarget adds by itself for a second
    // pass over the whole map.
    if (!(flags & ScanFlag::kSpecialVehicles) && kind == ObjectKind::Unit &&
        (type->id == 5 || type->id == 6)) {
        return false;
    }
    // Units of a human house don't pick unarmed buildings by themselves.
    if (HouseIsHuman(owner) && kind == ObjectKind::Building && !type->HasPrimaryWeapon()) return false;
    if (flags & ScanFlag::kEconomy) {
        const bool harvester = kind == ObjectKind::Unit && type->IsHarvester();
        const bool storage = kind == ObjectKind::Building && type->Storage() != 0;
        if (!harvester && !storage) return false;
    }

    worth = TargetWorth(candidate->Value(), candidate->kill_count, distance, range_limit);
    return true;
}

bool CombatObject::EvaluateTargetCell(int32_t& worth, CombatObject*& candidate, int32_t range_limit,
                                      CellNumber cell, uint32_t kind_mask, uint32_t flags) const {
    // Both tests come before CellAt, which needs a cell inside the table. A cell refused here
    // leaves candidate as it was, while EvaluateCellInBounds sets it to null first.
    if (!CellOnMap(cell) || !InBounds(cell)) return false;
    return EvaluateCellInBounds(worth, candidate, range_limit, GameMap->CellAt(cell), kind_mask, flags);
}

bool CombatObject::EvaluateCellInBounds(int32_t& worth, CombatObject*& candidate, int32_t range_limit,
                                        Cell& cell, uint32_t kind_mask, uint32_t flags) const {
    candidate = nullptr;
    // The first active enemy in the cell's list is the one weighed. If EvaluateTarget then refuses
    // it, the others in the cell are not tried.
    for (GameObject* o = CellFirstOccupier(cell); o != nullptr; o = o->next) {
        CombatObject* c = AsCombat(o);
        if (c != nullptr && c->IsActive() && !HousesAllied(c->owner, owner)) {
            candidate = c;
            break;
        }
    }
    if (candidate == nullptr) return false;
    // An aircraft standing in a scanned cell counts as a vehicle.
    if (candidate->Kind() == ObjectKind::Aircraft && (kind_mask & KindBit(ObjectKind::Unit)) != 0) {
        // kind_mask is this call's own copy, so the widening ends with this cell.
        kind_mask |= KindBit(ObjectKind::Aircraft);
    }
    return EvaluateTarget(worth, candidate, range_limit, kind_mask, flags);
}

Target CombatObject::FindTarget(uint32_t flags) {
    const uint32_t kind_mask = ScanKindMask(flags);
    CombatObject* best = nullptr;
    // Starting at -1 lets a candidate of worth 0 win, and the strict comparison keeps the earlier
    // of two equal ones.
    int32_t best_worth = -1;
    const auto consider = [&](CombatObject* candidate, int32_t range_limit) {
        int32_t worth = 0;
        if (EvaluateTarget(worth, candidate, range_limit, kind_mask, flags) && worth > best_worth) {
            best = candidate;
            best_worth = worth;
        }
    };

    if (flags & (ScanFlag::kInRange | ScanFlag::kNearby)) {
        // When both range flags are set, kInRange decides the argument.
        int32_t limit = ScanRange((flags & ScanFlag::kInRange) == 0 ? 1 : 0);
        int32_t rings = limit / 256;
        // A limit of 0 leaves the range to the weapons, so the rings must cover the longer one: a
        // range of 900 gives 900 / 256 + 1 = 4 rings.
        if (limit == 0) rings = std::max(WeaponRange(0), WeaponRange(1)) / 256 + 1;
        if (flags & ScanFlag::kAircraft) {
            // An aircraft found here already counts as a find for the stop test handed to the ring
            // scan below.
            ForEachLive(TargetKind::Aircraft, [&](GameObject& o) { consider(AsCombat(&o), limit); });
        }
        // Most scanned cells are empty: an empty cell has nothing to offer and nothing to drop from its
        // list, so it is passed over before the bounds test that every other cell gets first.
        const auto every_cell = [](int32_t) { return true; };
        if (GameMap != nullptr) {
            ScanTargetRings(
                CoordToCell(FiringCoord()), rings, every_cell,
                [&](int32_t cell) {
                    Cell& scanned = GameMap->CellAt(static_cast<CellNumber>(cell));
                    if (scanned.occupiers == nullptr || !GameMap->InMapBounds(cell)) return;
                    int32_t worth = 0;
                    CombatObject* candidate = nullptr;
                    if (EvaluateCellInBounds(worth, candidate, limit, scanned, kind_mask, flags) &&
                        worth > best_worth) {
                        best = candidate;
                        best_worth = worth;
                    }
                },
                [&] { return best != nullptr; });
        }
    } else {
        ForEachLive(TargetKind::Aircraft, [&](GameObject& o) { consider(AsCombat(&o), -1); });
        const int32_t count = ObjectLogicList.Count();
        // An aircraft that stands in this list too is weighed twice without effect, because an
        // equal worth replaces nothing.
        for (int32_t i = 0; i < count; ++i) consider(AsCombat(ObjectLogicList[i]), -1);
        // A hunt over the whole map that finds nothing else takes the vehicle types a scan passes
        // over: an enemy left with only those would otherwise never be found, and the game would not
        // end.
        if (best == nullptr && (flags & ScanFlag::kSpecialVehicles) == 0) {
            // The added flag makes the condition above false in the second call, so this goes one
            // level deep at most.
            return FindTarget(flags | ScanFlag::kSpecialVehicles);
        }
    }
    return best != nullptr ? best->AsTarget() : kNoTarget;
}

bool CombatObject::TargetSomethingNearby(uint32_t mode) {
    if (TargetIsSet(target)) {
        // A target out of range is dropped and not replaced in this call; the search for another
        // waits for the next one. Without kInRange a set target is kept at any distance.
        if ((mode & ScanFlag::kInRange) && !InRangeOfTarget(target, 0)) AssignTarget(kNoTarget);
    } else {
        AssignTarget(FindTarget(mode & (ScanFlag::kInRange | ScanFlag::kNearby)));
    }
    return TargetIsSet(target);
}

void CallForHelp(CombatObject& victim, CombatObject& attacker) {
    if (HouseIsHuman(victim.owner) || HousesAllied(victim.owner, attacker.owner)) return;
    // A victim with a primary weapon calls nobody.
    if (victim.CombatTypeOf()->HasPrimaryWeapon()) return;
    const ObjectKind kind = attacker.Kind();
    const int8_t attacker_type = attacker.CombatTypeOf()->id;
    const bool ground = kind == ObjectKind::Infantry ||
                        (kind == ObjectKind::Unit && attacker_type != 13 && attacker_type != 15);
    if (!ground) return;
    FrameCountdown* pause = attacker.HelpCountdown();
    // The pause belongs to the attacker, so one attacker's hits on several victims share it. An
    // attacker without a countdown is not held back.
    if (pause != nullptr && !pause->RunOut()) return;

    // The need is twice the attacker's threat, and a negative reaction lowers it. A threat of 10
    // asks for 20; a defender that reacts with -8 leaves 12 and is not put on the roster.
    int32_t need = 2 * attacker.ThreatValue();
    DisbandTeamsBelowPriority(20);

    HelpRoster<CombatObject*> roster;
    const Target threat = attacker.AsTarget();
    const auto offer = [&](GameObject& o) {
        if (need <= 0) return;
        CombatObject* defender = AsCombat(&o);
        if (defender == nullptr || defender->owner != victim.owner) return;
        const Mission m = defender->GetMission();
        if (m == Mission::Sleep || m == Mission::Sticky) return;
        const int32_t value = defender->ReactionValue(threat);
        if (value < 0) {
            need += value;
        } else if (value > 0) {
            roster.Offer(defender, value);
        }
    };
    ForEachLive(TargetKind::Infantry, offer);
    ForEachLive(TargetKind::Unit, offer);
    if (need <= 0) return;

    std::array<HelpRoster<CombatObject*>::Entry, HelpRoster<CombatObject*>::kCapacity> sent{};
    const int32_t count = roster.SortedByValue(sent);
    int32_t sum = 0;
    // Sending goes on until the sum is above the need, so an exact match sends one more. With a
    // need of 12 and threats of 6, 6 and 5, all three go.
    for (int32_t i = 0; i < count && sum <= need; ++i) {
        sent[i].defender->AssignTarget(threat);
        sent[i].defender->AssignMission(Mission::Rescue);
        sum += sent[i].defender->ThreatValue();
    }
    // The pause starts when the help sent was enough. After a short answer the attacker's next hit
    // may call again.
    if (sum > need && pause != nullptr) pause->Set(kHelpCallPause);
}

CellNumber NearestClearCell(const GameObject& object) {
    return static_cast<CellNumber>(NearestCellWhere(CoordToCell(object.CenterCoord()), [](int32_t cell) {
        return InBounds(cell) && IsCellClear(GameMap->CellAt(static_cast<CellNumber>(cell)));
    }));
}

void KillPassengers(CombatObject& object, GameObject* killer) {
    // Each passenger leaves the cargo list before it is deleted, so the list never holds a freed
    // object. The kill is recorded while the passenger still exists.
    while (GameObject* passenger = CargoDetachFirst(object.cargo)) {
        passenger->RecordKill(killer);
        delete passenger;
    }
}
