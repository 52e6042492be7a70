#pragma once

// The battle frame's shortcuts past the footprint walks. A step that leaves a soldier or a vehicle in
// its cell would lift its footprint and put it back where it was; these do only what that lift and put
// would leave changed, and do the whole walks wherever they cannot tell.
//
// The words used here:
// - a lift and put: the general walks of world/cell_map.h (LiftFootprint, then PutFootprint), which
//   take the object out of its occupied cells' lists and free its overlap marks' slots, then enter it
//   and its marks again, redrawing the cells they visit.
// - restored: what of a lift the put at the same place gives back as it was. The occupied cells are
//   restored but for the object's place in their lists (it comes first again) where the cells are the
//   same and none reports a discovery; the overlap marks are restored where each would come back into
//   the slot it holds now.
// - a kept step: a step within the cell that KeepFootprint takes without the walks, leaving the cells
//   as a lift and put would.
// - the held lift: while a FootprintHold is open, a whole lift waits for the next footprint walk; a put
//   of the same object at the same place that restores everything only redraws, any other walk lifts
//   first.
#include <cstdint>

#include "world/cell.h"

class CellMap;
class GameObject;

// For an object marked on `map` at `cell` with the occupied offsets `lifted` (ended by kCellListEnd;
// what its OccupyCellList(false) gives, there and at its new place alike) that a step within the cell
// would lift and put back there: when that lift and put would restore its occupied cells, does what
// they leave to do there (the object marked for redrawing, first in its cells' lists, the radar plots
// and the cell redraws), lifts and puts its overlap marks as they would (only redraws them where they
// are restored; never where a mark would report a discovery) and gives true; otherwise, or while a lift
// is held, changes nothing and gives false.
bool KeepFootprint(CellMap& map, GameObject* object, CellNumber cell, const int16_t* lifted);

// While one lives (never two at once), the lift of an object's footprint is held. Open one only around
// a step that reads no cell between lifting and putting.
class FootprintHold {
  public:
    FootprintHold();
    ~FootprintHold();
    FootprintHold(const FootprintHold&) = delete;
    FootprintHold& operator=(const FootprintHold&) = delete;
};

// The footprint walks' part in the hold, called first by every walk of `object` at `cell`. A whole put
// (`whole_put`: occupied cells and overlap marks) of the held object that restores everything ends the
// hold with its redraws and gives true: the walk is done. Otherwise a held lift is made now, and false.
bool MeetHeldLift(CellMap& map, GameObject* object, CellNumber cell, bool whole_put);
// For a whole lift of `object` at `cell` with the occupied offsets `occupied`: while a hold is open,
// holds the lift instead of making it and gives true; false, with nothing done, otherwise.
bool HoldLift(CellMap& map, GameObject* object, CellNumber cell, const int16_t* occupied);
