#pragma once

#include <cstdint>

#include "objects/coordinate.h"

class GameObject;

// Path finding for everything that drives or walks. It is not a graph search: it walks the straight
// line toward the destination and, where the line is blocked, follows the obstacle's edge both ways
// round, keeps the shorter detour and goes on from the far side. The result is a list of eight-way
// facings (0 north, clockwise to 7 north-west) over the 64 by 64 cell map, ended by kPathEnd.

constexpr uint8_t kPathEnd = 255;
// A step removed by the smoothing pass before it compacts the list.
constexpr uint8_t kPathRemoved = 254;
// The facings an edge trial may hold; its buffer has one more byte for the end mark.
constexpr int32_t kTrialPathLimit = 302;
// The edge follower gives up after this many registered steps.
constexpr int32_t kEdgeStepLimit = 100;

// The working record of one search.
struct PathRecord {
    CellNumber start = 0;
    int32_t cost = 0;
    int32_t length = 0;  // facings stored, counting the end mark once it is written
    uint8_t* facings = nullptr;
    uint8_t* bitmap = nullptr;  // 4096 bits, one per cell: set while the cell is on the path
    CellNumber last_cut = -1;
    CellNumber last_backup = -1;
};

// The cell one step from `cell` in the eight-way facing, -1 when the step leaves the map (past the
// top or bottom row, or across the left or right edge).
int32_t PathStepCell(int32_t cell, int32_t facing);

// (x - bx) * (ay - by) - (y - by) * (ax - bx): 0 on the line through a and b, its sign the side.
int32_t SideOfLine(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by);

// The larger column or row difference plus half the smaller. Hands back the row difference and the
// signed column difference (b minus a) where asked.
int32_t CellDistanceAndDelta(CellNumber a, CellNumber b, int32_t* row_delta = nullptr,
                             int32_t* column_delta = nullptr);

// While one lives, the searches for `object` ask it once per cell whether it may enter and keep the
// answer: for a planner that holds the map still (the mover lifted, nothing else run) from the first
// search to the last, and for a mover whose answer depends on the cell alone, not on the facing. One
// lives at a time; a search for any other object asks as usual.
class PassMemo {
  public:
    explicit PassMemo(const GameObject& object);
    ~PassMemo();
    PassMemo(const PassMemo&) = delete;
    PassMemo& operator=(const PassMemo&) = delete;
};

// The cost of entering the cell in the facing (-1 none), 0 when impassable for this search.
int32_t PassageCost(const GameObject& object, int32_t cell, int32_t facing, int32_t threat_limit,
                    int32_t max_result);

// A path from the object's cell to the destination in `buffer` (of `length` bytes), ended by kPathEnd.
// Returns the search's record (a cost of 0: nothing found), null when no buffer is given.
PathRecord* FindPath(const GameObject& object, CellNumber destination, uint8_t* buffer, int32_t length,
                     int32_t max_result);

// Follows the obstacle's edge from `from` to `to` turning by `sweep` (+1 right, -1 left).
bool FollowEdge(const GameObject& object, CellNumber from, CellNumber to, PathRecord& record, int32_t sweep,
                int32_t start_facing, int32_t threat_limit, int32_t attempt, int32_t length_limit,
                int32_t max_result);

// Registers a step into `cell`; a step back drops the last facing, a revisit cuts the loop off.
bool AddPathStep(const GameObject& object, PathRecord& record, CellNumber cell, int32_t facing, int32_t cost,
                 int32_t max_result);

// Walks the stored path back to a diagonal arrival on the line `a`-`b` and resumes there.
bool BackUpPath(const GameObject& object, PathRecord& record, CellNumber& cell, int32_t& facing, CellNumber a,
                CellNumber b, int32_t max_result);

// Merges pairs of moves and drops moves that cancel. Returns the new length (facings plus the end).
int32_t OptimizePath(const GameObject& object, PathRecord& record, int32_t max_result);

// The first cell on the rings `first_ring` .. `last_ring` - 1 round `around` that the object may enter
// freely, starting on the side turned from `from`; -1 when none.
int32_t FindEnterableCellNear(const GameObject& object, CellNumber from, CellNumber around,
                              int32_t first_ring, int32_t last_ring);
