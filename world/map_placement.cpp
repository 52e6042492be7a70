// The short-lived map objects (templates, overlays, smudges) exist only while they write themselves
// into the cells; their pools hold a single element, so a placement never creates another one. The
// placements here do the same writing directly.
#include "objects/game_object.h"
#include "objects/object_hooks.h"
#include "world/cell_map.h"
#include "world/smudge.h"
#include "world/tile_template.h"

bool PlaceTemplate(uint8_t id, CellNumber cell) {
    if (id >= kTemplateTypeCount || !CellOnMap(cell)) return false;
    StampTemplate(id, cell, true);
    return true;
}

bool PlaceSmudge(int8_t id, Coordinate coord, int8_t owner) {
    if (SmudgeRowOf(id) == nullptr) return false;
    PutSmudgeIntoCells(id, coord, owner);
    return true;
}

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
