#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"
#include "world/plans_state.h"

class GameObject;
class ObjectType;
class House;

// The placement of a finished building of the player: while one is pending, a footprint cursor under
// the mouse marks the cells the building would cover (cell flag kCellPlacementGrid) and knows whether
// it touches the player's own area. The tactical map holds one PlacementCursor and hands it what it
// needs of the view through PlacementView.

// The finished building waiting to be placed is PendingPlacement (objects/game_object.h); its type and
// the house placing it are kept beside it, in the sides' plans (PendingPlacementType and
// PendingPlacementHouse, world/plans_state.h). The placement code and the PLACE event share the three.

// What the cursor needs of the tactical view that holds it.
class PlacementView {
  public:
    virtual ~PlacementView() = default;
    // The view in whole cells: its left column, top row, width ((width + 128) >> 8 of the width in
    // 1/256 cell) and height.
    virtual void ViewCells(int32_t& column, int32_t& row, int32_t& width, int32_t& height) const = 0;
    // The cell under the mouse, -1 when there is none.
    virtual CellNumber CellUnderMouse() const = 0;
    // The tactical map's sell and repair modes: 1 on, 0 off, -1 toggle.
    virtual void SetSellMode(int32_t mode) = 0;
    virtual void SetRepairMode(int32_t mode) = 0;
};

// The columns and rows a cell-offset list spans (column = offset % 64, row = offset / 64, both
// truncating); at least 1 × 1, also for an empty or null list.
void FootprintExtent(const int16_t* list, int32_t& width, int32_t& height);

class PlacementCursor {
  public:
    // The footprint buffer: at most 49 offsets and the end marker.
    static constexpr int32_t kFootprintCapacity = 50;

    explicit PlacementCursor(PlacementView& view) : view_(view) {}
    // A cursor that goes is no longer the one the sides end placements of.
    ~PlacementCursor();
    PlacementCursor(const PlacementCursor&) = delete;
    PlacementCursor& operator=(const PlacementCursor&) = delete;

    PlacementView& View() const { return view_; }

    // Starts, changes or (null) ends the cursor: the old footprint's marks are cleared, the list is
    // copied into the footprint buffer (cut to its capacity), the offset centres it on the placement
    // cell, its marks are set and the territory test is made again for the pending type.
    void SetPlacementShape(const int16_t* list);
    // Moves the cursor to the cell (-1: the cell under the mouse), keeping the footprint inside the
    // view; recomputes whether it touches the player's area. Returns the previous placement cell.
    CellNumber SetPlacementCell(CellNumber cell);
    // True when the footprint, at the placement cell, has a neighbour owned by the pending house or
    // holding one of its buildings (the builds before 1.19 need no such neighbour); false as soon as
    // a footprint cell lies outside the playable area. Always true without a footprint or for a type
    // that is not a building type.
    bool PlacementTouchesOwnArea(const ObjectType* type) const;
    // Sets or clears the placement mark of the footprint cells from the cell (redrawing them, and the
    // cells the pending object's picture reaches into); nothing for cell -1.
    void MarkFootprint(bool on, CellNumber cell);

    // Ends a pending placement: object, type and house cleared, the cursor removed.
    void ClearPendingPlacement();
    // After a saved game is loaded: a pending object takes up its type and its footprint again.
    void ResumePendingPlacement();

    // The footprint (null none), the cell under the cursor (-1 none), the offset from it to the
    // footprint's top-left cell, and the result of the last territory test.
    const int16_t* Footprint() const { return footprint_; }
    CellNumber PlacementCell() const { return cell_; }
    int16_t PlacementOffset() const { return offset_; }
    bool PlacementAllowed() const { return allowed_; }
    // The saved game of the map restores these three.
    void RestoreState(CellNumber cell, int16_t offset, bool allowed);

  private:
    // The marks of the footprint at the placement cell, when there is one.
    void MarkAtCursor(bool on);

    PlacementView& view_;
    std::array<int16_t, kFootprintCapacity> buffer_ = {};
    const int16_t* footprint_ = nullptr;
    CellNumber cell_ = -1;
    int16_t offset_ = 0;
    bool allowed_ = false;
};

// Puts the player's finished building into placement: only for the player's house, when nothing is
// pending and both objects are given. Unselects everything, switches the sell and repair modes off,
// records the building, its type and the house as pending, gives the cursor the building's footprint
// at the factory building's cell, and has the factory building redraw. True when started.
bool BeginPlacementCursor(PlacementCursor& cursor, House* house, GameObject* product, GameObject* factory);

// Makes the cursor the one whose pending placement the sides end (the battle screen's); a destroyed
// cursor stops being it.
void SetActivePlacementCursor(PlacementCursor& cursor);
// Whether the active cursor's footprint may stand where it is (true with no active cursor): a refused
// footprint is drawn in the refused squares throughout.
bool PlacementCursorAllows();
// Ends the pending placement of the active cursor (cancelled production, a placed building);
// nothing when no cursor is active.
void EndPendingPlacement();
