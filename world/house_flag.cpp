/*
 * Keeps one side's flag in step with whatever shows it: the cell or unit that holds it, the side's
 * FlagLocation target and its FlagHome cell, where 0 means none. Planting the flag and handing it
 * to a unit both drop the old one first, so that no second holder is left behind. A flag home also
 * bears a flag pole overlay, which goes when the home is cleared.
 */
#include "world/house.h"

#include "core/random.h"
#include "objects/coordinate_math.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/overlay.h"

// The house flag of capture-the-flag games: dropped, planted on a cell, carried by a unit, redrawn.

void DropHouseFlag(House& house, bool clear_home, Target flag) {
    if (TargetKindOf(flag) == TargetKind::Cell) {
        const CellNumber cell = TargetToCellNumber(flag);
        if (GameMap != nullptr && GameMap->InMapBounds(cell)) CellRemoveFlag(GameMap->CellAt(cell));
    } else if (auto* carrier = dynamic_cast<Unit*>(TargetToObject(flag))) {
        carrier->DetachFlag();
    }
    // The location is cleared only when it names the dropped target, so dropping some other flag
    // leaves this side's record alone.
    if (house.FlagLocation() == flag) house.SetFlagLocation(0);
    if (clear_home && house.FlagHome() != 0 && GameMap != nullptr) {
        GameMap->CellAt(house.FlagHome()).overlay = kNoOverlay;
        FrontEnd().display_changed(DisplayPart::WholeScreen);
        house.SetFlagHome(0);
    }
}

bool PlantHouseFlag(House& house, bool as_home, CellNumber cell) {
    if (GameMap == nullptr || !GameMap->InMapBounds(cell)) return false;
    // From here on the old flag is gone, even if no cell takes the new one and the result is
    // false.
    DropHouseFlag(house, as_home, house.FlagLocation());
    const HouseId id = house.Id();
    CellNumber placed = cell;
    bool done = CellPlaceFlag(GameMap->CellAt(cell), id);
    if (!done) {
        const bool forwards = RandomBetween(0, 1) == 0;
        for (int32_t distance = 1; distance <= 31 && !done; ++distance) {
            const int32_t start = RandomBetween(0, 7);
            for (int32_t step = 0; step < 8 && !done; ++step) {
                // Adding 8 keeps the sum from going negative on a backward walk: start 2, step 5
                // gives 5, which is facing 160.
                const int32_t direction = (start + (forwards ? step : -step) + 8) & 7;
                const Coordinate at =
                    MoveCoord(distance * 256, static_cast<Facing>(direction * 32), CellToCoord(cell));
                // Each half of a coordinate has 14 usable bits, 64 cells of 256; a higher bit
                // means the point has left the grid.
                if ((at & 0xC000C000u) != 0) continue;
                const CellNumber candidate = CoordToCell(at);
                if (!GameMap->InMapBounds(candidate)) continue;
                if (CellPlaceFlag(GameMap->CellAt(candidate), id)) {
                    done = true;
                    placed = candidate;
                }
            }
        }
    }
    if (!done) return false;
    house.SetFlagLocation(CellToTarget(placed));
    if (as_home || house.FlagHome() == 0) {
        GameMap->CellAt(placed).overlay = kFlagPoleOverlay;
        house.SetFlagHome(placed);
    }
    return true;
}

void RedrawHouseFlag(const House& house) {
    const Target flag = house.FlagLocation();
    if (TargetKindOf(flag) == TargetKind::Cell) {
        const CellNumber cell = TargetToCellNumber(flag);
        if (GameMap != nullptr && CellOnMap(cell)) CellRedraw(GameMap->CellAt(cell), cell, false);
    } else if (GameObject* carrier = TargetToObject(flag)) {
        carrier->MarkOnMap(MarkMode::Changed);
    }
}

bool HandFlagToUnit(House& house, bool clear_home, GameObject* unit) {
    if (unit == nullptr || unit->IsOffMap()) return false;
    // The unit is checked before this drop, so a refused hand-over leaves the flag where it was.
    DropHouseFlag(house, clear_home, house.FlagLocation());
    if (auto* vehicle = dynamic_cast<Unit*>(unit)) vehicle->AttachFlag(house.Id());
    house.SetFlagLocation(unit->AsTarget());
    return true;
}
