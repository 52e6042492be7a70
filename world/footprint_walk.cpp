#include "world/footprint_walk.h"

#include <cstdint>

void RemoveOverlapMark(Cell& cell, CellNumber number, GameObject* object) {
    for (GameObject*& slot : cell.overlappers) {
        if (slot == object) {
            slot = nullptr;
            object->overlap_marks.Remove(number);
            return;
        }
    }
}

namespace {

// CellAddOverlapper's work for an object that is not null: inline in the put, which makes nearly all
// of the marks.
[[gnu::always_inline]] inline void AddOverlapMark(Cell& cell, CellNumber number, GameObject* object) {
    // A mark already there stays as it is; otherwise the last free slot takes it.
    GameObject* const* slots = cell.overlappers;
    if (slots[0] == object || slots[1] == object || slots[2] == object) return;
    int32_t slot = slots[2] == nullptr ? 2 : slots[1] == nullptr ? 1 : slots[0] == nullptr ? 0 : -1;
    if (slot < 0 && object->Kind() == ObjectKind::Building) {
        for (int32_t i = 0; i < 3 && slot < 0; ++i) {
            const ObjectKind kind = cell.overlappers[i]->Kind();
            if (kind != ObjectKind::Building && kind != ObjectKind::Terrain) slot = i;
        }
    }
    if (slot < 0) return;
    // An object whose record is full puts no more marks, so that every mark it puts it can lift.
    if (!object->overlap_marks.Add(number)) return;
    // A building takes the slot of a smaller object's mark: that object no longer has one here.
    if (cell.overlappers[slot] != nullptr) cell.overlappers[slot]->overlap_marks.Remove(number);
    cell.overlappers[slot] = object;
    if (cell.flags & kCellVisible) MarkDiscoveredByPlayer(object);
}

// The lift's part in the cells the object occupies, at the offsets `occupied` from `cell`.
void LiftOccupiedCells(CellMap& map, GameObject* object, CellNumber cell, const int16_t* occupied) {
    const CellMap::ViewMasks view = map.CurrentViewMasks();
    for (const int16_t* offset = occupied; *offset != kCellListEnd; ++offset) {
        const int32_t number = cell + *offset;
        if (!CellOnMap(number)) continue;
        Cell& target = map.CellAt(static_cast<CellNumber>(number));
        CellRemoveOccupier(target, object);
        CellRecalcLand(target);
        RedrawVisitedCell(view, target, static_cast<CellNumber>(number));
    }
}

// The lift's part in the cells the object's picture reaches into: the marks it put, wherever they are
// now (its overlap list may have changed since).
void LiftOverlapMarks(CellMap& map, GameObject* object) {
    const OverlapMarks marks = object->overlap_marks;
    object->overlap_marks.Clear();
    const CellMap::ViewMasks view = map.CurrentViewMasks();
    if (!MarksMayBeInView(view, marks)) {
        for (int32_t i = 0; i < marks.Count(); ++i)
            RemoveOverlapMark(map.CellAt(marks.At(i)), marks.At(i), object);
        return;
    }
    for (int32_t i = 0; i < marks.Count(); ++i) {
        Cell& target = map.CellAt(marks.At(i));
        RemoveOverlapMark(target, marks.At(i), object);
        RedrawVisitedCell(view, target, marks.At(i));
    }
}

}  // namespace

void PutOverlapCells(CellMap& map, GameObject* object, CellNumber cell, const int16_t* list) {
    const CellMap::ViewMasks view = map.CurrentViewMasks();
    for (const int16_t* offset = list; *offset != kCellListEnd; ++offset) {
        const int32_t number = cell + *offset;
        if (!CellOnMap(number)) continue;
        Cell& target = map.CellAt(static_cast<CellNumber>(number));
        AddOverlapMark(target, static_cast<CellNumber>(number), object);
        RedrawVisitedCell(view, target, static_cast<CellNumber>(number));
    }
}

void LiftFootprintNow(CellMap& map, GameObject* object, CellNumber cell, const int16_t* occupied) {
    LiftOccupiedCells(map, object, cell, occupied);
    LiftOverlapMarks(map, object);
}

void CellAddOverlapper(Cell& cell, CellNumber number, GameObject* object) {
    if (object != nullptr) AddOverlapMark(cell, number, object);
}

void CellRemoveOverlapper(Cell& cell, CellNumber number, GameObject* object) {
    RemoveOverlapMark(cell, number, object);
}
