// The cell-map operations on the objects of the map: footprints, mineral growth and spread, the
// closest object to a point, the consistency check and the pointer coding around a save.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/random.h"
#include "core/special_options.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

constexpr int32_t kClosestReach = 181;
constexpr int16_t kClosestOffsets[9] = {0, -1, 1, -64, 64, 63, 65, -63, -65};
constexpr uint8_t kBridgeTemplates[4] = {165, 167, 169, 171};  // BRIDGE1 to BRIDGE4, intact

GameObject* SlotObject(uint32_t word) { return reinterpret_cast<GameObject*>(static_cast<uintptr_t>(word)); }

GameObject* EncodeSlot(GameObject* object) {
    return SlotObject(object != nullptr ? static_cast<uint32_t>(object->AsTarget()) : 0);
}

GameObject* DecodeSlot(GameObject* slot) {
    return TargetToObject(static_cast<Target>(reinterpret_cast<uintptr_t>(slot)));
}

bool IsBridge(uint8_t templateType) {
    for (const uint8_t bridge : kBridgeTemplates) {
        if (templateType == bridge) return true;
    }
    return false;
}

bool SpawnsMinerals(const Cell& cell) {
    const GameObject* terrain = CellTerrainOccupier(cell);
    return terrain != nullptr &&
           (static_cast<const Terrain*>(terrain)->Type().flags & kTerrainSpawnsMinerals);
}

// A live object of a pool, on the map, at a cell of the map.
bool IsSaneObject(GameObject* object) {
    if (!object->IsActive() || TargetToObject(object->AsTarget()) != object) return false;
    if (object->IsOffMap()) return false;
    return CellOnMap(CoordToCell(object->coord));
}

// A lift a FootprintHold keeps waiting, with the occupied offsets the object had when lifted.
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

// The redraw of a cell a footprint walk visits, asking first (inline, with the view's masks) whether the
// cell is in view: most cells a walk visits are not, and their redraw does nothing.
inline void RedrawVisitedCell(const CellMap::ViewMasks& view, Cell& cell, CellNumber number) {
    if (view.Holds(number)) CellRedraw(cell, number, false);
}

// Whether any of the marks' cells, and the cell `also` (a number of the map or not), can be in view: a
// cell in view has its row among the view's rows and its column among its columns.
inline bool MarksMayBeInView(const CellMap::ViewMasks& view, const OverlapMarks& marks,
                             uint64_t also_rows = 0, uint64_t also_columns = 0) {
    return ((marks.Rows() | also_rows) & view.rows) != 0 &&
           ((marks.Columns() | also_columns) & view.columns) != 0;
}

// CellAddOverlapper's work for an object that is not null: inline in the footprint walks, which make
// nearly all of the marks.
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

// CellRemoveOverlapper's work, inline in the walks as AddOverlapMark.
[[gnu::always_inline]] inline void RemoveOverlapMark(Cell& cell, CellNumber number, GameObject* object) {
    for (GameObject*& slot : cell.overlappers) {
        if (slot == object) {
            slot = nullptr;
            object->overlap_marks.Remove(number);
            return;
        }
    }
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

// The put's part in the cells of the object's overlap list `list` at `cell`. A cell that holds the
// object's mark still keeps it as it is.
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

void PutOverlapList(CellMap& map, GameObject* object, CellNumber cell) {
    PutOverlapCells(map, object, cell, object->OverlapCellList());
}

void LiftFootprintNow(CellMap& map, GameObject* object, CellNumber cell, const int16_t* occupied) {
    LiftOccupiedCells(map, object, cell, occupied);
    LiftOverlapMarks(map, object);
}

void LiftHeldNow() {
    HeldLift& held = TheHeldLift;
    if (held.object == nullptr) return;
    GameObject* object = held.object;
    held.object = nullptr;
    LiftFootprintNow(*held.map, object, held.cell, held.offsets);
}

// Whether the put would take, in the cell, the slot that holds the object's mark: the last slot that is
// free once the object's own is. An object has one mark in a cell at most (AddOverlapMark puts no
// second, RecordOverlapMarks drops one), so that is the slot of the object's mark with every slot above
// it taken.
bool PutKeepsSlot(const Cell& target, const GameObject* object) {
    const GameObject* const* slots = target.overlappers;
#ifndef NDEBUG
    if ((slots[0] == object) + (slots[1] == object) + (slots[2] == object) > 1) {
        std::fprintf(stderr, "a cell holds two marks of one object\n");
        std::abort();
    }
#endif
    if (slots[2] == object) return true;
    if (slots[2] == nullptr) return false;
    return slots[1] == object || (slots[1] != nullptr && slots[0] == object);
}

// How much of what lifting `object` at `cell` takes away a put there gives back as it was.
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

// The debug build's check that a cell whose slot names the object is one of the object's marks.
inline void CheckListedMark([[maybe_unused]] const OverlapMarks& marks, [[maybe_unused]] CellNumber number) {
#ifndef NDEBUG
    if (!marks.Has(number)) {
        std::fprintf(stderr, "cell %d holds a mark its object does not record\n", number);
        std::abort();
    }
#endif
}

// How much of the lift a put restores for `object` (of `kind`) at `cell`, lifted there with the
// occupied offsets `offsets` (`count` of them, then the list's end), which the object occupies still,
// and with the overlap list `list` there. Inline in the step's keep, which every step of every soldier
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
        LocalPlayerHouse() < 0 ||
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

// What lifting the overlap marks of a soldier or vehicle that the keep has marked for redrawing and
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

void CellAddOverlapper(Cell& cell, CellNumber number, GameObject* object) {
    if (object != nullptr) AddOverlapMark(cell, number, object);
}

void CellRemoveOverlapper(Cell& cell, CellNumber number, GameObject* object) {
    RemoveOverlapMark(cell, number, object);
}

FootprintHold::FootprintHold() {
    LiftHeldNow();
    TheHeldLift.open = true;
}

FootprintHold::~FootprintHold() {
    LiftHeldNow();
    TheHeldLift.open = false;
}

void CellMap::EncodePointers() {
    ForEachUnclearedCell([](Cell& cell, uint32_t) {
        cell.occupiers = EncodeSlot(cell.occupiers);
        for (GameObject*& slot : cell.overlappers) slot = EncodeSlot(slot);
        return true;
    });
    ScreenLayer::EncodePointers();
}

void CellMap::DecodePointers() {
    ForEachUnclearedCell([](Cell& cell, uint32_t) {
        cell.occupiers = DecodeSlot(cell.occupiers);
        for (GameObject*& slot : cell.overlappers) slot = DecodeSlot(slot);
        return true;
    });
    ScreenLayer::DecodePointers();
}

void CellMap::WalkFootprint(GameObject* object, CellNumber cell, bool put, bool occupy) {
    if (object == nullptr) return;
    HeldLift& held = TheHeldLift;
    if (held.object != nullptr) {
        if (put && occupy && PutRestoresHeld(*this, object, cell)) {
            held.object = nullptr;
            RedrawRestoredFootprint(*this, object, object->Kind(), cell, held.offsets, held.offset_count);
            return;
        }
        LiftHeldNow();
    }
    if (!put) {
        const int16_t* occupied = occupy ? object->OccupyCellList(false) : nullptr;
        if (occupy && held.open) {
            int32_t count = 0;
            while (count < HeldLift::kOffsetCapacity && occupied[count] != kCellListEnd) ++count;
            if (occupied[count] == kCellListEnd) {
                for (int32_t i = 0; i <= count; ++i) held.offsets[i] = occupied[i];
                held.offset_count = count;
                held.map = this;
                held.cell = cell;
                held.object = object;
                return;
            }
        }
        static constexpr int16_t kNoCells[1] = {kCellListEnd};
        LiftFootprintNow(*this, object, cell, occupy ? occupied : kNoCells);
        return;
    }
    if (occupy) {
        for (const int16_t* offset = object->OccupyCellList(false); *offset != kCellListEnd; ++offset) {
            const int32_t number = cell + *offset;
            if (!CellOnMap(number)) continue;
            Cell& target = CellAt(static_cast<CellNumber>(number));
            CellAddOccupier(target, object);
            CellRecalcLand(target);
            RedrawVisitedCell(CurrentViewMasks(), target, static_cast<CellNumber>(number));
        }
    }
    PutOverlapList(*this, object, cell);
}

void CellMap::RecordOverlapMarks() {
    ForEachUnclearedCell([](Cell& cell, uint32_t number) {
        GameObject** slots = cell.overlappers;
        for (int32_t slot = 0; slot < 3; ++slot) {
            GameObject* object = slots[slot];
            if (object == nullptr) continue;
            // A mark its object could not lift again (a second one in the cell, or one past what the
            // record holds, as only a damaged file gives) is dropped.
            const CellNumber cell_number = static_cast<CellNumber>(number);
            if (object->overlap_marks.Has(cell_number) || !object->overlap_marks.Add(cell_number))
                slots[slot] = nullptr;
        }
        return true;
    });
}

bool CellMap::KeepFootprint(GameObject* object, CellNumber cell, const int16_t* lifted) {
    if (object == nullptr || TheHeldLift.object != nullptr) return false;
    int32_t count = 0;
    while (count < HeldLift::kOffsetCapacity && lifted[count] != kCellListEnd) ++count;
    if (lifted[count] != kCellListEnd) return false;
#ifndef NDEBUG
    if (!OccupiesOffsets(object, lifted, count)) {
        std::fprintf(stderr, "a kept step's lift names cells its object does not occupy\n");
        std::abort();
    }
#endif
    const ObjectKind kind = object->Kind();
    if (kind != ObjectKind::Infantry && kind != ObjectKind::Unit) return false;
    // Asked once: what the keep checks, lifts and puts is the list at the object's new place.
    const int16_t* list = object->OverlapCellList();
    const Restored restored = PutRestoresLift(*this, object, kind, cell, lifted, count, list);
    if (restored == Restored::Nothing) return false;
    if (!object->HasFlag(ObjectFlag::kRedraw)) object->MarkForRedraw();
    if (restored == Restored::Everything) {
        RedrawRestoredFootprint(*this, object, kind, cell, lifted, count);
    } else {
        // The occupied cells' part of the lift and put, then the overlap marks' own, as the walks do.
        const ViewMasks view = CurrentViewMasks();
        RedrawRestoredCells(*this, view, object, kind, cell, lifted, count);
        MoveOverlapMarks(*this, view, object, cell, list);
    }
    return true;
}

void CellMap::PutFootprint(GameObject* object, CellNumber cell) { WalkFootprint(object, cell, true, true); }
void CellMap::LiftFootprint(GameObject* object, CellNumber cell) { WalkFootprint(object, cell, false, true); }
void CellMap::PutOverlapFootprint(GameObject* object, CellNumber cell) {
    WalkFootprint(object, cell, true, false);
}
void CellMap::LiftOverlapFootprint(GameObject* object, CellNumber cell) {
    WalkFootprint(object, cell, false, false);
}

void CellMap::EnterCandidate(int16_t* list, int32_t& count, int16_t cell) {
    if (count < kCandidateCapacity) {
        list[count++] = cell;
    } else {
        list[RandomBetween(0, count - 1)] = cell;
    }
}

void CellMap::ScanForCandidates() {
    const bool growth = SpecialOptionOn(kSpecialMineralGrows);
    const bool spread = SpecialOptionOn(kSpecialMineralSpreads);
    int32_t position = scanPosition_;
    for (int32_t n = 0; n < kScanStep && position < kMapCellCount; ++n, ++position) {
        const CellNumber number =
            static_cast<CellNumber>(ScanForward() ? position : kMapCellCount - 1 - position);
        const Cell& cell = CellAt(number);
        const bool mineral = cell.land == LandType::Mineral;
        if (growth && mineral && cell.overlayData <= 10) EnterCandidate(growth_, growthCount_, number);
        if ((spread && mineral && cell.overlayData > 6) || SpawnsMinerals(cell)) {
            const int entries = CellTerrainOccupier(cell) != nullptr ? 3 : 1;
            for (int i = 0; i < entries; ++i) EnterCandidate(spread_, spreadCount_, number);
        }
    }
    scanPosition_ = static_cast<int16_t>(position);
}

void CellMap::PickGrowth(int32_t picks) {
    for (int32_t i = 0; i < picks && growthCount_ > 0; ++i) {
        Cell& cell = CellAt(growth_[RandomBetween(0, growthCount_ - 1)]);
        if (cell.land == LandType::Mineral && cell.overlayData < 11) ++cell.overlayData;
    }
    growthCount_ = 0;
}

void CellMap::PickSpread(int32_t picks) {
    for (int32_t i = 0; i < picks && spreadCount_ > 0; ++i) {
        const CellNumber number = spread_[RandomBetween(0, spreadCount_ - 1)];
        if (!InMapBounds(number)) continue;
        Cell& cell = CellAt(number);
        const int32_t start = RandomBetween(0, 7);
        for (int32_t step = 0; step < 8; ++step) {
            Cell& neighbour = CellNeighbour(cell, (start + step) & 7);
            if (CellPickObject(neighbour, 0, 0) != nullptr || neighbour.land != LandType::Clear ||
                neighbour.overlay != kNoOverlay || IsBridge(neighbour.templateType))
                continue;
            const int8_t mineral =
                static_cast<int8_t>(RandomBetween(kOverlayFirstMineral, kOverlayLastMineral));
            CreateOverlay(mineral, CellNumberOf(neighbour), kNoHouse);
            neighbour.overlayData = 1;
            break;
        }
    }
    spreadCount_ = 0;
}

void CellMap::GrowMinerals() {
    if (!SpecialOptionOn(kSpecialMineralGrows) && !SpecialOptionOn(kSpecialMineralSpreads)) return;
    ScanForCandidates();
    if (scanPosition_ < kMapCellCount) return;
    const int32_t picks = SpecialOptionOn(kSpecialMineralGrowsFaster) || GameType != GameMode::Single ? 2 : 1;
    scanPosition_ = 0;
    scanFlags_ ^= 1;
    PickGrowth(picks);
    PickSpread(picks);
}

GameObject* CellMap::ClosestObject(Coordinate coord) {
    const CellNumber centre = CoordToCell(coord);
    const int32_t player = LocalPlayerHouse();
    GameObject* closest = nullptr;
    int32_t closestDistance = 0;
    for (const int16_t offset : kClosestOffsets) {
        const int32_t number = centre + offset;
        if (!InMapBounds(number)) continue;
        const Cell& cell = CellAt(static_cast<CellNumber>(number));
        for (GameObject* object = cell.occupiers; object != nullptr; object = object->next) {
            if (object->IsCombatObject() && object->Owner() != player &&
                static_cast<const CombatObject*>(object)->cloak == CloakState::Cloaked)
                continue;
            int32_t distance;
            if (object->Kind() == ObjectKind::Building) {
                distance = CoordDistance(coord, CellCenterCoord(cell));
                if (distance > kClosestReach) continue;
            } else {
                distance = CoordDistance(coord, object->CenterCoord());
            }
            if (closest == nullptr || distance < closestDistance) {
                closest = object;
                closestDistance = distance;
            }
        }
    }
    return closest != nullptr && closestDistance <= kClosestReach ? closest : nullptr;
}

bool CellMap::ValidateMap() {
    return ForEachUnclearedCell([](Cell& cell, uint32_t) {
        if (cell.templateType >= kTemplateTypeCount && cell.templateType != kNoTemplate) return false;
        if (cell.templateType != kNoTemplate) {
            const TemplateTypeRow& row = TemplateTypeTable[cell.templateType];
            if (cell.icon >= row.width * row.height || TemplateIconIsEmpty(cell.templateType, cell.icon))
                return false;
        }
        if (cell.overlay < -1 || cell.overlay >= kOverlayTypeCount) return false;
        if (cell.smudge < -1 || cell.smudge >= kSmudgeTypeCount) return false;
        if (static_cast<int>(cell.land) < 0 || static_cast<int>(cell.land) >= kLandTypeCount) return false;
        if (GameObject* first = CellFirstOccupier(cell); first != nullptr && !IsSaneObject(first))
            return false;
        for (GameObject* object : cell.overlappers) {
            if (object != nullptr && !IsSaneObject(object)) return false;
        }
        return true;
    });
}
