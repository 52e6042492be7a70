#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"

void AdjustThreatAroundCell(CellNumber cell, int32_t threat, HouseId house) {
    // The spread of a cell's threat goes by the cell's number alone (its region), so the cell itself
    // is not looked up; the side is the cell's one-byte side id, as a cell's threat is kept.
    if (CellOnMap(cell)) SpreadThreatFromSide(house, threat, RegionOfCell(cell));
}
