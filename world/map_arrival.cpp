/*
 * Picks the cell where an arrival enters the map, and shifts cells about within the map's bounds.
 * FindEdgeCell builds a short-lived ArrivalSearch over the given map and view and asks it for a
 * cell by source; some answers are returned as they are, others must pass a last occupancy test
 * and may be drawn again. Cells are numbered row * 64 + column, so adding 64 goes one row down,
 * and 0 stands for no cell. JitterCell and CellInDirection read the global GameMap instead of a
 * map passed in, so it must be set before they are called.
 */
#include "world/map_arrival.h"

#include <strings.h>

#include "core/random.h"
#include "objects/coordinate_math.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/theater.h"

namespace {

// Indexed by EdgeSource value, so the order must follow the enum.
constexpr const char* kEdgeSourceNames[kEdgeSourceCount] = {
    "North", "East", "South", "West", "Shipping", "Beach", "Air", "Visible", "EnemyBase", "HomeBase", "Ocean",
};

// One candidate per column is the most Beach can store, and a map row has 64 columns.
constexpr int32_t kBeachCandidates = 64;

class ArrivalSearch {
  public:
    // The area's bounds are copied, but the map and the view are held by reference and must
    // outlive the search.
    ArrivalSearch(const CellMap& map, const ArrivalView& view)
        : x_(map.MapX()), y_(map.MapY()), w_(map.MapWidth()), h_(map.MapHeight()), map_(map), view_(view) {}

    bool Clear(int32_t cell) const { return CellOnMap(cell) && IsCellClear(Place(cell)); }
    // True when an object stands in the cell (the occupier found near its top-left corner).
    bool Occupied(int32_t cell) const {
        return CellOnMap(cell) && CellObjectNearPoint(Place(cell), 0, 0) != nullptr;
    }
    bool Water(int32_t cell) const { return CellOnMap(cell) && CellLandType(Place(cell)) == LandType::Water; }
    // Neither an object nor a terrain object in the cell.
    bool Empty(int32_t cell) const {
        return CellOnMap(cell) && !Occupied(cell) && CellTerrainOccupier(Place(cell)) == nullptr;
    }

    // A cell of an edge line: `count` positions from a random start, each with its inner neighbour. The
    // line lies just outside the playable area, or on the map's own edge where the area reaches it.
    int32_t EdgeLine(int32_t count, int32_t (*cell_at)(const ArrivalSearch&, int32_t), int32_t inward) const {
        // An empty edge has no position to draw, and the modulo below would divide by zero.
        if (count <= 0) return 0;
        // The start runs from 1 to count and the modulo wraps it, so each position is tried once:
        // with count 4 and start 3 the order is 3, 0, 1, 2.
        const int32_t start = RandomBetween(1, count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t cell = cell_at(*this, (start + i) % count);
            if (Clear(cell) && Clear(cell + inward)) return cell;
        }
        return 0;
    }

    // Takes the topmost row of the area that is water across its full width; a single land cell
    // rules a row out.
    int32_t Shipping() const {
        for (int32_t row = y_; row < y_ + h_; ++row) {
            // Without this test an area of no width would count as all water.
            bool all_water = w_ > 0;
            for (int32_t column = x_; column < x_ + w_ && all_water; ++column)
                all_water = Water(row * 64 + column);
            if (all_water) return CellXYOnMap(x_ + w_, row);  // just right of the area, on the map
        }
        return 0;
    }

    // Climbs each column from the south edge to the first shore cell, then picks one of the
    // landing places found.
    int32_t Beach() const {
        int32_t candidates[kBeachCandidates];
        int32_t count = 0;
        for (int32_t column = x_; column < x_ + w_ && count < kBeachCandidates; ++column) {
            // A column counts only if both the area's bottom row and the row below it are water,
            // so the climb starts on open water.
            if (!Water((y_ + h_) * 64 + column) || !Water((y_ + h_ - 1) * 64 + column)) continue;
            int32_t row = y_ + h_;
            while (row > y_ && Water(row * 64 + column) && !Occupied(row * 64 + column)) --row;
            const int32_t cell = row * 64 + column;
            if (!CellOnMap(cell)) continue;
            // The climb also stops at an occupied water cell or at the top row; water is not among
            // these land types, so such columns drop out here.
            const LandType land = CellLandType(Place(cell));
            if (land != LandType::Beach && land != LandType::Clear && land != LandType::Road) continue;
            // The landing cell and the two cells north of it must be empty.
            if (!Empty(cell) || !Empty(cell - 64) || !Empty(cell - 128)) continue;
            candidates[count++] = cell;
        }
        int32_t middles[kBeachCandidates];
        int32_t middle_count = 0;
        // Candidates are in rising column order, so comparing list neighbours is enough to find
        // those with a landing place on both sides: of columns 5, 6, 7 and 9 only 6 qualifies.
        for (int32_t i = 1; i + 1 < count; ++i) {
            const int32_t column = candidates[i] & 63;
            if ((candidates[i - 1] & 63) == column - 1 && (candidates[i + 1] & 63) == column + 1) {
                middles[middle_count++] = candidates[i];
            }
        }
        // Needs n of at least 1. Short lists give their last entry, longer ones the entry a
        // quarter from the end: n = 8 gives index 6.
        const auto choose = [](const int32_t* list, int32_t n) {
            return n < 4 ? list[n - 1] : list[n - n / 4];
        };
        int32_t cell = 0;
        if (middle_count > 0) {
            cell = choose(middles, middle_count);
        } else if (count > 0) {
            cell = choose(candidates, count);
        } else {
            return 0;
        }
        // One row down is the water cell the climb passed just before it reached the shore.
        if (view_.theater == static_cast<int32_t>(Theater::Desert)) cell += 64;
        return cell;
    }

    int32_t Air() const {
        int32_t cell = view_.air_waypoint;
        if (cell < 1) return view_.view_cell;
        if (!Occupied(cell)) return cell;
        // The scatter distance grows from 256 to 1536, so places near the waypoint are tried
        // first.
        for (int32_t j = 1; j <= 6; ++j) {
            const Coordinate coord = ScatterCoord(false, j * 256, CellToCoord(static_cast<CellNumber>(cell)));
            const int32_t near = CoordToCell(coord);
            if (map_.InMapBounds(near) && !Occupied(near)) return near;
        }
        // With nothing free the occupied waypoint is returned; FindEdgeCell rejects it and tries
        // again.
        return cell;
    }

    int32_t Visible(HouseId house) const {
        // Adding 128 rounds to the nearest whole cell: a height of 895 gives 3 rows, 900 gives 4.
        const int32_t rows = (view_.view_height + 128) >> 8;
        const int32_t columns = (view_.view_width + 128) >> 8;
        const int32_t row = (view_.view_cell >> 6) + RandomBetween(0, rows - 1);
        const int32_t column = (view_.view_cell & 63) + RandomBetween(0, columns - 1);
        const int32_t cell = row * 64 + column;
        // Only the player's own house is held to the map bounds; the 0 makes FindEdgeCell draw
        // another cell.
        if (house == view_.player_house && !map_.InMapBounds(cell)) return 0;
        return cell;
    }

    // The row just below the area; the area's last column is never drawn.
    int32_t Ocean() const { return (y_ + h_) * 64 + x_ + RandomBetween(0, w_ - 2); }

    // Public because the edge lambdas in FindEdgeCell capture nothing and read the bounds through
    // the search they are given.
    int32_t x_;
    int32_t y_;
    int32_t w_;
    int32_t h_;

  private:
    const Cell& Place(int32_t cell) const { return map_.CellAt(static_cast<CellNumber>(cell)); }

    const CellMap& map_;
    const ArrivalView& view_;
};

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

}  // namespace

const char* EdgeSourceName(int32_t source) {
    return source >= 0 && source < kEdgeSourceCount ? kEdgeSourceNames[source] : nullptr;
}

int32_t SourceFromName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t source = 0; source < kEdgeSourceCount; ++source)
        if (strcasecmp(kEdgeSourceNames[source], name) == 0) return source;
    return -1;
}

CellNumber FindEdgeCell(const CellMap& map, const ArrivalView& view, HouseId house, int32_t source) {
    const ArrivalSearch search(map, view);
    for (int32_t attempt = 0; attempt < kArrivalSearchTries; ++attempt) {
        int32_t cell = 0;
        switch (static_cast<EdgeSource>(source)) {
            case EdgeSource::North:
                cell = search.EdgeLine(
                    search.w_,
                    [](const ArrivalSearch& s, int32_t i) {
                        return int32_t{CellXYOnMap(s.x_ + i, s.y_ - 1)};
                    },
                    64);
                // EdgeLine has already tried the whole edge, so another attempt would find nothing
                // new.
                if (cell == 0) return 0;
                break;
            case EdgeSource::East:
                cell = search.EdgeLine(
                    search.h_,
                    [](const ArrivalSearch& s, int32_t i) {
                        return int32_t{CellXYOnMap(s.x_ + s.w_, s.y_ + i)};
                    },
                    -1);
                if (cell == 0) return 0;
                break;
            case EdgeSource::South:
                cell = search.EdgeLine(
                    search.w_,
                    [](const ArrivalSearch& s, int32_t i) {
                        return int32_t{CellXYOnMap(s.x_ + i, s.y_ + s.h_)};
                    },
                    -64);
                if (cell == 0) return 0;
                break;
            case EdgeSource::West:
                cell = search.EdgeLine(
                    search.h_,
                    [](const ArrivalSearch& s, int32_t i) {
                        return int32_t{CellXYOnMap(s.x_ - 1, s.y_ + i)};
                    },
                    1);
                if (cell == 0) return 0;
                break;
            case EdgeSource::Shipping: return static_cast<CellNumber>(search.Shipping());
            case EdgeSource::Beach: return static_cast<CellNumber>(search.Beach());
            case EdgeSource::Air:
                if (view.air_waypoint < 1) return view.view_cell;
                cell = search.Air();
                break;
            case EdgeSource::Visible: cell = search.Visible(house); break;
            case EdgeSource::Ocean: cell = search.Ocean(); break;
            // EnemyBase and HomeBase end here, as does the -1 of SourceFromName, which becomes 255
            // in the one-byte enum.
            default: return 0;
        }
        // Keeps the number within 64 rows of 64 cells; a row of 64 wraps to row 0, so 4101 becomes
        // 5.
        cell &= 0xFFF;
        if (cell != 0 && !search.Occupied(cell)) return static_cast<CellNumber>(cell);
    }
    return 0;
}

// Columns and rows are moved separately, each by a random amount and then a random side, so four
// numbers are drawn whatever the outcome.
int32_t JitterCell(int32_t cell, int32_t distance) {
    int32_t column = cell % 64;
    int32_t row = cell / 64;
    const int32_t left = GameMap->MapX();
    // The right and bottom limits are inclusive: MapX 10 with a width of 20 gives 29.
    const int32_t right = GameMap->MapX() + GameMap->MapWidth() - 1;
    const int32_t top = GameMap->MapY();
    const int32_t bottom = GameMap->MapY() + GameMap->MapHeight() - 1;
    int32_t offset = RandomBetween(0, distance);
    if (RandomBetween(0, 1) == 0) {
        column += offset;
        if (column > right) column = right;
    } else {
        column -= offset;
        if (column < left) column = left;
    }
    offset = RandomBetween(0, distance);
    if (RandomBetween(0, 1) == 0) {
        row += offset;
        if (row > bottom) row = bottom;
    } else {
        row -= offset;
        if (row < top) row = top;
    }
    return row * 64 + column;
}

int32_t CellInDirection(int32_t cell, int32_t direction, int32_t distance) {
    // Both tables share the direction as index: from cell 650 (row 10, column 10), direction 3 and
    // distance 2 lead to row 12, column 12, cell 780.
    static constexpr int8_t kColumnStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    int32_t column = cell % 64;
    int32_t row = cell / 64;
    if (direction >= 0 && direction < 8) {
        column += kColumnStep[direction] * distance;
        row += kRowStep[direction] * distance;
    }
    // Clamping also applies when the direction is out of range, so a cell outside the area is
    // still pulled to its border.
    column = Clamp(column, GameMap->MapX(), GameMap->MapX() + GameMap->MapWidth() - 1);
    row = Clamp(row, GameMap->MapY(), GameMap->MapY() + GameMap->MapHeight() - 1);
    return row * 64 + column;
}
