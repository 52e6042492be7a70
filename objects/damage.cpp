/*
 * Turns one explosion into separate hits on up to 32 objects, then takes mineral and wall strength
 * from the centre cell. The victims are gathered in full before the first hit lands, because a hit
 * can remove objects from the very cell chains being walked.
 */
#include "objects/damage.h"

#include <algorithm>

#include "core/special_options.h"
#include "objects/game_object.h"
#include "objects/weapons.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/overlay.h"

namespace {

// The victims of one explosion in the order they were found.
struct VictimList {
    // Only the first `count` entries are set; the rest are uninitialised and must not be read.
    GameObject* objects[kExplosionVictims];
    int32_t count = 0;

    bool Full() const { return count == kExplosionVictims; }
    bool Holds(const GameObject* object) const {
        // An object reached through more than one cell must still be hit only once.
        return std::find(objects, objects + count, object) != objects + count;
    }
    void CollectFrom(Cell& cell, const GameObject* source) {
        for (GameObject* o = CellFirstOccupier(cell); o != nullptr && !Full(); o = o->next) {
            if (o != source && o->IsActive() && !Holds(o)) objects[count++] = o;
        }
    }
};

void (*ExplosionWatcher)(Coordinate, int32_t, GameObject*, int32_t) = nullptr;

}  // namespace

void WatchExplosions(void (*watcher)(Coordinate coord, int32_t damage, GameObject* source, int32_t warhead)) {
    ExplosionWatcher = watcher;
}

void ExplosionDamage(Coordinate coord, int32_t damage, GameObject* source, int32_t warhead) {
    // Called ahead of the checks below, so the watcher also sees explosions that do nothing, such
    // as one with damage 0.
    if (ExplosionWatcher != nullptr) ExplosionWatcher(coord, damage, source, warhead);
    if (damage == 0 || SpecialOptionOn(kSpecialNoDamage) || WarheadAt(warhead) == nullptr) return;
    const CellNumber centre = CoordToCell(coord);
    if (!CellOnMap(centre) || GameMap == nullptr) return;

    Cell& centre_cell = GameMap->CellAt(centre);
    // Taken before any hit, while the chain is still as the explosion found it.
    const GameObject* first = CellFirstOccupier(centre_cell);
    VictimList victims;
    victims.CollectFrom(centre_cell, source);
    for (int32_t facing = 0; facing < 8 && !victims.Full(); ++facing) {
        // Added in 32 bits and checked before it is narrowed to a cell number.
        const int32_t cell = centre + AdjacentCellOffset[facing];
        if (CellOnMap(cell)) victims.CollectFrom(GameMap->CellAt(static_cast<CellNumber>(cell)), source);
    }

    for (int32_t i = 0; i < victims.count; ++i) {
        GameObject* victim = victims.objects[i];
        // A victim destroyed by an earlier one's fall may already have left its pool.
        if (!victim->IsActive() || victim->IsOffMap()) continue;
        const bool building = victim->Kind() == ObjectKind::Building;
        // A building heading the centre cell's chain counts as hit directly: its own centre may
        // lie 300 away, yet the distance is 0.
        const int32_t distance =
            victim == first && building ? 0 : CoordDistance(victim->CenterCoord(), coord);
        if (distance >= kExplosionReach) continue;
        // A fresh copy for each victim, since TakeDamage writes the damage done back into it.
        int32_t dealt = victim->Kind() == ObjectKind::Aircraft && warhead == 1 ? damage * 2 : damage;
        victim->TakeDamage(dealt, distance, warhead, source);
    }

    // Whole division: damage below 10 asks for 0. This and the wall step run even when there were
    // no victims.
    CellHarvest(centre_cell, damage / 10);
    const OverlayTypeRow* overlay = OverlayRowOf(centre_cell.overlay);
    if (overlay != nullptr && (overlay->flags & kOverlayWall) != 0 &&
        WarheadBreaksWall(warhead, (overlay->flags & kOverlayWooden) != 0)) {
        CellDamageWall(centre_cell, damage);
    }
}
