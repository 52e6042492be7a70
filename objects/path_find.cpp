/*
 * Plans a path as a row of eight-way facings over a map 64 columns wide. FindPath steps straight
 * toward the destination; where a step is refused it follows the line through the obstacle to a
 * far side, lets FollowEdge trace round it both ways, and keeps the shorter trace. OptimizePath
 * then smooths the whole. The search judges cells through PassageCost, which reads the destination
 * that FindPath stored. All search state is file-level storage, so a second FindPath overwrites
 * the record the first one returned.
 */
#include "objects/path_find.h"

#include <cstdlib>
#include <cstring>

#include "core/debug_check.h"
#include "objects/game_object.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/team.h"

namespace {

// Cost of entering a cell by PassResult; 0 is impassable.
constexpr int32_t kPassageCost[6] = {1, 1, 3, 8, 10, 0};
// How a pair of moves turns, by (next - previous) & 7: 0 keep, +-1, +-2, 3 reversal.
constexpr int32_t kTurn[8] = {0, 0, 1, 2, 3, -2, -1, 0};

// One search runs at a time; nothing here is allocated.
PathRecord Search;
// One bit per cell: 512 bytes cover cells 0 to 4095.
uint8_t SearchBitmap[512];
uint8_t TrialBitmap[2][512];
// One byte above the limit, because FollowEdge can fill a trace up to the limit and still writes
// kPathEnd behind it.
uint8_t TrialFacings[2][kTrialPathLimit + 1];
CellNumber SearchDestination = -1;
CellNumber SearchStart = -1;

// The pass memo's object (null while none lives), the cells it has answered for and its answers.
const GameObject* MemoObject = nullptr;
// An entry of MemoAnswers counts only while its bit is set here, so clearing these bits empties
// the memo.
uint8_t MemoKnown[512];
PassResult MemoAnswers[kMapCellCount];

bool BitSet(const uint8_t* bitmap, int32_t cell) { return (bitmap[cell >> 3] >> (cell & 7)) & 1; }
void SetBit(uint8_t* bitmap, int32_t cell) {
    bitmap[cell >> 3] = static_cast<uint8_t>(bitmap[cell >> 3] | 1 << (cell & 7));
}
void ClearBit(uint8_t* bitmap, int32_t cell) {
    bitmap[cell >> 3] = static_cast<uint8_t>(bitmap[cell >> 3] & ~(1 << (cell & 7)));
}

bool IsDiagonal(int32_t facing) { return (facing & 1) != 0; }

CellNumber ObjectCell(const GameObject& object) { return CoordToCell(object.coord); }

// The eight-way facing from one cell toward another: the 256-step direction rounded to an eighth.
int32_t FacingToward(int32_t from, int32_t to) {
    const int32_t direction = Facing256From(from & 63, from >> 6, to & 63, to >> 6);
    // Adding 16 rounds to the nearest eighth and the mask wraps the top: direction 250 gives 266 /
    // 32 = 8, which becomes facing 0.
    return ((direction + 16) / 32) & 7;
}

int32_t CellSide(int32_t cell, int32_t a, int32_t b) {
    return SideOfLine(cell & 63, cell >> 6, a & 63, a >> 6, b & 63, b >> 6);
}

int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

// Only the object of the living PassMemo is served from the memo. The first answer for a cell is
// reused for later facings, so nothing that sways the object's CanEnterCell may change while the
// memo lives.
PassResult EnterResult(const GameObject& object, CellNumber cell, int32_t facing) {
    if (&object != MemoObject) return object.CanEnterCell(cell, facing);
    if (!BitSet(MemoKnown, cell)) {
        MemoAnswers[cell] = object.CanEnterCell(cell, facing);
        SetBit(MemoKnown, cell);
    }
    // The answer kept is the one the object gives now, whatever the facing.
    DebugCheck("the planner's memo kept an answer the mover no longer gives",
               [&] { return object.CanEnterCell(cell, facing) == MemoAnswers[cell]; });
    return MemoAnswers[cell];
}

// The facings stored in a record, not counting an end mark.
int32_t StoredFacings(const PathRecord& record) {
    int32_t count = record.length;
    if (count > 0 && record.facings[count - 1] == kPathEnd) --count;
    return count;
}

}  // namespace

int32_t PathStepCell(int32_t cell, int32_t facing) {
    if (!CellOnMap(cell)) return -1;
    static constexpr int8_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // The column is checked by itself because cell numbers run on from row to row: one step right
    // of cell 63 is cell 64, a valid number but column 0 of the next row.
    const int32_t x = (cell & 63) + kDx[facing & 7];
    if (x < 0 || x > 63) return -1;
    const int32_t next = cell + AdjacentCellOffset[facing & 7];
    return CellOnMap(next) ? next : -1;
}

// A cross product: zero on the line through a and b, otherwise its sign tells the side. With a =
// (0,0) and b = (4,0), the point (2,1) gives 4 and (2,-1) gives -4.
int32_t SideOfLine(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return (x - bx) * (ay - by) - (y - by) * (ax - bx);
}

// The longer delta plus half the shorter, without a square root: deltas 4 and 3 give 4 + 1 = 5.
// row_delta receives an absolute value, column_delta keeps its sign.
int32_t CellDistanceAndDelta(CellNumber a, CellNumber b, int32_t* row_delta, int32_t* column_delta) {
    const int32_t dx_signed = (b & 63) - (a & 63);
    const int32_t dy_signed = (b >> 6) - (a >> 6);
    const int32_t dx = dx_signed < 0 ? -dx_signed : dx_signed;
    const int32_t dy = dy_signed < 0 ? -dy_signed : dy_signed;
    if (row_delta != nullptr) *row_delta = dy;
    if (column_delta != nullptr) *column_delta = dx_signed;
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

// Zero means the cell may not be entered, so callers use the result both as a test and as a cost.
int32_t PassageCost(const GameObject& object, int32_t cell, int32_t facing, int32_t threat_limit,
                    int32_t max_result) {
    if (!CellOnMap(cell)) return 0;
    const CellNumber here = static_cast<CellNumber>(cell);
    const int32_t result = static_cast<int32_t>(EnterResult(object, here, facing));
    // A strict max_result binds only next to the object. With max_result 0, a cell answering 1 is
    // refused at distance 1 but costs 1 from distance 2 on.
    if (result < 2 && CellDistanceAndDelta(here, ObjectCell(object)) > 1 && max_result < 2) max_result = 2;
    if (result > max_result || result > 5) return 0;
    // Threat is weighed only in a single-player game and only beyond distance 5 from the
    // destination, so a threatened region around the destination does not by itself close the last
    // cells.
    if (GameType == GameMode::Single && threat_limit != -1 && CellOnMap(SearchDestination) &&
        CellDistanceAndDelta(here, SearchDestination) > 5 &&
        RegionThreat(object.Owner(), here) > threat_limit) {
        return 0;
    }
    return kPassageCost[result];
}

// There is one memo for all objects: a second PassMemo takes it over, and the end of either one
// switches it off.
PassMemo::PassMemo(const GameObject& object) {
    std::memset(MemoKnown, 0, sizeof MemoKnown);
    MemoObject = &object;
}

PassMemo::~PassMemo() { MemoObject = nullptr; }

// Appends a step to a new cell, undoes the last step when the new one reverses it, or cuts a loop
// when the path meets itself. On true the path ends at `cell`, though it may have become shorter;
// on false the caller has to back up.
bool AddPathStep(const GameObject& object, PathRecord& record, CellNumber cell, int32_t facing, int32_t cost,
                 int32_t max_result) {
    if (!CellOnMap(cell)) return false;
    if (!BitSet(record.bitmap, cell)) {
        record.facings[record.length++] = static_cast<uint8_t>(facing);
        record.cost += cost;
        SetBit(record.bitmap, cell);
        return true;
    }
    // Flipping bit 2 gives the opposite facing: 2 becomes 6, and 1 becomes 5.
    if (record.length > 0 && facing == (record.facings[record.length - 1] ^ 4)) {
        // A step straight back: the cell the last facing led to leaves the path.
        const int32_t left = PathStepCell(cell, record.facings[record.length - 1]);
        if (CellOnMap(left)) ClearBit(record.bitmap, left);
        --record.length;
        return true;
    }
    // A second cut at the same cell, with no cut elsewhere in between, would repeat the same loop,
    // so it is refused.
    if (cell == record.last_cut) return false;
    record.last_cut = cell;
    // The path comes back to a cell it holds: cut the loop off after the first arrival.
    int32_t at = record.start;
    // `keep` is the number of facings up to the first arrival. If the path runs through A, B, C, D
    // and the new step enters B, keep is 2, C and D are dropped and the new step itself is not
    // stored.
    int32_t keep = 0;
    if (at != cell) {
        keep = -1;
        for (int32_t i = 0; i < record.length; ++i) {
            at = PathStepCell(at, record.facings[i]);
            if (at == cell) {
                keep = i + 1;
                break;
            }
        }
        if (keep < 0) return false;
    }
    for (int32_t i = keep; i < record.length; ++i) {
        at = PathStepCell(at, record.facings[i]);
        if (!CellOnMap(at)) break;
        // The limit of -1 leaves threat out, so the cost that was added for the cell is taken off
        // again rather than a 0.
        record.cost -= PassageCost(object, at, record.facings[i], -1, max_result);
        ClearBit(record.bitmap, at);
    }
    record.length = keep;
    return true;
}

// Retreats from the end of the path to a cell that was entered diagonally, and returns that cell
// with the facing that entered it. On false the bits and cost have been taken back but the length
// has not, so the record is fit only to be discarded, as FindPath does.
bool BackUpPath(const GameObject& object, PathRecord& record, CellNumber& cell, int32_t& facing, CellNumber a,
                CellNumber b, int32_t max_result) {
    // Start at the path's present end: the cell before the refused one.
    int32_t position = record.start;
    for (int32_t i = 0; i < record.length; ++i) position = PathStepCell(position, record.facings[i]);
    bool passed_over = false;
    for (int32_t i = record.length - 1; i >= 0 && CellOnMap(position); --i) {
        const bool on_line = CellSide(position, a, b) == 0;
        // A cell qualifies on the line from a to b, or after an on-line cell has been passed over;
        // the next on-line cell passed over ends that stretch.
        if (on_line || passed_over) {
            // Comparing with last_backup keeps two retreats in a row from resuming at the same
            // cell.
            if (IsDiagonal(record.facings[i]) && position != record.last_backup) {
                cell = static_cast<CellNumber>(position);
                facing = record.facings[i];
                record.length = i + 1;
                record.last_backup = static_cast<CellNumber>(position);
                return true;
            }
            if (on_line) passed_over = !passed_over;
        }
        record.cost -= PassageCost(object, position, record.facings[i], -1, max_result);
        ClearBit(record.bitmap, position);
        position = PathStepCell(position, record.facings[i] ^ 4);
    }
    return false;
}

// Traces the obstacle's edge from `from` to `to`, trying facings in the order given by `sweep` (+1
// or -1). On true kPathEnd stands behind the last facing but is not counted in the length, and the
// trace may stop beside `to` when that cell cannot be entered.
bool FollowEdge(const GameObject& object, CellNumber from, CellNumber to, PathRecord& record, int32_t sweep,
                int32_t start_facing, int32_t threat_limit, int32_t /*attempt*/, int32_t length_limit,
                int32_t max_result) {
    record.last_cut = -1;
    record.last_backup = -1;
    CellNumber position = from;
    bool on_line = true;
    int32_t last_side = 0;
    int32_t steps = 0;
    int32_t first_cell = -1;
    int32_t first_facing = -1;
    int32_t start = start_facing & 7;
    while (record.length < length_limit) {
        int32_t g = start;
        int32_t next = -1;
        int32_t cost = 0;
        for (;;) {
            g = (g + sweep) & 7;
            bool crossing = false;
            if (IsDiagonal(g)) {
                // Before trying a diagonal, look at the next straight facing: if it leads into
                // `to`, the trace takes it directly.
                const int32_t beyond = (g + sweep) & 7;
                const int32_t corner = PathStepCell(position, beyond);
                if (corner == to) {
                    cost = PassageCost(object, corner, beyond, threat_limit, max_result);
                    if (cost != 0) {
                        g = beyond;
                        next = corner;
                        break;
                    }
                }
                const int32_t probe = PathStepCell(position, g);
                if (CellOnMap(probe)) {
                    const int32_t side = CellSide(probe, from, to);
                    const bool reverse = record.length > 0 && g == (record.facings[record.length - 1] ^ 4);
                    // A diagonal can hop over the from-to line without standing on it. Such a step
                    // is skipped unless it merely retraces the last move.
                    crossing = side != 0 && !on_line && Sign(side) != Sign(last_side) && !reverse;
                }
            }
            // The sweep has come full circle with no way out. The facing in `start` is the one
            // left untried.
            if (g == start) return false;
            const int32_t candidate = PathStepCell(position, g);
            if (!CellOnMap(candidate)) continue;
            if (candidate == to) {
                // The far side is reached; the step into it is kept when it can be entered.
                cost = PassageCost(object, candidate, g, threat_limit, max_result);
                if (cost != 0 && record.length < length_limit) {
                    AddPathStep(object, record, static_cast<CellNumber>(candidate), g, cost, max_result);
                }
                record.facings[record.length] = kPathEnd;
                return true;
            }
            if (crossing) continue;
            cost = PassageCost(object, candidate, g, threat_limit, max_result);
            if (cost != 0) {
                next = candidate;
                break;
            }
        }
        CellNumber x = static_cast<CellNumber>(next);
        if (!AddPathStep(object, record, x, g, cost, max_result)) {
            int32_t resumed = g;
            if (!BackUpPath(object, record, x, resumed, from, to, max_result)) return false;
            // With the update at the end of the loop, the next sweep begins with the resumed
            // facing itself, two places later than after a normal step. For sweep 1 and resumed 3,
            // g is 5, start is 2 and 3 is tried first.
            g = (resumed + 2 * sweep) & 7;
        }
        const int32_t side = CellSide(x, from, to);
        if (side != 0) {
            last_side = side;
            on_line = false;
        } else {
            on_line = true;
        }
        // Cuts and step-backs shorten the path, so the length limit alone would not end the trace.
        if (++steps >= kEdgeStepLimit) return false;
        if (x == to) {
            record.facings[record.length] = kPathEnd;
            return true;
        }
        if (first_cell < 0) {
            first_cell = x;
            first_facing = g;
        } else if (x == first_cell && g == first_facing) {
            return false;  // round the obstacle and back
        }
        position = x;
        // The next sweep starts two eighths back toward the obstacle, which keeps the trace close
        // to it. After facing 2 with sweep 1, start is 7 and the order is 0, 1, 2, 3, 4, 5, 6,
        // with the reversal last.
        start = (g - 3 * sweep) & 7;
    }
    return false;
}

// Shortens or straightens neighbouring pairs of moves without changing where the path ends.
// Dropped moves are marked kPathRemoved in place and squeezed out at the end. The buffer needs one
// byte behind the stored facings for the end mark.
int32_t OptimizePath(const GameObject& object, PathRecord& record, int32_t max_result) {
    uint8_t* facings = record.facings;
    const int32_t count = StoredFacings(record);
    facings[count] = kPathEnd;
    auto previous_of = [&](int32_t index) {
        for (int32_t i = index - 1; i >= 0; --i) {
            if (facings[i] != kPathRemoved) return i;
        }
        return -1;
    };
    // The cell from which the move at `index` starts.
    auto start_of = [&](int32_t index) {
        int32_t at = record.start;
        for (int32_t i = 0; i < index && CellOnMap(at); ++i) {
            if (facings[i] != kPathRemoved) at = PathStepCell(at, facings[i]);
        }
        return at;
    };
    int32_t i = 1;
    while (i < count) {
        const int32_t p = previous_of(i);
        if (p < 0 || facings[i] == kPathRemoved) {
            ++i;
            continue;
        }
        const int32_t prev = facings[p];
        // Neighbouring facings count as no turn: 0 then 1 gives 0, 0 then 2 gives 1, 0 then 3
        // gives 2, and 0 then 4 gives the reversal.
        const int32_t turn = kTurn[(facings[i] - prev) & 7];
        if (turn == 0) {
            ++i;
        } else if (turn == 3) {
            facings[p] = kPathRemoved;
            facings[i] = kPathRemoved;
            ++i;
        } else if ((turn == 1 || turn == -1) && IsDiagonal(prev)) {
            // Two diagonals at a right angle become two straight moves: 1 then 3 becomes 2 then 2.
            // The end is the same but the middle cell is new, so it must be enterable.
            const int32_t straight = (prev + turn) & 7;
            const int32_t beside = PathStepCell(start_of(p), straight);
            if (PassageCost(object, beside, straight, -1, max_result) != 0) {
                facings[p] = static_cast<uint8_t>(straight);
                facings[i] = static_cast<uint8_t>(straight);
            }
            ++i;
        } else {
            // One move replaces two: 0 then 2 becomes 1, 0 then 3 becomes 2, and 1 then 4 becomes
            // 2. It ends on the cell the second move already entered, so no passage test is
            // needed.
            const int32_t merged = IsDiagonal(prev) ? (prev + Sign(turn)) & 7 : (prev + turn) & 7;
            facings[i] = static_cast<uint8_t>(merged);
            facings[p] = kPathRemoved;
            // Compared again with its own predecessor on the next pass.
        }
    }
    // `kept` never runs ahead of `k`, so the facings can be compacted within the same buffer. The
    // cost is summed afresh because merged moves have changed the cells entered.
    int32_t kept = 0;
    int32_t at = record.start;
    int32_t cost = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (facings[k] == kPathRemoved) continue;
        facings[kept++] = facings[k];
        at = PathStepCell(at, facings[k]);
        cost += PassageCost(object, at, facings[k], -1, max_result);
    }
    facings[kept] = kPathEnd;
    record.cost = cost;
    // From here on the length includes the end mark; StoredFacings discounts it if the record is
    // optimised again.
    record.length = kept + 1;
    return record.length;
}

// Returns null only for a missing buffer or a length below 1. A start or destination off the map
// gives an empty path, and a path may stop short of the destination, so callers must not take a
// non-null result as arrival. The record refers to the caller's buffer, which must outlive its
// use.
PathRecord* FindPath(const GameObject& object, CellNumber destination, uint8_t* buffer, int32_t length,
                     int32_t max_result) {
    if (buffer == nullptr || length < 1) return nullptr;
    const CellNumber start = ObjectCell(object);
    SearchStart = start;
    SearchDestination = destination;
    Search = PathRecord{};
    Search.start = start;
    Search.facings = buffer;
    Search.bitmap = SearchBitmap;
    buffer[0] = kPathEnd;
    std::memset(SearchBitmap, 0, sizeof SearchBitmap);
    if (!CellOnMap(start) || !CellOnMap(destination)) return &Search;
    SetBit(SearchBitmap, start);
    // The last byte of the buffer is reserved for kPathEnd.
    const int32_t room = length - 1;

    int32_t threat_limit = -1;
    int32_t threat = -1;
    int32_t attempt = 0;
    int32_t team_threat = 0;
    if (TeamAsksForSafeRoutes(object, team_threat)) {
        threat = team_threat;
        // A safe route is first sought with no threat tolerated at all; the limit is relaxed at
        // the foot of the loop.
        threat_limit = 0;
    }

    int32_t current = start;
    // Every round adds steps or passes an obstacle; the bound only guards against a path that cuts
    // its own loops forever.
    for (int32_t round = 0; round < kMapCellCount && Search.length < room && current != destination;
         ++round) {
        const int32_t toward = FacingToward(current, destination);
        int32_t blocked = PathStepCell(current, toward);
        const int32_t cost = PassageCost(object, blocked, toward, threat_limit, max_result);
        if (cost != 0) {
            AddPathStep(object, Search, static_cast<CellNumber>(blocked), toward, cost, max_result);
            current = blocked;
            continue;
        }
        bool passed = false;
        bool give_up = false;
        int32_t rewalks = 0;
        // When the refused cell is the destination itself there is nothing to go round, so this
        // loop is skipped and the path can end beside it.
        while (!passed && !give_up && blocked != destination && CellOnMap(blocked)) {
            // Walk through the obstacle to its far side on the line.
            int32_t far_side = blocked;
            while (far_side != destination) {
                far_side = PathStepCell(far_side, FacingToward(far_side, destination));
                if (!CellOnMap(far_side)) break;
                // The destination counts as the far side even if it cannot be entered, which lets
                // FollowEdge bring the path up beside it.
                if (far_side == destination ||
                    PassageCost(object, far_side, -1, threat_limit, max_result) != 0) {
                    break;
                }
            }
            if (!CellOnMap(far_side)) {
                give_up = true;
                break;
            }
            PathRecord trial[2];
            bool found[2];
            for (int32_t side = 0; side < 2; ++side) {
                // Each side works on its own copy of the path and bitmap, so a failed trace leaves
                // Search untouched.
                trial[side] = Search;
                trial[side].facings = TrialFacings[side];
                trial[side].bitmap = TrialBitmap[side];
                const int32_t copied = Search.length < kTrialPathLimit ? Search.length : kTrialPathLimit;
                std::memcpy(TrialFacings[side], buffer, static_cast<size_t>(copied));
                trial[side].length = copied;
                std::memcpy(TrialBitmap[side], SearchBitmap, sizeof SearchBitmap);
                found[side] = FollowEdge(object, static_cast<CellNumber>(current),
                                         static_cast<CellNumber>(far_side), trial[side], side == 0 ? 1 : -1,
                                         toward, threat_limit, attempt, kTrialPathLimit, max_result);
            }
            if (found[0] || found[1]) {
                // The trace with fewer facings wins, whatever the costs; a tie goes to side 0.
                const int32_t pick = found[1] && (!found[0] || trial[1].length < trial[0].length) ? 1 : 0;
                const int32_t copied = trial[pick].length < room ? trial[pick].length : room;
                std::memcpy(buffer, TrialFacings[pick], static_cast<size_t>(copied));
                std::memcpy(SearchBitmap, TrialBitmap[pick], sizeof SearchBitmap);
                Search.cost = trial[pick].cost;
                Search.length = copied;
                // The cut and back-up marks belong to the finished trace and must not refuse steps
                // of the next one.
                Search.last_cut = -1;
                Search.last_backup = -1;
                // The path ends where the copied facings lead.
                current = start;
                // Recomputed rather than set to far_side, since the trace may stop beside it or be
                // cut to the room in the buffer.
                for (int32_t k = 0; k < copied; ++k) current = PathStepCell(current, buffer[k]);
                passed = true;
                break;
            }
            // Neither edge leads round: try the line further on.
            int32_t next = far_side;
            blocked = -1;
            // Passes over the open cells behind this obstacle to the next refused one, which the
            // outer loop then treats as the obstacle while still starting from `current`.
            while (next != destination) {
                const int32_t facing = FacingToward(next, destination);
                const int32_t ahead = PathStepCell(next, facing);
                if (!CellOnMap(ahead)) break;
                if (PassageCost(object, ahead, facing, threat_limit, max_result) == 0) {
                    blocked = ahead;
                    break;
                }
                next = ahead;
            }
            // No further obstacle lies before the destination, so there is no other far side to
            // try.
            if (blocked < 0 || blocked == destination) break;
            if (++rewalks >= 5) give_up = true;
        }
        if (passed) continue;
        if (give_up || threat_limit == -1) break;
        // A threat-aware search relaxes its limit and tries again.
        ++attempt;
        // For a team threat of 100 the limits run 0, 50, 150 and then -1, which drops the threat
        // test. Steps already found are kept.
        threat_limit = attempt == 1 ? threat / 2 : attempt == 2 ? threat / 2 + threat : -1;
    }
    if (Search.length < length) {
        buffer[Search.length] = kPathEnd;
        ++Search.length;
    }
    OptimizePath(object, Search, max_result);
    return &Search;
}

// Looks for a free cell on rings around `around`, from first_ring up to but not including
// last_ring, and returns -1 when none is found. Only the part of each ring that faces `from` is
// walked, and ring 0 tests nothing.
int32_t FindEnterableCellNear(const GameObject& object, CellNumber from, CellNumber around,
                              int32_t first_ring, int32_t last_ring) {
    // Three eighths on from the direction of approach is where the walk of the near side begins.
    // Approaching with facing 2 gives k = 5, and the walk then runs along facing 0, up the side
    // nearest `from`.
    const int32_t k = (FacingToward(from, around) + 3) & 7;
    for (int32_t ring = first_ring; ring < last_ring; ++ring) {
        int32_t cell = around;
        for (int32_t s = 0; s < ring && CellOnMap(cell); ++s) cell = PathStepCell(cell, k);
        if (!CellOnMap(cell)) continue;
        // `cell` is captured by reference, so a second walk goes on where the first ended, and on
        // success it holds the cell found.
        auto walk = [&](int32_t facing, int32_t count) {
            for (int32_t s = 0; s < count; ++s) {
                cell = PathStepCell(cell, facing);
                if (!CellOnMap(cell)) return false;
                if (object.CanEnterCell(static_cast<CellNumber>(cell), -1) == PassResult::Free) return true;
            }
            return false;
        };
        // A diagonal k starts at a corner, so one full side of 2 * ring steps is walked; a
        // straight k starts mid-side and goes round the near corner in two legs of `ring` steps.
        if (IsDiagonal(k)) {
            if (walk((k + 3) & 7, 2 * ring)) return cell;
        } else {
            if (walk((k + 2) & 7, ring)) return cell;
            // The first leg may have left the map, which makes `cell` -1 and leaves nowhere to
            // start the second.
            if (CellOnMap(cell) && walk((k + 4) & 7, ring)) return cell;
        }
    }
    return -1;
}
