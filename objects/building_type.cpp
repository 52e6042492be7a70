/*
 * Builds the table of building types and answers for their size, price, name, footprint, placement
 * and animation. During start-up the named rows and the generated civilian rows become
 * BuildingType objects in static storage, and lookups then go through types_by_id. Pictures and
 * frame timings come later: LoadBuildingShapes fills them for the whole table, and
 * LoadTheaterBuildingShapes must follow it to give theater types their own picture. Footprints are
 * lists of cell offsets ended by kCellListEnd, which the placement test walks cell by cell.
 */
#include "objects/building_type.h"

#include <strings.h>

#include <cstdio>

#include "core/game_build.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/special_options.h"
#include "objects/aircraft_type.h"
#include "objects/building.h"
#include "objects/object_pool.h"
#include "objects/unit_type.h"
#include "world/cell_map.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario_state.h"
#include "world/smudge.h"

// Null until LoadBuildingShapes has run.
const void* WeaponsFactoryDoorShape = nullptr;

namespace {

// Offset from the building's own cell on a map 64 cells wide: C(1, 2) is 129 and C(-1, 3) is 191.
// Negative rows reach above the building, so C(1, -1) is -63.
constexpr int16_t C(int32_t column, int32_t row) { return static_cast<int16_t>(row * 64 + column); }
constexpr int16_t E = kCellListEnd;

// Occupy and overlap lists.
constexpr int16_t kWeapOcc[] = {C(0, 1), C(1, 1), C(2, 1), C(0, 2), C(1, 2), C(2, 2), E};
constexpr int16_t kWeapOvl[] = {C(0, 0), C(1, 0), C(2, 0), E};
constexpr int16_t kHqOcc[] = {C(0, 0), C(0, 1), C(1, 1), E};
constexpr int16_t kHqOvl[] = {C(1, 0), E};
constexpr int16_t kOne[] = {C(0, 0), E};
// Only the lower cell of a 1x2 tower is occupied. CanPlaceAt walks occupy lists alone, so the
// upper cell need not be clear.
constexpr int16_t kTowerOcc[] = {C(0, 1), E};
constexpr int16_t kTowerOvl[] = {C(0, 0), E};
constexpr int16_t kFactOcc[] = {C(0, 0), C(1, 0), C(2, 0), C(0, 1), C(1, 1), C(2, 1), E};
constexpr int16_t kProcOcc[] = {C(1, 0), C(0, 1), C(1, 1), C(2, 1), E};
constexpr int16_t kProcOvl[] = {C(0, 0), C(2, 0), C(0, 2), C(1, 2), C(2, 2), E};
constexpr int16_t kTwo[] = {C(0, 0), C(1, 0), E};
constexpr int16_t kSquare[] = {C(0, 0), C(1, 0), C(1, 1), C(0, 1), E};
// Both cells lie in the row above the 2x1 footprint.
constexpr int16_t kSamOvl[] = {C(0, -1), C(1, -1), E};
constexpr int16_t kAfldOcc[] = {C(0, 0), C(1, 0), C(2, 0), C(3, 0), C(0, 1), C(1, 1), C(2, 1), C(3, 1), E};
constexpr int16_t kPyleOvl[] = {C(0, 1), C(1, 1), E};
constexpr int16_t kHandOcc[] = {C(0, 1), C(1, 1), C(1, 2), E};
constexpr int16_t kHandOvl[] = {C(0, 0), C(1, 0), C(0, 2), C(0, 1), E};
constexpr int16_t kFixOcc[] = {C(1, 0), C(0, 1), C(1, 1), C(2, 1), C(1, 2), E};
constexpr int16_t kFixOvl[] = {C(0, 0), C(2, 0), C(0, 2), C(2, 2), E};
constexpr int16_t kHutOcc[] = {C(0, 1), C(1, 1), E};
constexpr int16_t kHutOvl[] = {C(0, 0), C(1, 0), E};
constexpr int16_t kV03Occ[] = {C(1, 0), C(0, 1), C(1, 1), E};
constexpr int16_t kV03Ovl[] = {C(0, 0), E};
constexpr int16_t kV21Occ[] = {C(0, 0), C(1, 0), C(1, 1), E};
constexpr int16_t kV21Ovl[] = {C(0, 1), E};
constexpr int16_t kV37Occ[] = {C(1, 0), C(2, 0), C(3, 0), C(1, 1), C(2, 1), C(3, 1), E};
constexpr int16_t kV37Ovl[] = {C(0, 0), C(0, 1), E};
// Stands in for a null list, so callers can walk to the end mark without a null test.
constexpr int16_t kEmpty[] = {E};

// Exit cells of the factories, in the order tried.
constexpr int16_t kWeapExit[] = {C(-1, 3), C(0, 3), C(-1, 2), C(1, 3), C(-1, 1),
                                 C(3, 1),  C(3, 2), C(3, 3),  C(2, 3), E};
constexpr int16_t kPyleExit[] = {C(1, 2),  C(2, 2),  C(0, 2),  C(-1, 2), C(-1, -1), C(0, -1), C(1, -1),
                                 C(2, -1), C(2, -1), C(-1, 0), C(2, 0),  C(2, 1),   C(-1, 1), E};
constexpr int16_t kHandExit[] = {C(2, 3), C(1, 3),  C(0, 3), C(2, 2), C(-1, 3), C(-1, 2), C(0, 0),
                                 C(1, 0), C(-1, 0), C(2, 0), C(2, 1), C(-1, 1), E};
constexpr int16_t kAfldExit[] = {C(-1, -1), C(-1, 0), C(-1, 1), C(-1, 2), C(0, -1), C(0, 2),
                                 C(1, -1),  C(1, 2),  C(2, -1), C(2, 2),  C(3, -1), C(3, 2),
                                 C(4, -1),  C(4, 0),  C(4, 1),  C(4, 2),  E};

// Bits 3 to 9 of the owners mask.
constexpr uint16_t kExtraOwners = 0x3F8;  // Special and Multi1 to Multi6
// One bit for each house number: G sets bit 0, B bit 1 and N bit 2, each together with the extra
// owners. GB is therefore 0x3FB, and ALL has bits 0 to 9 set.
constexpr uint16_t G = 1 | kExtraOwners, B = 2 | kExtraOwners, GB = 3 | kExtraOwners, N = 4 | kExtraOwners,
                   GN = 5 | kExtraOwners, ALL = 0x3FF;

}  // namespace

// One row of the building table. Flags are letters: B bib, W wall, F factory, C capturable, D one
// damaged frame, S speed-scaled loop, T theater shapes, c civilian, d detector, t turret, a
// alternating barrels, r repairable, b buildable, 8 combat bit 8, f flammable, 1 and 4 the stored
// object bits, s selectable.
struct BuildingType::Row {
    // Index into type_storage and types_by_id, so it must be unique and below kBuildingTypeCount.
    int8_t id;
    const char* name;
    int32_t text;
    uint16_t strength;
    uint8_t armour;
    int32_t sight;
    // Full price, including the unit that comes with a refinery or helipad; OwnCost takes that
    // part off.
    int32_t cost;
    uint8_t tech;
    uint8_t campaign;
    // Bit number of the building needed first, or -1 for none. The constructor turns 7 into the
    // mask 128 and -1 into 0.
    int8_t needs;
    // Mask of house numbers; FindFactory tests the factory's design side against it.
    uint16_t owners;
    int8_t weapon;
    uint32_t power;
    uint32_t drain;
    // MaxPips shows one pip for each full 100 of this.
    uint32_t storage;
    BuildingSize size;
    // Kind of object made here, 0 in the rows that make nothing. It is stored as product_kind.
    uint8_t builds;
    int32_t value;
    const char* flags;
    const int16_t* occupy;
    // May be null; OverlapCellList then hands out kEmpty.
    const int16_t* overlap;
    Coordinate exit_offset;
    const int16_t* exit_cells;
    uint8_t facing;
};

namespace {

using S = BuildingSize;
constexpr int8_t X = kNoWeapon;

// Case matters, since pairs such as 'S' and 's' or 'D' and 'd' mean different things. The string
// must not be null.
bool HasLetter(const char* flags, char letter) {
    for (const char* p = flags; *p != '\0'; ++p) {
        if (*p == letter) return true;
    }
    return false;
}

// Picks out the letters that belong to the combat flags and passes over the rest, so one string
// can serve this function, BuildingFlagsOf and the constructor.
uint16_t CombatFlagsOf(const char* f) {
    uint16_t flags = 0;
    if (HasLetter(f, 'd')) flags |= CombatTypeFlag::kDetector;
    if (HasLetter(f, 'c')) flags |= CombatTypeFlag::kGenericName;
    if (HasLetter(f, 'T')) flags |= CombatTypeFlag::kTheaterShape;
    if (HasLetter(f, 't')) flags |= CombatTypeFlag::kTurret;
    if (HasLetter(f, 'a')) flags |= CombatTypeFlag::kDoubleShot;
    if (HasLetter(f, 'r')) flags |= CombatTypeFlag::kRepairable;
    if (HasLetter(f, 'b')) flags |= CombatTypeFlag::kBuildable;
    if (HasLetter(f, '8')) flags |= CombatTypeFlag::kCrew;
    return flags;
}

uint8_t BuildingFlagsOf(const char* f) {
    uint8_t flags = 0;
    if (HasLetter(f, 'B')) flags |= BuildingTypeFlag::kBib;
    if (HasLetter(f, 'W')) flags |= BuildingTypeFlag::kWall;
    if (HasLetter(f, 'F')) flags |= BuildingTypeFlag::kFactory;
    if (HasLetter(f, 'D')) flags |= BuildingTypeFlag::kOneDamaged;
    if (HasLetter(f, 'C')) flags |= BuildingTypeFlag::kCapturable;
    if (HasLetter(f, 'S')) flags |= BuildingTypeFlag::kSpeedScaled;
    return flags;
}

// FindFactory compares the stored number with ObjectKind::BuildingType, so kBuildings has to agree
// with that enum.
constexpr uint8_t kUnits = 4, kInfantry = 2, kAircraft = 6, kBuildings = 8;

// The named buildings and the walls; the civilian buildings follow from their rules below.
const BuildingType::Row kNamedRows[] = {
    {0,         "WEAP", 171, 400, 2,       3,      2000, 2,         5,        7,        G,
     X,         0,      30,  0,   S::S3x3, kUnits, 86,   "BFCrb8s", kWeapOcc, kWeapOvl, MakeCoord(234, 416),
     kWeapExit, 0},
    {1, "GTWR", 111, 400,     1, 3,  500,      2,    7,       15, G,       1,
     0, 10,     0,   S::S1x1, 0, 25, "Ddrb8s", kOne, nullptr, 0,  nullptr, 0},
    {2, "ATWR", 172, 600,     2, 4,  1000,      4,         13,        4, G,       18,
     0, 20,     0,   S::S1x2, 0, 30, "Ddarb8s", kTowerOcc, kTowerOvl, 0, nullptr, 0},
    {3, "OBLI", 173, 400,     2, 5,  1500,    4,         11,        4, B,       20,
     0, 150,    0,   S::S1x2, 0, 35, "drb8s", kTowerOcc, kTowerOvl, 0, nullptr, 0},
    {4, "HQ", 112, 1000,    1, 10, 1000,       2,      3,      7, GB,      X,
     0, 40,   0,   S::S2x2, 0, 20, "BCSdrb8s", kHqOcc, kHqOvl, 0, nullptr, 160},
    {5, "GUN", 155, 400,     3, 5,  600,      2,    8,       15, B,       12,
     0, 20,    0,   S::S1x1, 0, 26, "dtrb8s", kOne, nullptr, 0,  nullptr, 208},
    {6,  "FACT", 116, 800,     1,          3,  5000,     99,       1,       -1, GB,      X,
     30, 15,     0,   S::S3x2, kBuildings, 70, "BFCr8s", kFactOcc, nullptr, 0,  nullptr, 0},
    {7,  "PROC", 117,  900,     1, 4,  2000,     1,        2,        12, GB,      X,
     10, 40,     1000, S::S3x3, 0, 55, "BCrb8s", kProcOcc, kProcOvl, 0,  nullptr, 0},
    {8, "SILO", 115,  300,     1, 2,  150,      1,    2,       7, GB,      X,
     0, 10,     1500, S::S2x1, 0, 16, "BCDrbs", kTwo, nullptr, 0, nullptr, 0},
    {9, "HPAD", 113, 800,     1,         3,  1500,    6,       10,      15, GB,      X,
     0, 10,     0,   S::S2x2, kAircraft, 65, "BCrbs", kSquare, nullptr, 0,  nullptr, 0},
    {10, "SAM", 90, 400,     3, 3,  750,     6,    5,       15, B,       21,
     0,  20,    0,  S::S2x1, 0, 40, "tarbs", kTwo, kSamOvl, 0,  nullptr, 0},
    {11, "AFLD", 114, 1000,    3,      5,  2000,       2,        5,       7, B,         X,
     0,  30,     0,   S::S4x2, kUnits, 86, "BFCSrb8s", kAfldOcc, nullptr, 0, kAfldExit, 0},
    {12,  "NUKE", 159, 400,     1, 2,  300,        0,      1,      -1, GB,      X,
     100, 0,      0,   S::S2x2, 0, 50, "BCDSrb8s", kHqOcc, kHqOvl, 0,  nullptr, 0},
    {13,  "NUK2", 160, 600,     1, 2,  700,        5,      13,     12, GB,      X,
     200, 0,      0,   S::S2x2, 0, 75, "BCDSrb8s", kHqOcc, kHqOvl, 0,  nullptr, 0},
    {14, "HOSP", 161, 400,     1, 2,  500,       99,      99,      15, GB,      X,
     0,  20,     100, S::S2x2, 0, 20, "BCSrb8s", kSquare, nullptr, 0,  nullptr, 0},
    {15,        "PYLE", 162, 800, 1,       3,         300, 0,          1,    12,       G,
     X,         0,      20,  0,   S::S2x2, kInfantry, 60,  "BFCSrb8s", kTwo, kPyleOvl, MakeCoord(320, 352),
     kPyleExit, 0},
    {16, "ARCO", 165, 200,     1, 2, 0,        99,   0,       12, N,       X,
     0,  0,      0,   S::S2x1, 0, 1, "DSc8fs", kTwo, nullptr, 0,  nullptr, 0},
    {17, "FIX", 177, 800,     1, 3,  1200,      5,       8,       12, GB,      X,
     0,  30,    0,   S::S3x3, 0, 46, "BCSrb8s", kFixOcc, kFixOvl, 0,  nullptr, 0},
    {18, "BIO", 174, 600,     1, 2, 500,       99,      99,      14, B,       X,
     0,  40,    100, S::S2x2, 0, 1, "BScrb8s", kSquare, nullptr, 0,  nullptr, 0},
    {19,          "HAND",
     175,         800,
     1,           3,
     300,         0,
     2,           12,
     B,           X,
     0,           20,
     0,           S::S2x3,
     kInfantry,   61,
     "BFCDSrb8s", kHandOcc,
     kHandOvl,    MakeCoord(384, 672),
     kHandExit,   0},
    {20, "TMPL", 176, 2000,    2, 4,  3000,     7,        13,       4, B,       X,
     0,  150,    0,   S::S3x3, 0, 20, "BDrb8s", kWeapOcc, kWeapOvl, 0, nullptr, 0},
    {21, "EYE", 91, 1000,    1, 10,  2800,      7,      13,     4, G,       X,
     0,  200,   0,  S::S2x2, 0, 100, "BCSrb8s", kHqOcc, kHqOvl, 0, nullptr, 160},
    {22, "MISS", 154, 400,     1, 2, 1000,         99,       0,       -1, ALL,     X,
     0,  0,      0,   S::S3x2, 0, 2, "BCDScdr8fs", kFactOcc, nullptr, 0,  nullptr, 0},
    {60, "SBAG", 166, 2,       2, 0, 50,     2,    5,       -1, GB,      X,
     0,  0,      0,   S::S1x1, 0, 0, "Wcb4", kOne, nullptr, 0,  nullptr, 0},
    {61, "CYCL", 167, 2,       2, 0, 75,     5,    9,       -1, GB,      X,
     0,  0,      0,   S::S1x1, 0, 0, "Wcb4", kOne, nullptr, 0,  nullptr, 0},
    {62, "BRIK", 168, 2,       2, 0, 100,    7,    13,      -1, GB,      X,
     0,  0,      0,   S::S1x1, 0, 0, "Wcb4", kOne, nullptr, 0,  nullptr, 0},
    {63, "BARB", 169, 2,       2, 0, 25,     98,   98,      -1, ALL,     X,
     0,  0,      0,   S::S1x1, 0, 0, "Wcb4", kOne, nullptr, 0,  nullptr, 0},
    {64, "WOOD", 170, 2,       2, 0, 25,     99,   98,      -1, GN,      X,
     0,  0,      0,   S::S1x1, 0, 0, "Wcb4", kOne, nullptr, 0,  nullptr, 0},
};

// Static because a row carries only a pointer to its name, and the types are still asked for their
// names when shapes load. Three characters and the end mark fill each entry.
char CivilianNames[37][4];

// The row of civilian building V01 + n.
BuildingType::Row CivilianRow(int32_t n) {
    const int32_t v = n + 1;
    std::snprintf(CivilianNames[n], sizeof CivilianNames[n], "V%02d", static_cast<int>(v));
    BuildingType::Row row{};
    row.id = static_cast<int8_t>(BuildingId::kV01 + n);
    row.name = CivilianNames[n];
    // Number 19 has a text outside the run, so the run closes up after it: 18 gives 135, 19 gives
    // 164 and 20 gives 136.
    row.text = v <= 18 ? 117 + v : v == 19 ? 164 : 116 + v;
    row.strength = v == 37 ? 600 : 400;
    row.armour = 1;
    row.sight = v <= 18 ? 1 : 2;
    row.tech = 99;
    row.needs = -1;
    // The first 18 belong to N and the extra owners; later ones add G.
    row.owners = v <= 18 ? N : GN;
    row.weapon = X;
    row.value = 2;
    auto in = [v](std::initializer_list<int32_t> list) {
        for (int32_t x : list) {
            if (x == v) return true;
        }
        return false;
    };
    if (in({1, 2, 3, 4, 20, 21, 24, 25})) {
        row.size = S::S2x2;
    } else if (in({5, 6, 7, 22, 26, 30, 31, 32, 33})) {
        row.size = S::S2x1;
    } else if (v == 37) {
        row.size = S::S4x2;
    } else {
        row.size = S::S1x1;
    }
    // Each 2x2 number from the size test must also appear in one of these branches, or it would
    // end up with the single cell of the last one. The overlap list stays null where none is set.
    if (in({1, 2, 4, 20, 24})) {
        row.occupy = kHutOcc;
        row.overlap = kHutOvl;
    } else if (in({3, 25})) {
        row.occupy = kV03Occ;
        row.overlap = kV03Ovl;
    } else if (v == 21) {
        row.occupy = kV21Occ;
        row.overlap = kV21Ovl;
    } else if (v == 37) {
        row.occupy = kV37Occ;
        row.overlap = kV37Ovl;
    } else if (row.size == S::S2x1) {
        row.occupy = kTwo;
    } else {
        // Just the 1x1 sizes get here, as the larger ones were given a list above.
        row.occupy = kOne;
    }
    // Static so that the string outlives this call; the constructor reads it after the row has
    // been returned. At most nine letters and the end mark are written into the twelve places.
    static char flags[37][12];
    char* f = flags[n];
    int32_t i = 0;
    for (char c : {'c', '8', 'f', 'S', 's'}) f[i++] = c;
    if (v <= 18) {
        f[i++] = '1';
        f[i++] = '4';
    }
    // The letters differ by number: 1 gives "c8fSs14TD", 19 gives "c8fSs" and 20 gives "c8fSsT".
    if (v != 19) f[i++] = 'T';
    if (v <= 18 || v > 23) f[i++] = 'D';
    f[i] = '\0';
    row.flags = f;
    return row;
}

// Raw memory, because the types have no value until a row is at hand. They are built in place and
// are never deleted.
alignas(BuildingType) unsigned char type_storage[kBuildingTypeCount][sizeof(BuildingType)];
BuildingType* types_by_id[kBuildingTypeCount] = {};

// Builds the records before the main function runs.
struct TableBuilder {
    TableBuilder() {
        // The order of the rows does not matter, as each one goes to the slot of its own id.
        for (const BuildingType::Row& row : kNamedRows) {
            types_by_id[row.id] = new (type_storage[row.id]) BuildingType(row);
        }
        // The named rows leave ids 23 to 59 free, which is room for these 37.
        for (int32_t n = 0; n < 37; ++n) {
            const BuildingType::Row row = CivilianRow(n);
            types_by_id[row.id] = new (type_storage[row.id]) BuildingType(row);
        }
    }
};
// Must stay below kNamedRows and the storage: objects in one source file are initialised in the
// order they are defined.
const TableBuilder table_builder;

// An unknown type counts as 0, so OwnCost then takes nothing off.
int32_t UnitCost(int32_t type) {
    const UnitType* unit = UnitTypeAt(type);
    return unit != nullptr ? unit->Cost() : 0;
}
int32_t AircraftCost(int32_t type) {
    const AircraftType* aircraft = AircraftTypeAt(type);
    return aircraft != nullptr ? aircraft->cost : 0;
}

}  // namespace

// Applied by LoadBuildingShapes, one row for each type and state. The frame runs of a type may
// join up in one shape: type 7 uses 0 to 5, 6 to 11, 12 to 18, 19 to 23 and 24 to 29.
const BuildingAnimRow kBuildingAnimRows[29] = {
    {3, 2, 0, 4, 15}, {13, 1, 0, 4, 15}, {11, 1, 0, 16, 3}, {15, 2, 0, 10, 3}, {15, 1, 0, 10, 3},
    {6, 2, 4, 20, 3}, {6, 1, 0, 4, 3},   {21, 1, 0, 16, 4}, {9, 2, 0, 7, 4},   {9, 1, 0, 0, 0},
    {14, 1, 0, 4, 3}, {12, 1, 0, 4, 15}, {41, 1, 0, 14, 4}, {4, 1, 0, 16, 4},  {7, 2, 12, 7, 4},
    {7, 4, 19, 5, 4}, {7, 5, 24, 6, 4},  {7, 1, 0, 6, 4},   {7, 3, 6, 6, 4},   {17, 2, 0, 7, 2},
    {17, 1, 0, 1, 0}, {20, 1, 0, 1, 0},  {42, 1, 0, 3, 3},  {43, 1, 0, 3, 3},  {44, 1, 0, 3, 3},
    {45, 1, 0, 3, 3}, {0, 2, 0, 1, 0},   {0, 1, 0, 1, 0},   {20, 2, 0, 5, 1},
};

// Spreads the row's flag letters over the object bits, the combat flags and the building flags.
// The price of kGun is settled here, during start-up: 250 if GameBuild::Is107() holds at that
// moment, else the 600 of its row.
BuildingType::BuildingType(const Row& row)
    : CombatType(row.text, row.name,
                 {.stored_bit1 = HasLetter(row.flags, '1'),
                  .selectable = HasLetter(row.flags, 's'),
                  .targetable = true,
                  .stored_bit4 = HasLetter(row.flags, '4'),
                  .flammable = HasLetter(row.flags, 'f')},
                 row.strength, row.armour,
                 CombatTraits{row.id, CombatFlagsOf(row.flags), row.sight,
                              row.id == BuildingId::kGun && GameBuild::Is107() ? 250 : row.cost, row.campaign,
                              row.tech, row.needs < 0 ? 0 : static_cast<int32_t>(1u << row.needs), row.value,
                              0, -1, row.owners, row.weapon, kNoWeapon}),
      building_flags(BuildingFlagsOf(row.flags)),
      product_kind(row.builds),
      exit_offset(row.exit_offset),
      exit_cells(row.exit_cells),
      initial_facing(row.facing),
      storage(row.storage),
      power(row.power),
      drain(row.drain),
      size(row.size),
      anims{},
      occupy(row.occupy),
      overlap(row.overlap) {
    // One still frame: first 0, count 1, rate 0. State 3 keeps the zeros from anims{} until
    // SetAnimControl gives it frames.
    for (int32_t state : {0, 1, 2, 4, 5}) anims[state] = {0, 1, 0};
}

// The table follows the order of BuildingSize, as do those for height and centre, so a change to
// the enum must reach all of them. The mask keeps the index within the eight entries.
int32_t BuildingSizeWidth(BuildingSize size) {
    static constexpr int32_t kWidth[8] = {1, 2, 1, 2, 2, 3, 3, 4};
    return kWidth[static_cast<uint8_t>(size) & 7];
}

int32_t BuildingSizeHeight(BuildingSize size) {
    static constexpr int32_t kHeight[8] = {1, 1, 2, 2, 3, 2, 3, 2};
    return kHeight[static_cast<uint8_t>(size) & 7];
}

// Half the size in units of 256 to a cell, so three cells give 384. Two cells give 255 rather than
// 256, which keeps the point inside the first cell instead of on the edge of the second.
void BuildingCentreOffset(BuildingSize size, int32_t& x, int32_t& y) {
    static constexpr int32_t kX[8] = {128, 255, 128, 255, 255, 384, 384, 512};
    static constexpr int32_t kY[8] = {128, 128, 255, 255, 384, 255, 384, 255};
    x = kX[static_cast<uint8_t>(size) & 7];
    y = kY[static_cast<uint8_t>(size) & 7];
}

// Gives null for an id outside the table, so callers can pass unchecked numbers.
const BuildingType* BuildingTypeAt(int32_t id) {
    return id >= 0 && id < kBuildingTypeCount ? types_by_id[id] : nullptr;
}

BuildingType* MutableBuildingTypeAt(int32_t id) {
    return id >= 0 && id < kBuildingTypeCount ? types_by_id[id] : nullptr;
}

// Ignores case and returns the lowest matching id. A null or unknown name gives -1, which
// ReadStructures takes as a reason to skip the line.
int32_t BuildingTypeFromName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) {
        if (strcasecmp(types_by_id[id]->IniName(), name) == 0) return id;
    }
    return -1;
}

// Returns a text number, not a string. The scenario 3 case comes first so that it wins over both
// the generic name and the type's own.
int32_t BuildingType::FullName() const {
    if (ScenarioNumber == 3 && id == BuildingId::kMiss) {
        return 698;
    }
    const bool named_civilian = id == BuildingId::kV23 || id == BuildingId::kV30 || id == BuildingId::kMiss ||
                                (id == BuildingId::kBio && GameBuild::AtLeast(GameVersion::V120));
    // Types marked 'c' share text 649 unless the true names option or the debug flag is on. Walls
    // carry the letter too but keep their own names, as do the listed exceptions.
    if (HasCombatFlag(CombatTypeFlag::kGenericName) && !SpecialOptionOn(kSpecialTrueNames) &&
        !Has(BuildingTypeFlag::kWall) && !kDebugFlag && !named_civilian) {
        return 649;
    }
    return full_name;
}

int32_t BuildingType::MaxPips() const {
    const int32_t pips = static_cast<int32_t>(storage / 100);
    // A store of 1000 gives 10 pips, and 1500 would give 15 but is held to 10.
    return pips > 10 ? 10 : pips;
}

// 24 to a cell, less a fifth rounded down: one cell gives 20, two give 48 - 9 = 39.
void BuildingType::Dimensions(int32_t& width, int32_t& height) const {
    width = Width() * 24 - Width() * 24 / 5;
    height = Height() * 24 - Height() * 24 / 5;
}

// The building is deleted here if the map refuses it, so a false result leaves nothing for the
// caller to free.
bool BuildingType::CreateAndPlace(HouseId house, CellNumber cell) const {
    Building* building = new Building(id, house);
    if (building == nullptr) return false;
    if (!building->PlaceOnMap(CellToCoord(cell), 0)) {
        delete building;
        return false;
    }
    return true;
}

// The object is not placed yet; that is left to the caller. A house without an index falls back to
// neutral.
GameObject* BuildingType::CreateObject(HouseId house) const {
    return new Building(id, IndexOf(house) < 0 ? HouseId::kNeutral : house);
}

// Price of the building alone, without the aircraft or harvester that comes with it. RepairCost
// works from this, so the extra unit does not make repairs dearer.
int32_t BuildingType::OwnCost() const {
    if (CompatibilityMode && id == BuildingId::kGun && IsMultiplayer()) return 250;
    if (id == BuildingId::kHpad) return cost - AircraftCost(kOrcaType);
    if (id == BuildingId::kProc) return cost - UnitCost(kHarvesterType);
    return cost;
}

// The price with the extra unit included, except that the helipad option drops the aircraft's
// share.
int32_t BuildingType::Cost() const {
    if (id == BuildingId::kHpad && SpecialOptionOn(kSpecialHelipadOwnCost)) return OwnCost();
    if (CompatibilityMode && id == BuildingId::kGun && IsMultiplayer()) return 250;
    return cost;
}

// Takes half of five times the cost per strength point, scales it by 102/256 and rounds. For
// kFact, 5000 * 5 / 800 is 31, halved 15, times 102 is 1530, and the result is 6. It never falls
// below 1, even with a zero strength.
int32_t BuildingType::RepairCost() const {
    int32_t a = max_strength != 0 ? OwnCost() * 5 / max_strength : 0;
    a /= 2;
    if (a < 1) a = 1;
    // Widened to 64 bits so that the product cannot overflow before it is capped.
    int64_t scaled = static_cast<int64_t>(a) * 102;
    if (scaled > 0xFFFFFF) scaled = 0xFFFFFF;
    int32_t result = static_cast<int32_t>((scaled + 128) / 256);
    return result < 1 ? 1 : result;
}

// On entry, cell is the building's own cell; on success it is moved down to the last row, so a
// building two cells high at 130 gives 194. On a false result neither argument is changed. A width
// of 1 has no bib.
bool BuildingType::BibInfo(CellNumber& cell, int8_t& smudge) const {
    if (!Has(BuildingTypeFlag::kBib) || SpecialOptionOn(kSpecialNoBibs)) return false;
    switch (Width()) {
        case 2: smudge = kBib3; break;
        case 3: smudge = kBib2; break;
        case 4: smudge = kBib1; break;
        default: return false;
    }
    cell = static_cast<CellNumber>(cell + (Height() - 1) * 64);
    return true;
}

// With a bib the result lies in one static buffer that the next such call overwrites, for whatever
// type, so use it up before calling again. Without one the type's own list is returned.
const int16_t* BuildingType::OccupyCellList(bool with_bib) const {
    static int16_t buffer[64];
    // Starting from 0 makes BibInfo return an offset from the building instead of a map cell.
    CellNumber bib_cell = 0;
    int8_t smudge = -1;
    bool bib = with_bib && BibInfo(bib_cell, smudge);
    // With bibs switched off BibInfo refuses, yet these two types still claim bib cells, one row
    // higher than BibInfo would put them. kPyle does so even when with_bib is false; kProc only
    // when it is true.
    if (!bib && SpecialOptionOn(kSpecialNoBibs)) {
        if (id == BuildingId::kPyle) {
            bib = true;
            smudge = kBib3;
            bib_cell = 0;
        } else if (id == BuildingId::kProc && with_bib) {
            bib = true;
            smudge = kBib2;
            bib_cell = 64;
        }
    }
    const int16_t* own = occupy != nullptr ? occupy : kEmpty;
    if (!bib) return own;
    int32_t n = 0;
    // Stopping at 48 here and at 63 below leaves the last of the 64 places for the end mark.
    for (const int16_t* p = SmudgeOccupyList(smudge); *p != kCellListEnd && n < 48; ++p) {
        buffer[n++] = static_cast<int16_t>(*p + bib_cell);
    }
    for (const int16_t* p = own; *p != kCellListEnd && n < 63; ++p) buffer[n++] = *p;
    buffer[n] = kCellListEnd;
    return buffer;
}

const int16_t* BuildingType::OverlapCellList() const { return overlap != nullptr ? overlap : kEmpty; }

bool BuildingType::CanPlaceAt(CellNumber cell) const { return CanPlaceAtWithout(cell, nullptr); }

// Every cell, bib included, must be within the map and clear; lifted is handed to the cell test as
// the object to leave out, and null leaves out none.
bool BuildingType::CanPlaceAtWithout(CellNumber cell, const GameObject* lifted) const {
    if (cell == -1 || GameMap == nullptr) return false;
    for (const int16_t* p = OccupyCellList(true); *p != kCellListEnd; ++p) {
        // Kept in 32 bits until the bounds test has passed, so that narrowing cannot turn a bad
        // sum into a valid cell.
        const int32_t at = cell + *p;
        if (!GameMap->InMapBounds(at)) return false;
        if (!IsCellClearWithout(GameMap->CellAt(static_cast<CellNumber>(at)), lifted)) return false;
    }
    return true;
}

// Walks the live buildings from the last to the first and returns the first that fits, or null. It
// must be on the map, owned by the house, make buildings and not be selling.
Building* BuildingType::FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const {
    for (int32_t i = BuildingPool.LiveCount() - 1; i >= 0; --i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || b->IsOffMap() || b->owner != house) continue;
        if (b->Type()->product_kind != static_cast<uint8_t>(ObjectKind::BuildingType)) continue;
        if (b->GetMission() == Mission::Selling) continue;
        // The factory's design side counts here, not its owner, so a captured factory offers what
        // its design side may build. Side 1 fails for a type owned by G, as bit 1 is clear in
        // 0x3F9.
        if ((owners & (1u << (b->design_side & 15))) == 0) continue;
        const House* side = HouseAt(house);
        if (check_allowed && (side == nullptr || !BuildingAllowed(*side, HouseIdOf(b->design_side), id))) {
            continue;
        }
        // A factory with a contact counts as busy.
        if (!even_if_busy && b->contact != nullptr) continue;
        return b;
    }
    return nullptr;
}

// Arguments run from rate to first, while the entry holds first, count, rate. A state out of range
// is ignored.
void BuildingType::SetAnimControl(int32_t rate, int32_t count, int32_t first, int32_t state) {
    if (state < 0 || state >= kBuildingAnimStates) return;
    anims[state] = {first, count, rate};
}

namespace {
// Kept from the source given to LoadBuildingShapes, so that frames can still be counted after
// loading.
int32_t (*shape_frame_count)(const void* shape) = nullptr;
}  // namespace

// Gives 0 for a null shape, and also before LoadBuildingShapes has set the counter.
int32_t BuildingShapeFrames(const void* shape) {
    return shape != nullptr && shape_frame_count != nullptr ? shape_frame_count(shape) : 0;
}

BuildingShapeSource ArchivedBuildingShapes() {
    // The lambdas capture nothing, so they convert to plain function pointers and the source owns
    // no state.
    return {[](const char* file) -> const void* { return RetrieveMixData(file); },
            [](const void* shape) -> int32_t { return KeyframeCount(static_cast<const uint8_t*>(shape)); }};
}

// A source without a loader changes nothing, while one without a frame counter still loads the
// pictures.
void LoadBuildingShapes(const BuildingShapeSource& source) {
    if (source.load == nullptr) return;
    shape_frame_count = source.frame_count;
    char file[24];
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) {
        BuildingType* type = types_by_id[id];
        if (type->HasCombatFlag(CombatTypeFlag::kBuildable)) {
            std::snprintf(file, sizeof file, "%sICON.SHP", type->IniName());
            type->icon = source.load(file);
        }
        std::snprintf(file, sizeof file, "%sMAKE.SHP", type->IniName());
        type->buildup_shape = source.load(file);
        if (type->buildup_shape != nullptr) {
            const int32_t n = source.frame_count != nullptr ? source.frame_count(type->buildup_shape) : 0;
            // Spreads the buildup over about 75 ticks whatever its length: 20 frames get a rate of
            // 3. The test for 0 avoids a division by zero.
            type->SetAnimControl(n != 0 ? 75 / n : 1, n, 0, 0);
        }
        std::snprintf(file, sizeof file, "%s.SHP", type->IniName());
        // Written for theater types as well, so running this after LoadTheaterBuildingShapes would
        // replace their theater picture.
        type->shape_data = source.load(file);
    }
    WeaponsFactoryDoorShape = source.load("WEAP2.SHP");
    for (const BuildingAnimRow& row : kBuildingAnimRows) {
        if (BuildingType* type = MutableBuildingTypeAt(row.type)) {
            type->SetAnimControl(row.rate, row.count, row.first, row.state);
        }
    }
}

// Can be run again for another theater, since it just replaces the picture of the types marked
// 'T'. Their icons, buildups and timings stay as LoadBuildingShapes left them.
void LoadTheaterBuildingShapes(const BuildingShapeSource& source, Theater theater) {
    if (source.load == nullptr || theater == Theater::None) return;
    char file[24];
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) {
        BuildingType* type = types_by_id[id];
        if (!type->HasCombatFlag(CombatTypeFlag::kTheaterShape)) continue;
        // The theater supplies the file extension, so one type name leads to a different picture
        // in each theater.
        std::snprintf(file, sizeof file, "%s.%s", type->IniName(), TheaterExtension(theater));
        type->shape_data = source.load(file);
    }
}
