// The sides of a multiplayer game and every side's starting forces.
#include "world/scenario_forces.h"

#include <cstring>

#include "core/random.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/object_kind.h"
#include "objects/unit.h"
#include "world/cell_map.h"
#include "world/house.h"
#include "world/map_arrival.h"
#include "world/plans_state.h"
#include "world/scenario_state.h"
#include "world/tactical_map.h"

namespace {

// The multiplayer house ids are taken to run on without a gap from kMulti1, since MultiHouse and
// the loops below reach the k-th side by adding k to this number.
constexpr int32_t kFirstMultiHouse = IndexOf(HouseId::kMulti1);
// The k-th multiplayer side type.
constexpr HouseId MultiHouse(int32_t k) { return HouseIdOf(kFirstMultiHouse + k); }
// Also the size of the `taken` table in AssignMultiplayerHouses, which is why a larger
// MultiHouseCount is refused there before any side is drawn.
constexpr int32_t kMultiHouseLimit = 6;
constexpr int32_t kColorCount = 6;
constexpr uint8_t kMhqType = 14;
constexpr uint8_t kMcvType = 16;
constexpr int32_t kUnitTypeKind = static_cast<int32_t>(ObjectKind::UnitType);
constexpr int32_t kInfantryTypeKind = static_cast<int32_t>(ObjectKind::InfantryType);
// Start points come from waypoints 0 to 25 only; the point, spread and `taken` arrays all have
// this size.
constexpr int32_t kStartPointWaypoints = 26;
constexpr int32_t kStartCellTries = 201;

bool CaptureTheFlag() { return SpecialOptionOn(kSpecialCaptureTheFlag); }

// An object of the other classes, by the ObjectKind number of its type.
CombatObject* MakeObject(int32_t kind, int32_t type, HouseId house) {
    if (kind == static_cast<int32_t>(ObjectKind::InfantryType)) return CreateInfantry(type, house);
    if (kind == static_cast<int32_t>(ObjectKind::UnitType)) return CreateUnit(type, house);
    if (kind == static_cast<int32_t>(ObjectKind::AircraftType)) return CreateAircraft(type, house);
    return nullptr;
}

// The side's base vehicle: an MHQ under capture the flag, or for a human side with bases an MCV.
void PlaceBaseVehicle(House& house, int32_t start) {
    // Three outcomes: a human side with bases gets an MCV; any other side gets an MHQ under
    // capture the flag, and otherwise nothing at all.
    const bool computer = !house.IsHuman();
    if (!MultiplayerBases || computer) {
        if (!CaptureTheFlag()) return;
        CombatObject* mhq = MakeObject(kUnitTypeKind, kMhqType, house.Id());
        if (mhq != nullptr) {
            // The exact start cell is tried first. The search around it runs only with bases on,
            // so in a game without bases an MHQ whose start cell is refused is given up.
            const bool placed = mhq->PlaceOnMap(CellToCoord(static_cast<CellNumber>(start)), 0) ||
                                (MultiplayerBases && PlaceNearCell(mhq, start));
            if (!placed) delete mhq;
        }
        house.SetFlagLocation(0);
        house.SetFlagHome(0);
        return;
    }
    CombatObject* mcv = MakeObject(kUnitTypeKind, kMcvType, house.Id());
    if (mcv == nullptr) return;
    if (!mcv->PlaceOnMap(CellToCoord(static_cast<CellNumber>(start)), 0) && !PlaceNearCell(mcv, start)) {
        // An object that found no cell is still owned here and has to be deleted, or it would live
        // on without a place on the map.
        delete mcv;
        return;
    }
    // The flag goes to the vehicle after the old flag cells are cleared, so that it stays with it.
    house.SetFlagLocation(0);
    house.SetFlagHome(0);
    if (CaptureTheFlag()) HandFlagToUnit(house, false, mcv);
}

// Tries to place repeats × multiplier × count objects for each row up to and including `last`: 2
// repeats, a multiplier of 3 and a count of 2 make 12. The column follows the side the house acts
// like, and every house that does not act like kGoodGuy uses column 1.
void PlaceRows(House& house, const StartingForceRow* rows, int32_t last, const int32_t* repeats,
               int32_t start, int32_t multiplier, int32_t kind) {
    const int32_t column = house.ActLike() == HouseId::kGoodGuy ? 0 : 1;
    for (int32_t row = 0; row <= last; ++row) {
        // Taken once per row, outside the repeat loops, so that all objects of a row gather around
        // the same cell while different rows can stand apart.
        const int32_t group = JitterCell(start, 4);
        for (int32_t r = 0; r < repeats[row] * multiplier; ++r) {
            for (int32_t n = 0; n < rows[row].count[column]; ++n) {
                CombatObject* object = MakeObject(kind, rows[row].type[column], house.Id());
                if (object == nullptr) continue;
                // A full neighbourhood costs only this object; the loop goes on, so a side may
                // start with fewer objects than its rows call for.
                if (!PlaceNearCell(object, group)) {
                    delete object;
                    continue;
                }
                if (!house.IsHuman()) object->SetMission(Mission::TimedHunt);
            }
        }
    }
}

// The start cell of a side: a free spread start point drawn at random, else any playable cell.
int32_t ChooseStartCell(const int16_t* spread, int32_t count, bool* taken) {
    // The draw runs over the number of sides, not of points. The spread list begins with the
    // points farthest apart, so with 4 sides and 10 points only spread[0] to spread[3] are used.
    // With 4 sides and 2 points, draws of 2 and 3 miss, and once both points are taken the
    // remaining sides use up their tries and fall through.
    for (int32_t i = 0; i < kStartCellTries; ++i) {
        const int32_t r = RandomBetween(0, MultiHouseCount - 1);
        if (r < count && !taken[r]) {
            taken[r] = true;
            return spread[r];
        }
    }
    // This loop has no limit of its own: it ends because CreateStartingForces has already found at
    // least one playable cell among the 4096.
    for (;;) {
        const int32_t cell = RandomBetween(0, 4095);
        if (GameMap->InMapBounds(cell)) return cell;
    }
}

}  // namespace

// Rows must stay in ascending level order, because LastRowForLevel returns a single index and
// every row up to it is used.
const StartingForceRow kStartingUnitRows[8] = {
    {0, {1, 2}, {1, 2}},    // MTNK, LTNK
    {2, {1, 1}, {8, 9}},    // JEEP, BGGY
    {3, {1, 1}, {7, 11}},   // MSAM, ARTY
    {4, {1, 2}, {6, 9}},    // APC, BGGY
    {5, {1, 1}, {8, 17}},   // JEEP, BIKE
    {5, {2, 1}, {8, 4}},    // JEEP, FTNK
    {6, {1, 1}, {12, 12}},  // MLRS, MLRS
    {7, {1, 2}, {0, 3}},    // HTNK, STNK
};

// Sorted by level like the unit rows: build level 4 gives last row 2, so the rows of levels 0, 1
// and 3 are dealt.
const StartingForceRow kStartingInfantryRows[5] = {
    {0, {1, 1}, {0, 0}},  // E1, E1
    {1, {1, 1}, {1, 2}},  // E2, E3
    {3, {1, 1}, {2, 2}},  // E3, E3
    {5, {1, 1}, {2, 3}},  // E3, E4
    {7, {1, 1}, {6, 6}},  // ZAXE, ZAXE
};

bool AssignMultiplayerHouses() {
    // More players than sides, or a colour without a scheme, cannot be set up.
    if (MultiHouseCount < 1 || MultiHouseCount > kMultiHouseLimit || PlayerCount < 1 ||
        PlayerCount > MultiHouseCount) {
        return false;
    }
    for (int32_t i = 0; i < PlayerCount; ++i) {
        // A player id holds the colour in its upper four bits and the side in its lower four: 0x21
        // is colour 2, side 1. The colour indexes color_used below, so 0x60 (colour 6) has to be
        // refused first.
        if ((PlayerIds[i] >> 4) >= kColorCount) return false;
    }
    bool taken[kMultiHouseLimit] = {};
    bool color_used[kColorCount] = {};
    for (int32_t i = 0; i < PlayerCount; ++i) {
        // Redrawing until a free side turns up must end, because there are never more players than
        // sides.
        int32_t k = RandomBetween(0, MultiHouseCount - 1);
        while (taken[k]) k = RandomBetween(0, MultiHouseCount - 1);
        taken[k] = true;
        PlayerHouseIds[i] = MultiHouse(k);
        const int32_t color = PlayerIds[i] >> 4;
        color_used[color] = true;
        House* house = HouseAt(MultiHouse(k));
        if (house == nullptr) return false;
        house->SetName(PlayerNames[i]);
        house->Set(HouseFlag::kHuman, true);
        AssignHouseColors(*house, MultiplayerCredits, PlayerIds[i] & 0x0F, color);
        PlayerHouseOfIndex[i] = static_cast<uint8_t>(SlotNumber(HouseSlotOf(house)));
        if (PlayerIds[i] == PlayerId) SetPlayerHouse(house);
    }
    // The sides no player drew become computer sides. At most six sides exist and each marks at
    // most one colour, so a free one is left for every draw here.
    for (int32_t k = 0; k < MultiHouseCount; ++k) {
        House* house = HouseAt(MultiHouse(k));
        if (taken[k] || house == nullptr) continue;
        const int32_t side = RandomBetween(0, 1);
        int32_t color = RandomBetween(0, kColorCount - 1);
        while (color_used[color]) color = RandomBetween(0, kColorCount - 1);
        color_used[color] = true;
        house->Set(HouseFlag::kHuman, false);
        AssignHouseColors(*house, MultiplayerCredits, side, color);
    }
    // A separate pass, after all human seats are known. Each computer side allies itself with
    // every computer side, so each pair is joined from both ends.
    for (int32_t k = 0; k < MultiHouseCount; ++k) {
        House* house = HouseAt(MultiHouse(k));
        if (taken[k] || house == nullptr) continue;
        for (int32_t j = 0; j < MultiHouseCount; ++j) {
            if (!taken[j] && HouseAt(MultiHouse(j)) != nullptr) FormAlliance(*house, MultiHouse(j));
        }
    }
    return true;
}

void DropUnusedMultiHouses() {
    // Covers all six ids, not just MultiHouseCount, and goes by the human flag. It must therefore
    // run after AssignMultiplayerHouses has set the flags, or the players' own sides would go too.
    for (int32_t id = kFirstMultiHouse; id < kFirstMultiHouse + kMultiHouseLimit; ++id) {
        House* house = HouseAt(HouseIdOf(id));
        if (house != nullptr && !house->IsHuman()) DeleteHouseAndAssets(house);
    }
}

void DrawHuntTimers() {
    // An even draw decides whether there is timed hunting at all; in mode 0 the countdowns are
    // left untouched. With bases the countdown is longer, leaving time to build.
    HuntTimerMode = RandomBetween(0, 1);
    if (HuntTimerMode != 1) return;
    for (int32_t k = 0; k < MultiHouseCount; ++k) {
        House* house = HouseAt(MultiHouse(k));
        if (house == nullptr) continue;
        house->SetHuntCountdown(MultiplayerBases ? RandomBetween(10000, 14000) : RandomBetween(4000, 8000));
    }
}

int32_t LastRowForLevel(const StartingForceRow* rows, int32_t count, int32_t level) {
    int32_t last = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Compared in 64 bits because the row level is unsigned and the build level signed: a
        // level of -1 would otherwise turn into a huge number and match every row. When nothing
        // matches, row 0 is still used.
        if (static_cast<int64_t>(rows[i].level) <= static_cast<int64_t>(level)) last = i;
    }
    return last;
}

// Deals round robin, so the earlier rows get the remainder: a share of 6 over rows 0 to 3 gives 2,
// 2, 1, 1. Entries beyond `last` are not written and must not be read.
void DealStartingShares(int32_t share, int32_t last, int32_t* repeats) {
    for (int32_t i = 0; i <= last; ++i) repeats[i] = 0;
    for (int32_t n = 0; n < share; ++n) ++repeats[n % (last + 1)];
}

int32_t StartingForceMultiplier(bool computer, bool bases, int32_t house_count, int32_t player_count) {
    if (!computer || !bases || house_count <= player_count) return 1;
    // Makes up for few computer sides: one gets 3 times the force, two get 3 / 2 = 1, and from
    // four on the division gives 0, which is raised to 1. The test above keeps the divisor
    // positive.
    const int32_t m = 3 / (house_count - player_count);
    return m < 1 ? 1 : m;
}

bool CreateStartingForces() {
    if (GameMap == nullptr || GameMap->MapWidth() <= 0 || GameMap->MapHeight() <= 0) return false;
    // Bounds read from the file may lie wholly off the grid: no start cell could then be drawn.
    bool any_playable = false;
    for (int32_t cell = 0; cell < 4096 && !any_playable; ++cell) any_playable = GameMap->InMapBounds(cell);
    if (!any_playable) return false;
    const int32_t last_unit = LastRowForLevel(kStartingUnitRows, 8, BuildLevel);
    const int32_t last_infantry = LastRowForLevel(kStartingInfantryRows, 5, BuildLevel);
    // Two thirds go to vehicles, rounded down, and the rest to infantry: a unit count of 10 gives
    // 6 and 4. At build level 4 the 6 are dealt 2, 2, 1, 1, which makes 6 vehicles in column 0 but
    // 9 in column 1, whose counts are 2, 1, 1, 2.
    const int32_t unit_share = MultiplayerUnitCount * 2 / 3;
    int32_t unit_repeats[8];
    int32_t infantry_repeats[5];
    DealStartingShares(unit_share, last_unit, unit_repeats);
    DealStartingShares(MultiplayerUnitCount - unit_share, last_infantry, infantry_repeats);

    int16_t points[kStartPointWaypoints];
    int32_t count = 0;
    for (int32_t i = 0; i < kStartPointWaypoints; ++i) {
        if (Waypoints[i] != -1) points[count++] = Waypoints[i];
    }
    int16_t spread[kStartPointWaypoints];
    // Without any start point `spread` stays unset; ChooseStartCell never reads it then, as no
    // draw is below a count of 0.
    if (count > 0) SpreadStartPositions(points, count, spread);
    // Shared by all sides of the loop below, so that no two of them get the same start point.
    bool taken[kStartPointWaypoints] = {};

    for (int32_t id = kFirstMultiHouse; id < kFirstMultiHouse + MultiHouseCount; ++id) {
        House* house = HouseAt(HouseIdOf(id));
        if (house == nullptr) continue;
        const int32_t start = ChooseStartCell(spread, count, taken);
        const int32_t m =
            StartingForceMultiplier(!house->IsHuman(), MultiplayerBases, MultiHouseCount, PlayerCount);
        PlaceBaseVehicle(*house, start);
        house->SetMaxUnit(MultiplayerUnitCount * m);
        PlaceRows(*house, kStartingUnitRows, last_unit, unit_repeats, start, m, kUnitTypeKind);
        PlaceRows(*house, kStartingInfantryRows, last_infantry, infantry_repeats, start, m,
                  kInfantryTypeKind);
        // The side's starting force, against which its timed hunters measure its losses.
        house->SetStartingUnits(house->LiveUnits());
    }
    return true;
}

// Orders the cells greedily: a random first one, then each time the one farthest from those
// already placed. `out` needs room for n entries, at most 26, since further input is ignored. Each
// pick is closed up in `left` so that it cannot be chosen twice.
void SpreadStartPositions(const int16_t* cells, int32_t n, int16_t* out) {
    if (n <= 0) return;
    int16_t left[kStartPointWaypoints + 2];
    int32_t left_count = n < kStartPointWaypoints ? n : kStartPointWaypoints;
    std::memcpy(left, cells, sizeof(int16_t) * static_cast<size_t>(left_count));
    const int32_t first = RandomBetween(0, left_count - 1);
    out[0] = left[first];
    std::memmove(left + first, left + first + 1,
                 sizeof(int16_t) * static_cast<size_t>(left_count - first - 1));
    --left_count;
    for (int32_t placed = 1; left_count > 0; ++placed) {
        const int32_t pick = FarthestStartCell(out, placed, left, left_count);
        out[placed] = left[pick];
        std::memmove(left + pick, left + pick + 1,
                     sizeof(int16_t) * static_cast<size_t>(left_count - pick - 1));
        --left_count;
    }
}

int32_t FarthestStartCell(const int16_t* chosen, int32_t chosen_count, const int16_t* candidates,
                          int32_t candidate_count) {
    int32_t best = 0;
    int32_t best_distance = -1;
    for (int32_t i = 0; i < candidate_count; ++i) {
        int32_t nearest = 0x7FFFFFFF;
        for (int32_t j = 0; j < chosen_count; ++j) {
            const int32_t distance = CellDistance(candidates[i], chosen[j]);
            if (distance < nearest) nearest = distance;
        }
        // A candidate counts by its distance to the nearest chosen cell, and the largest such
        // distance wins. Equal values go to the later one: nearest distances 5, 9, 9 return index
        // 2.
        if (nearest >= best_distance) {
            best_distance = nearest;
            best = i;
        }
    }
    return best;
}
