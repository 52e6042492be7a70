/*
 * Runs the footprint cursor for a building waiting to be placed. BeginPlacementCursor records the
 * pending object, type and house, then gives the cursor a shape and a cell; each such change
 * clears the old marks, sets the new ones and repeats the territory test, whose answer is cached
 * in allowed_. The footprint's offsets count from its top-left cell, which is always cell_ +
 * offset_. Other code reaches the cursor through the single ActiveCursor pointer, which does not
 * own it.
 */
#include "world/placement_cursor.h"

#include <algorithm>

#include "core/game_build.h"
#include "objects/game_object.h"
#include "objects/object_type.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"

namespace {

// The eight neighbours of a footprint cell, in the order the territory test visits them.
constexpr int16_t kNeighbourOffsets[8] = {-64, -63, 1, 65, 64, 63, -1, -65};

PlacementCursor* ActiveCursor = nullptr;

// Takes a wide integer so that a sum of cell and offset is tested before it is narrowed to a
// CellNumber. Without a map no cell is playable.
bool InPlayableArea(int32_t cell) { return GameMap != nullptr && GameMap->InMapBounds(cell); }

}  // namespace

void FootprintExtent(const int16_t* list, int32_t& width, int32_t& height) {
    width = 1;
    height = 1;
    if (list == nullptr || *list == kCellListEnd) return;
    // Starts from the first offset and not from 0, so a list that does not include cell 0 still
    // gets its true span: offsets 65 and 66 give 2 × 1.
    int32_t minColumn = list[0] % 64;
    int32_t maxColumn = minColumn;
    int32_t minRow = list[0] / 64;
    int32_t maxRow = minRow;
    for (const int16_t* offset = list; *offset != kCellListEnd; ++offset) {
        minColumn = std::min<int32_t>(minColumn, *offset % 64);
        maxColumn = std::max<int32_t>(maxColumn, *offset % 64);
        minRow = std::min<int32_t>(minRow, *offset / 64);
        maxRow = std::max<int32_t>(maxRow, *offset / 64);
    }
    width = maxColumn - minColumn + 1;
    height = maxRow - minRow + 1;
}

void PlacementCursor::MarkAtCursor(bool on) {
    if (cell_ != -1) MarkFootprint(on, static_cast<CellNumber>(cell_ + offset_));
}

void PlacementCursor::SetPlacementShape(const int16_t* list) {
    // The old marks must go while footprint_ and offset_ still describe them.
    if (footprint_ != nullptr) MarkAtCursor(false);
    offset_ = 0;
    if (list == nullptr) {
        footprint_ = nullptr;
        return;
    }
    int32_t n = 0;
    // Stops one short of the capacity to leave room for the end marker.
    while (n < kFootprintCapacity - 1 && list[n] != kCellListEnd) {
        buffer_[static_cast<size_t>(n)] = list[n];
        ++n;
    }
    buffer_[static_cast<size_t>(n)] = kCellListEnd;
    footprint_ = buffer_.data();
    int32_t width = 1;
    int32_t height = 1;
    FootprintExtent(footprint_, width, height);
    // Puts the placement cell at the middle of the footprint, rounding down: a 3 × 2 shape gives
    // -(1 × 64 + 1) = -65, so at cell 1000 its top-left cell is 935.
    offset_ = static_cast<int16_t>(-((height / 2) * 64 + width / 2));
    MarkAtCursor(true);
    // A new footprint at the same cell must not keep the answer given for the old one.
    allowed_ = PlacementTouchesOwnArea(PendingPlacementType);
}

CellNumber PlacementCursor::SetPlacementCell(CellNumber cell) {
    if (cell == -1) cell = view_.CellUnderMouse();
    const CellNumber old = cell_;
    if (footprint_ == nullptr) {
        cell_ = cell;
        return old;
    }
    int32_t width = 1;
    int32_t height = 1;
    FootprintExtent(footprint_, width, height);
    int32_t viewColumn = 0;
    int32_t viewRow = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    view_.ViewCells(viewColumn, viewRow, viewWidth, viewHeight);
    // Keep the footprint's top-left cell inside the view.
    const int32_t corner = cell + offset_;
    int32_t column = std::max(corner & 63, viewColumn);
    int32_t row = std::max(corner >> 6, viewRow);
    // Applied after the left and top limits, so for a footprint larger than the view the right and
    // bottom edges win. With a view of columns 10 to 29 and a width of 3, column 28 is pulled back
    // to 27.
    if (column + width >= viewColumn + viewWidth) column = viewColumn + viewWidth - width;
    if (row + height >= viewRow + viewHeight) row = viewRow + viewHeight - height;
    const CellNumber placed = static_cast<CellNumber>(row * 64 + column - offset_);
    if (placed == old) return old;
    // The marks are cleared at the old cell and set at the new one, so cell_ may change only
    // between the two calls.
    MarkAtCursor(false);
    cell_ = placed;
    MarkAtCursor(true);
    allowed_ = PlacementTouchesOwnArea(PendingPlacementType);
    return old;
}

bool PlacementCursor::PlacementTouchesOwnArea(const ObjectType* type) const {
    if (footprint_ == nullptr || type == nullptr || type->Kind() != ObjectKind::BuildingType) return true;
    // With no side placing, no neighbour is its own, not even a cell nobody owns.
    const HouseId house = PendingPlacementHouse;
    if (IndexOf(house) < 0) return false;
    // The builds before 1.19 let a new building stand away from the base: only the playable area
    // bounds it.
    const bool anywhere = !GameBuild::AtLeast(GameVersion::V119);
    for (const int16_t* offset = footprint_; *offset != kCellListEnd; ++offset) {
        const int32_t covered = cell_ + offset_ + *offset;
        if (!InPlayableArea(covered)) return false;
        if (anywhere) continue;
        for (const int16_t step : kNeighbourOffsets) {
            const int32_t neighbour = covered + step;
            // A neighbour of a playable cell may still fall off the map, and CellAt must not be
            // asked for it.
            if (!CellOnMap(neighbour)) continue;
            const Cell& next = GameMap->CellAt(static_cast<CellNumber>(neighbour));
            if (next.owner == house) return true;
            const GameObject* object = CellObjectNearPoint(next, 0, 0);
            if (object != nullptr && object->Kind() == ObjectKind::Building && object->Owner() == house)
                return true;
        }
    }
    // Reached when no neighbour belonged to the house; for the older builds it means that every
    // footprint cell was playable, which is enough there.
    return anywhere;
}

// The cell is the footprint's top-left one, not the placement cell. Cells outside the playable
// area are passed over, so a footprint hanging over the edge is marked in part.
void PlacementCursor::MarkFootprint(bool on, CellNumber cell) {
    if (cell == -1 || footprint_ == nullptr) return;
    for (const int16_t* offset = footprint_; *offset != kCellListEnd; ++offset) {
        const int32_t number = cell + *offset;
        if (!InPlayableArea(number)) continue;
        Cell& marked = GameMap->CellAt(static_cast<CellNumber>(number));
        CellRedraw(marked, false);
        if (on) {
            marked.flags |= kCellPlacementGrid;
        } else {
            marked.flags &= static_cast<uint8_t>(~kCellPlacementGrid);
        }
    }
    if (PendingPlacement == nullptr) return;
    for (const int16_t* offset = PendingPlacement->OverlapCellList(); *offset != kCellListEnd; ++offset) {
        const int32_t number = cell + *offset;
        if (InPlayableArea(number)) CellRedraw(GameMap->CellAt(static_cast<CellNumber>(number)), false);
    }
}

void PlacementCursor::ClearPendingPlacement() {
    // The object is forgotten first, so the clearing of marks below does not ask it for its
    // overlap cells.
    PendingPlacement = nullptr;
    PendingPlacementType = nullptr;
    PendingPlacementHouse = kNoPendingHouse;
    SetPlacementShape(nullptr);
}

void PlacementCursor::ResumePendingPlacement() {
    if (PendingPlacement == nullptr) return;
    // Set before the shape because SetPlacementShape tests the territory with it; the placement
    // cell and the pending house must be restored by then too.
    PendingPlacementType = PendingPlacement->TypeOf();
    SetPlacementShape(PendingPlacementType->OccupyCellList(true));
}

void PlacementCursor::RestoreState(CellNumber cell, int16_t offset, bool allowed) {
    cell_ = cell;
    offset_ = offset;
    allowed_ = allowed;
}

bool BeginPlacementCursor(PlacementCursor& cursor, House* house, GameObject* product, GameObject* factory) {
    // The null test on the house matters when PlayerHouse is null as well, since the two would
    // then compare equal.
    if (house == nullptr || house != PlayerHouse || PendingPlacement != nullptr || product == nullptr ||
        factory == nullptr) {
        return false;
    }
    // 1.18 and older keep the selection while the building is placed.
    if (GameBuild::AtLeast(GameVersion::V119)) UnselectAll();
    // The modes are switched off before the placement is pending: while it is, they cannot change.
    cursor.View().SetRepairMode(0);
    cursor.View().SetSellMode(0);
    // All three are set before the cursor is touched, because the shape and cell calls below read
    // them in the territory test.
    PendingPlacement = product;
    PendingPlacementType = product->TypeOf();
    PendingPlacementHouse = house->Id();
    cursor.SetPlacementShape(product->OccupyCellList(true));
    // Comes after the shape, so that the cell is fitted to the view with the new footprint's size.
    cursor.SetPlacementCell(CoordToCell(factory->coord));
    factory->MarkOnMap(MarkMode::Changed);
    return true;
}

PlacementCursor::~PlacementCursor() {
    // Keeps the pointer from outliving its cursor; if another cursor is active, it stays so.
    if (ActiveCursor == this) ActiveCursor = nullptr;
}

void SetActivePlacementCursor(PlacementCursor& cursor) { ActiveCursor = &cursor; }

bool PlacementCursorAllows() { return ActiveCursor == nullptr || ActiveCursor->PlacementAllowed(); }

void EndPendingPlacement() {
    if (ActiveCursor != nullptr) ActiveCursor->ClearPendingPlacement();
}
