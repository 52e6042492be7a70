#pragma once

// The cell work of the footprint walks, which lift an object from the cells it occupies and overlaps
// and put it there again: the general walks (CellMap::PutFootprint and the rest) and the kept step
// (world/footprint_keep.h) are made of these pieces.
#include <cstdint>

#include "objects/game_object.h"
#include "world/cell.h"
#include "world/cell_map.h"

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

// CellRemoveOverlapper's work: frees the cell's slot that names the object, if one does, and takes the
// cell out of the object's record.
void RemoveOverlapMark(Cell& cell, CellNumber number, GameObject* object);

// The put's part in the cells of the object's overlap list `list` at `cell`. A cell that holds the
// object's mark still keeps it as it is.
void PutOverlapCells(CellMap& map, GameObject* object, CellNumber cell, const int16_t* list);

// The whole lift of an object at `cell` that occupies the offsets `occupied` from it (ended by
// kCellListEnd): out of those cells' lists, then its overlap marks, wherever they are now.
void LiftFootprintNow(CellMap& map, GameObject* object, CellNumber cell, const int16_t* occupied);
