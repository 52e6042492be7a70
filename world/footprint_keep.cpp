#include "world/footprint_keep.h"

#include <cstdint>

#include "core/debug_check.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "world/cell_map.h"
#include "world/footprint_walk.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// The held lift, with the occupied offsets the object had when lifted. It lives within the step that
// opened the hold (a vehicle's drive of plain steps): the hold's end makes any lift still held, so no
// lift is held past the call that opened it, and none from one frame to the next.
struct HeldLift {
    static constexpr int32_t kOffsetCapacity = 32;
    bool open = false;
    CellMap* map = nullptr;
    GameObject* object = nullptr;
    CellNumber cell = 0;
    int32_t offset_count = 0;
    int16_t offsets[kOffsetCapacity + 1] = {};
};

HeldLift TheHeldLift;

void LiftHeldNow() {
    HeldLift& held = TheHeldLift;
    if (held.object == nullptr) return;
    GameObject* object = held.object;
    held.object = nullptr;
    LiftFootprintNow(*held.map, object, held.cell, held.offsets);
}

// Whether the put would take, in the cell, the slot that holds the object's mark: the last slot that is
// free once the object's own is. An object has one mark in a cell at most (the put adds no second, and
// a loaded map's RecordOverlapMarks drops one), so that is the slot of the object's mark with every
// slot above it taken.
bool PutKeepsSlot(const Cell& target, const GameObject* object) {
    const GameObject* const* slots = target.overlappers;
    DebugCheck("a cell holds two marks of one object",
               [&] { return (slots[0] == object) + (slots[1] == object) + (slots[2] == object) <= 1; });
    if (slots[2] == object) return true;
    if (slots[2] == nullptr) return false;
    return slots[1] == object || (slots[1] != nullptr && slots[0] == object);
}

// How much of what lifting `object` at `cell` takes away a put there restores.
enum class Restored {
    Nothing,
    // The occupied cells, save the object's place in their lists: the same cells, and no discovery the
    // put would report there. Its overlap marks need lifting and putting again, which reports no
    // discovery either.
    OccupiedCells,
    // The overlap marks too, each in the slot the put would choose again.
    Everything,
};

// Whether the object's occupied list is still `offsets` (`count` of them, then the list's end).
bool OccupiesOffsets(const GameObject* object, const int16_t* offsets, int32_t count) {
    const int16_t* occupied = object->OccupyCellList(false);
    if (occupied == offsets) return true;
    for (int32_t i = 0; i <= count; ++i) {
        if (occupied[i] != offsets[i]) return false;
    }
    return true;
}

// A cell whose slot names the object is one of the object's marks.
void CheckListedMark(const OverlapMarks& marks, CellNumber number) {
    DebugCheck("a cell holds a mark its object does not record", [&] { return marks.Has(number); });
}

// How much of the lift a put restores for `object` (of `kind`) at `cell`, lifted there with the
// occupied offsets `offsets` (`count` of them, then the list's end), which the object occupies still,
// and with the overlap list `list` there. Inline in the kept step, which every step of every soldier
// and vehicle passes through.
[[gnu::always_inline]] inline Restored PutRestoresLift(CellMap& map, const GameObject* object,
                                                       ObjectKind kind, CellNumber cell,
                                                       const int16_t* offsets, int32_t count,
                                                       const int16_t* list) {
    // Soldiers and vehicles, each in the list of the one cell it occupies.
    if (kind != ObjectKind::Infantry && kind != ObjectKind::Unit) return Restored::Nothing;
    Cell* const cells = map.Items();
    // Whether the player already knows of the object (or there is no player), so that no cell the walk
    // visits reports a discovery.
    const bool told =
        LocalPlayerHouse() == HouseId::kNone ||
        (object->IsCombatObject() && static_cast<const CombatObject*>(object)->IsDiscoveredByPlayer());
    if (!told) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t number = cell + offsets[i];
            if (!CellOnMap(number)) continue;
            const Cell& target = cells[number];
            if ((target.flags & kCellVisible) || GameType != GameMode::Single) return Restored::Nothing;
        }
    }
    // Every cell of the overlap list holds the object's mark in the slot the put would give it, and the
    // object has no other mark. A cell's slot names the object only where the object's record lists the
    // cell (the two change together), so the list's cells are marks, and as many as the marks, all of them.
    // For an object the player knows of, the first slot the put would not give again decides; for one it
    // does not, every cell of the list is still looked at for one in sight.
    const OverlapMarks& marks = object->overlap_marks;
    int32_t listed = 0;
    bool kept = true;
    if (told) {
        for (const int16_t* offset = list; *offset != kCellListEnd; ++offset) {
            const int32_t number = cell + *offset;
            if (!CellOnMap(number)) continue;
            if (!PutKeepsSlot(cells[number], object)) return Restored::OccupiedCells;
            CheckListedMark(marks, static_cast<CellNumber>(number));
            ++listed;
        }
        return listed == marks.Count() ? Restored::Everything : Restored::OccupiedCells;
    }
    for (const int16_t* offset = list; *offset != kCellListEnd; ++offset) {
        const int32_t number = cell + *offset;
        if (!CellOnMap(number)) continue;
        const Cell& target = cells[number];
        if (target.flags & kCellVisible) return Restored::Nothing;
        if (!kept) continue;
        kept = PutKeepsSlot(target, object);
        if (kept) CheckListedMark(marks, static_cast<CellNumber>(number));
        ++listed;
    }
    return kept && listed == marks.Count() ? Restored::Everything : Restored::OccupiedCells;
}

// Whether the list at `cell` names the cell `number`.
bool ListNames(const int16_t* list, CellNumber cell, CellNumber number) {
    for (const int16_t* offset = list; *offset != kCellListEnd; ++offset) {
        if (cell + *offset == number) return true;
    }
    return false;
}

// What lifting the overlap marks of a soldier or vehicle that the kept step has marked for redrawing and
// putting its overlap list at `cell` leave, where no cell would tell the player of it: a mark in a cell
// of the list that the put would give the same slot again stays (the put would find the cell as the
// lift left it, and a redraw there in between finds the object already marked); every other is lifted,
// and the list (`list`) put, with the redraws in the walks' order.
void MoveOverlapMarks(CellMap& map, const CellMap::ViewMasks view, GameObject* object, CellNumber cell,
                      const int16_t* list) {
    const OverlapMarks marks = object->overlap_marks;
    for (int32_t i = 0; i < marks.Count(); ++i) {
        const CellNumber number = marks.At(i);
        Cell& target = map.CellAt(number);
        if (!ListNames(list, cell, number) || !PutKeepsSlot(target, object))
            RemoveOverlapMark(target, number, object);
        RedrawVisitedCell(view, target, number);
    }
    PutOverlapCells(map, object, cell, list);
}

// Whether putting the held object at `cell` restores everything its held lift takes away.
bool PutRestoresHeld(CellMap& map, const GameObject* object, CellNumber cell) {
    const HeldLift& held = TheHeldLift;
    return held.object == object && held.cell == cell && &map == held.map &&
           OccupiesOffsets(object, held.offsets, held.offset_count) &&
           PutRestoresLift(map, object, object->Kind(), cell, held.offsets, held.offset_count,
                           object->OverlapCellList()) == Restored::Everything;
}

// What lifting and putting back leave of the occupied cells PutRestoresLift accepts: every cell as it
// was but for the object coming first in their lists (and a vehicle's occupancy bit set again, should
// another vehicle leaving have cleared it). What remains is the radar's two plots and the redrawing in
// the order of the lift: the put's visits to the same cells would only find them marked already (or out
// of view). Which cell a redraw visits first, and what it finds there, is all that the redrawing leaves.
// Inline, as PutRestoresLift.
// Without `redraw`, none of the cells is in view, and none is redrawn.
[[gnu::always_inline]] inline void RedrawRestoredCells(CellMap& map, const CellMap::ViewMasks view,
                                                       GameObject* object, ObjectKind kind, CellNumber cell,
                                                       const int16_t* offsets, int32_t count,
                                                       bool redraw = true) {
    Cell* const cells = map.Items();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t number = cell + offsets[i];
        if (!CellOnMap(number)) continue;
        Cell& target = cells[number];
        GameObject** link = &target.occupiers;
        while (*link != nullptr && *link != object) link = &(*link)->next;
        if (*link == object) *link = object->next;
        object->next = target.occupiers;
        target.occupiers = object;
        if (kind == ObjectKind::Unit) target.occupancy |= kOccupiedByVehicle;
        map.PlotRadar(static_cast<CellNumber>(number));
        map.PlotRadar(static_cast<CellNumber>(number));
        CellRecalcLand(target);
        if (redraw) RedrawVisitedCell(view, target, static_cast<CellNumber>(number));
    }
}

// The same for a footprint whose overlap marks the put restores too: they are only redrawn. The view is
// asked first whether any of the cells of a footprint of one occupied cell can be in it: most are far
// from it.
[[gnu::always_inline]] inline void RedrawRestoredFootprint(CellMap& map, GameObject* object, ObjectKind kind,
                                                           CellNumber cell, const int16_t* offsets,
                                                           int32_t count) {
    const CellMap::ViewMasks view = map.CurrentViewMasks();
    const OverlapMarks& marks = object->overlap_marks;
    if (count == 1) {
        const int32_t occupied = cell + offsets[0];
        if (!MarksMayBeInView(view, marks, uint64_t{1} << ((occupied >> 6) & 63),
                              uint64_t{1} << (occupied & 63))) {
            RedrawRestoredCells(map, view, object, kind, cell, offsets, count, false);
            return;
        }
    }
    RedrawRestoredCells(map, view, object, kind, cell, offsets, count);
    if (!MarksMayBeInView(view, marks)) return;
    Cell* const cells = map.Items();
    for (int32_t i = 0; i < marks.Count(); ++i) RedrawVisitedCell(view, cells[marks.At(i)], marks.At(i));
}

}  // namespace

FootprintHold::FootprintHold() {
    LiftHeldNow();
    TheHeldLift.open = true;
}

FootprintHold::~FootprintHold() {
    LiftHeldNow();
    TheHeldLift.open = false;
}

bool MeetHeldLift(CellMap& map, GameObject* object, CellNumber cell, bool whole_put) {
    HeldLift& held = TheHeldLift;
    if (held.object == nullptr) return false;
    if (whole_put && PutRestoresHeld(map, object, cell)) {
        held.object = nullptr;
        RedrawRestoredFootprint(map, object, object->Kind(), cell, held.offsets, held.offset_count);
        return true;
    }
    LiftHeldNow();
    return false;
}

bool HoldLift(CellMap& map, GameObject* object, CellNumber cell, const int16_t* occupied) {
    HeldLift& held = TheHeldLift;
    if (!held.open) return false;
    int32_t count = 0;
    while (count < HeldLift::kOffsetCapacity && occupied[count] != kCellListEnd) ++count;
    if (occupied[count] != kCellListEnd) return false;
    for (int32_t i = 0; i <= count; ++i) held.offsets[i] = occupied[i];
    held.offset_count = count;
    held.map = &map;
    held.cell = cell;
    held.object = object;
    return true;
}

bool KeepFootprint(CellMap& map, GameObject* object, CellNumber cell, const int16_t* lifted) {
    if (object == nullptr || TheHeldLift.object != nullptr) return false;
    int32_t count = 0;
    while (count < HeldLift::kOffsetCapacity && lifted[count] != kCellListEnd) ++count;
    if (lifted[count] != kCellListEnd) return false;
    DebugCheck("a kept step's lift names cells its object does not occupy",
               [&] { return OccupiesOffsets(object, lifted, count); });
    const ObjectKind kind = object->Kind();
    if (kind != ObjectKind::Infantry && kind != ObjectKind::Unit) return false;
    // Asked once: what the kept step checks, lifts and puts is the list at the object's new place.
    const int16_t* list = object->OverlapCellList();
    const Restored restored = PutRestoresLift(map, object, kind, cell, lifted, count, list);
    if (restored == Restored::Nothing) return false;
    if (!object->HasFlag(ObjectFlag::kRedraw)) object->MarkForRedraw();
    if (restored == Restored::Everything) {
        RedrawRestoredFootprint(map, object, kind, cell, lifted, count);
    } else {
        // The occupied cells' part of the lift and put, then the overlap marks' own, as the walks do.
        const CellMap::ViewMasks view = map.CurrentViewMasks();
        RedrawRestoredCells(map, view, object, kind, cell, lifted, count);
        MoveOverlapMarks(map, view, object, cell, list);
    }
    return true;
}
