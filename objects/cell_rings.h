#pragma once

#include <cstdint>

#include "objects/coordinate.h"

// Square rings of cells around a centre cell, as the target scan and the search for a clear cell walk
// them. The cell at column offset dx and row offset dy is centre + dx + 64 × dy, so a ring that
// passes the left or right map edge wraps into the row above or below; cells that fall outside the
// 4,096 of the map are skipped.
//
// Order within a ring of radius r: along the top and bottom rows (dx from −r to r, for each dx the top
// row before the bottom row), then along the left and right columns (dy from −r + 1 to r − 1, left
// before right). Radius 0 is the centre alone.

template <typename Visit>
void ForEachRingCell(int32_t centre, int32_t r, Visit&& visit) {
    const auto offer = [&](int32_t dx, int32_t dy) {
        const int32_t cell = centre + dx + 64 * dy;
        if (CellOnMap(cell)) visit(cell);
    };
    if (r == 0) {
        offer(0, 0);
        return;
    }
    for (int32_t dx = -r; dx <= r; ++dx) {
        offer(dx, -r);
        offer(dx, r);
    }
    for (int32_t dy = -r + 1; dy <= r - 1; ++dy) {
        offer(-r, dy);
        offer(r, dy);
    }
}

// The last cell accepted by `is_clear` in the first ring (radius 0 to 31) that holds one; 0 when none.
template <typename IsClear>
int32_t NearestCellWhere(int32_t centre, IsClear&& is_clear) {
    for (int32_t r = 0; r < 32; ++r) {
        int32_t found = -1;
        ForEachRingCell(centre, r, [&](int32_t cell) {
            if (is_clear(cell)) found = cell;
        });
        if (found >= 0) return found;
    }
    return 0;
}

// The ring part of the target scan: rings 1 to rings − 1 around the centre, each cell that `in_bounds`
// accepts offered to `evaluate`; after ring i the scan ends early when `found` says a candidate is
// held and i is rings / 4 or rings / 2.
template <typename InBounds, typename Evaluate, typename Found>
void ScanTargetRings(int32_t centre, int32_t rings, InBounds&& in_bounds, Evaluate&& evaluate,
                     Found&& found) {
    for (int32_t i = 1; i < rings; ++i) {
        ForEachRingCell(centre, i, [&](int32_t cell) {
            if (in_bounds(cell)) evaluate(cell);
        });
        if (found() && (i == rings / 4 || i == rings / 2)) return;
    }
}
