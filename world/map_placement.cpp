#include "world/cell.h"
#include "world/cell_map.h"

void AdjustThreatAroundCell(CellNumber cell, int32_t threat, int32_t house) {
    if (CellOnMap(cell)) AdjustThreatNearCell(GameMap->CellAt(cell), threat, static_cast<int8_t>(house));
}
