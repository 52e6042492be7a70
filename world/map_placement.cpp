#include "objects/game_object.h"
#include "objects/object_hooks.h"
#include "world/cell_map.h"

void InstallCellMapObjectHooks() {
    ObjectHooks.put_overlap_footprint = [](GameObject& object, CellNumber cell) {
        GameMap->PutOverlapFootprint(&object, cell);
    };
    ObjectHooks.lift_overlap_footprint = [](GameObject& object, CellNumber cell) {
        GameMap->LiftOverlapFootprint(&object, cell);
    };
    ObjectHooks.adjust_threat_near_cell = [](CellNumber cell, int32_t threat, int32_t house) {
        if (CellOnMap(cell)) AdjustThreatNearCell(GameMap->CellAt(cell), threat, static_cast<int8_t>(house));
    };
}
