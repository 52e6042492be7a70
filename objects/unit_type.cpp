/*
 * Turns a fixed table of rows into the vehicle types and answers questions about them. The types
 * are built at start-up, when the constructor copies row values and derives further flags from the
 * id; LoadUnitShapes later adds icons, shapes and sizes, so Dimensions depends on it having run.
 * Lookups by id index the table directly, so the order of the rows has to match the ids. The
 * remaining methods create vehicles, find a building to produce them and work out repair cost.
 */
#include "objects/unit_type.h"

#include <strings.h>
#include <cstdio>
#include <utility>

#include "core/game_build.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/building.h"
#include "objects/type_flag_byte.h"
#include "objects/type_table.h"
#include "objects/unit.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

constexpr int8_t kNone = kNoWeapon;

// clang-format off
const std::array<UnitTypeRow, kUnitTypeCount> kRows = {{
    // name   text tech prereq    str  sight cost  owners weapons    arm move spd turn ammo death A   C    muz obj   combat
    {"HTNK",  88,  5,  131072,  600, 4, 1500, 1017, 11, 13,     3, 1, 12, 5,   -1, 7,    13, 80,  0,  0x8C, 0x1F1},
    {"MTNK",  87,  3,  0,       400, 3, 800,  1017, 10, kNone,  3, 1, 18, 5,   -1, 3,    7,  62,  0,  0x8C, 0x1D1},
    {"LTNK",  86,  3,  0,       300, 3, 600,  1018, 9,  kNone,  3, 1, 18, 5,   -1, 2,    5,  56,  0,  0x8C, 0x1D1},
    {"STNK",  85,  5,  16,      110, 4, 900,  1018, 4,  kNone,  2, 1, 30, 5,   -1, 3,    12, 81,  0,  0x8E, 0x1E1},
    {"FTNK",  84,  4,  16,      300, 4, 800,  1018, 6,  kNone,  3, 1, 18, 5,   -1, 10,   9,  66,  0,  0x8C, 0x1E1},
    {"VICE",  651, 99, 0,       150, 4, 800,  1023, 7,  kNone,  1, 1, 18, 5,   -1, 9,    1,  20,  0,  0x9E, 0x005},
    {"APC",   110, 4,  32768,   200, 4, 700,  1019, 16, kNone,  3, 1, 35, 5,   -1, 3,    5,  15,  0,  0x8C, 0x2C1},
    {"MSAM",  92,  7,  2097152, 100, 4, 800,  1019, 14, kNone,  2, 1, 18, 5,   -1, 7,    11, 72,  0,  0x8C, 0x1F1},
    {"JEEP",  94,  2,  0,       150, 2, 400,  1017, 16, kNone,  2, 3, 30, 10,  -1, 2,    5,  41,  0,  0x8C, 0x1D1},
    {"BGGY",  89,  4,  0,       140, 2, 300,  1018, 16, kNone,  2, 3, 30, 10,  -1, 2,    5,  42,  0,  0x8C, 0x1D1},
    {"HARV",  98,  2,  128,     600, 2, 1400, 1019, kNone, kNone, 2, 3, 12, 5, -1, 0,    7,  85,  0,  0x8C, 0x1C4},
    {"ARTY",  99,  6,  0,       75,  4, 450,  1018, 15, kNone,  2, 1, 12, 2,   -1, 7,    9,  73,  0,  0x8C, 0x1C1},
    {"MLRS",  100, 7,  4,       120, 4, 750,  1018, 22, kNone,  2, 1, 18, 5,   2,  3,    98, 30,  0,  0x8C, 0x1D1},
    {"LST",   107, 99, 0,       400, 3, 300,  1019, kNone, kNone, 2, 5, 30, 127, -1, 0,  99, 40,  0,  0xB0, 0x204},
    {"MHQ",   93,  99, 0,       110, 5, 600,  1019, kNone, kNone, 2, 1, 18, 5, -1, 3,    99, 100, 0,  0x8C, 0x1C0},
    {"BOAT",  156, 99, 0,       700, 5, 300,  1019, 17, kNone,  3, 6, 8,  1,   -1, 0,    99, 40,  14, 0x9C, 0x135},
    {"MCV",   157, 7,  2097152, 600, 2, 5000, 1019, kNone, kNone, 2, 3, 12, 5, -1, 0,    15, 86,  0,  0x8C, 0x180},
    {"BIKE",  158, 2,  0,       160, 2, 500,  1018, 4,  kNone,  1, 3, 40, 10,  -1, 2,    5,  45,  0,  0x8D, 0x1C1},
    {"TRIC",  235, 99, 0,       700, 5, 0,    8,    23, kNone,  3, 1, 8,  5,   -1, 73,   99, 50,  0,  0x8E, 0x005},
    {"TREX",  234, 99, 0,       750, 5, 0,    8,    24, kNone,  3, 1, 18, 5,   -1, 74,   99, 50,  0,  0x8E, 0x005},
    {"RAPT",  236, 99, 0,       180, 5, 0,    8,    24, kNone,  3, 1, 40, 5,   -1, 76,   99, 50,  0,  0x8F, 0x005},
    {"STEG",  237, 99, 0,       600, 5, 0,    8,    23, kNone,  3, 1, 8,  5,   -1, 75,   99, 50,  0,  0x8E, 0x005},
}};
// clang-format on

using UnitTypeId::kArtillery;
using UnitTypeId::kBaseVehicle;
using UnitTypeId::kCarrier;
using UnitTypeId::kFlameTank;
using UnitTypeId::kGunboat;
using UnitTypeId::kHarvester;
using UnitTypeId::kHeavyTank;
using UnitTypeId::kJeep;
using UnitTypeId::kLandingCraft;
using UnitTypeId::kLightTank;
using UnitTypeId::kMediumTank;
using UnitTypeId::kMineralVehicle;
using UnitTypeId::kRadarVehicle;
using UnitTypeId::kRocketLauncher;
using UnitTypeId::kSamLauncher;
using UnitTypeId::kStealthTank;

// The range test relies on the creature ids being consecutive, as their rows are at the end of the
// table.
bool IsCreatureId(int32_t id) { return id >= UnitTypeId::kTriceratops && id <= UnitTypeId::kStegosaur; }

// The own flags follow from the type: which vehicles drive on tracks or wheels, which are large, and
// so on. Crushers are the tracked ground vehicles.
uint16_t OwnFlagsOf(int32_t id, const UnitTypeRow& row) {
    uint16_t flags = 0;
    const bool creature = IsCreatureId(id);
    // Excluding these types here also keeps them from becoming crushers: the MHQ and TREX rows
    // have the same movement value, 1, as HTNK, but are not ground vehicles in this sense.
    const bool ground =
        !creature && id != kMineralVehicle && id != kRadarVehicle && id != kLandingCraft && id != kGunboat;
    if (ground) flags |= UnitOwnFlag::kGround;
    if (creature) flags |= UnitOwnFlag::kCreature | UnitOwnFlag::kBiter | UnitOwnFlag::kLarge;
    if (ground && row.movement == MoveClass::kTracked) flags |= UnitOwnFlag::kCrusher;
    if (id == kHarvester) flags |= UnitOwnFlag::kHarvester;
    if (id == kLandingCraft || id == kGunboat) flags |= UnitOwnFlag::kWaterCraft;
    if (id == kRadarVehicle) flags |= UnitOwnFlag::kRadarDish;
    if (id == kRocketLauncher || id == kSamLauncher) flags |= UnitOwnFlag::kHullLauncher;
    // The list is kept by hand and cannot be derived from the row, so a type missing here does not
    // get the bit.
    switch (id) {
        case kFlameTank:
        case kStealthTank:
        case kLightTank:
        case kMediumTank:
        case kHeavyTank:
        case kRadarVehicle:
        case kRocketLauncher:
        case kArtillery:
        case kHarvester:
        case kBaseVehicle:
        case kJeep:
        case kSamLauncher:
        case kCarrier: flags |= UnitOwnFlag::kBit8; break;
        default: break;
    }
    // Creatures are absent because they received kLarge above.
    switch (id) {
        case kMediumTank:
        case kHeavyTank:
        case kLandingCraft:
        case kRocketLauncher:
        case kHarvester:
        case kBaseVehicle:
        case kGunboat: flags |= UnitOwnFlag::kLarge; break;
        default: break;
    }
    if (id == kStealthTank) flags |= UnitOwnFlag::kCloakable;
    if (id == kMineralVehicle) flags |= UnitOwnFlag::kAnimated;
    return flags;
}

CombatTraits TraitsOf(int8_t id, const UnitTypeRow& row) {
    // Build 1.07 offers the buggy from tech level 2.
    const uint8_t tech = (id == UnitTypeId::kBuggy && kGameBuild == GameVersion::V107) ? 2 : row.tech;
    // The values are matched to the fields of CombatTraits by position, so their order must follow
    // its declaration.
    return CombatTraits{id,         row.combat_flags,  row.sight,        row.cost,  row.scenario_level,
                        tech,       row.prerequisites, row.target_value, row.speed, row.ammo,
                        row.owners, row.primary,       row.secondary};
}

// Not const, because LoadUnitShapes writes into the entries. It must stay below kRows: within one
// source file, objects are initialised in order of definition.
std::array<UnitType, kUnitTypeCount> Types = TypesOfRows<UnitType, int8_t, kUnitTypeCount>(kRows);

constexpr int16_t kOwnCell[] = {0, kCellListEnd};
// Offsets from the boat's own cell, ended by a marker. At cell 1300 the boat takes 1299, 1300 and
// 1301, side by side in one row.
constexpr int16_t kGunboatCells[] = {0, -1, 1, kCellListEnd};

}  // namespace

// Stays null until LoadUnitShapes has run, so drawing code cannot count on it earlier.
const uint8_t* WakeShape = nullptr;

// The object flag byte is unpacked for the base class, and own_flags is computed from id and row
// together. No shape is fetched here; that waits for LoadUnitShapes.
UnitType::UnitType(int8_t type_id, const UnitTypeRow& row)
    : CombatType(row.text, row.name, TraitsOfFlagByte(row.object_flags), row.strength, row.armour,
                 TraitsOf(type_id, row)),
      own_flags(OwnFlagsOf(type_id, row)),
      movement(row.movement),
      rate_of_turn(row.turn),
      muzzle_index(row.muzzle_index),
      death_anim(row.death_anim) {}

// The harvester test comes first and gives a fixed 7; a transporter shows as many pips as it can
// hold passengers, and other types have none.
int32_t UnitType::MaxPips() const {
    if (IsHarvester()) return 7;
    if (HasCombatFlag(CombatTypeFlag::kTransporter)) return MaxPassengers();
    return 0;
}

void UnitType::Dimensions(int32_t& width, int32_t& height) const {
    if (id == kGunboat) {
        width = 46;
        height = 18;
        return;
    }
    // Three quarters of the shape's size, rounded up because the quarter is rounded down: 26 - 6 =
    // 20. The box is square for all but the gunboat.
    width = shape_size - shape_size / 4;
    height = width;
}

bool UnitType::CreateAndPlace(HouseId house, CellNumber cell) const {
    if (!CellOnMap(cell)) return false;
    Unit* unit = CreateUnit(id, house);
    if (unit == nullptr) return false;
    // The vehicle exists before it has a place, so a refused placement must delete it again. The
    // starting facing is random.
    if (!unit->PlaceOnMap(CellToCoord(cell), static_cast<Facing>(RandomBetween(0, 254)))) {
        unit->Delete();
        return false;
    }
    return true;
}

GameObject* UnitType::CreateObject(HouseId house) const { return CreateUnit(id, house); }

// The result points to static data, so callers neither free nor change it. The placement argument
// makes no difference for vehicles.
const int16_t* UnitType::OccupyCellList(bool /*placement*/) const {
    return id == kGunboat ? kGunboatCells : kOwnCell;
}

int32_t UnitType::RepairCost() const {
    // A strength below 4 makes the quarter 0 and would divide by zero, hence the early return.
    const int32_t quarter = max_strength / 4;
    if (quarter == 0) return 0;
    // About two fifths (102 / 256) of the cost per quarter point of strength, rounded at the end.
    // A cost of 800 and a strength of 400 give 800 / 100 = 8, then (816 + 128) / 256 = 3. The
    // first division drops its remainder.
    const int64_t value = (static_cast<int64_t>(cost / quarter) * 102 + 128) / 256;
    return static_cast<int32_t>(value & 0xFFFFFF);
}

// Returns the house's primary building if it passes all the tests, otherwise the last one that
// does, or null. With even_if_busy false, a primary building in radio contact is passed over like
// any other.
Building* UnitType::FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const {
    Building* found = nullptr;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || !b->IsLive() || b->IsOffMap() || b->owner != house) continue;
        if (b->Type()->product_kind != static_cast<uint8_t>(ObjectKind::UnitType)) continue;
        if (b->GetMission() == Mission::Selling) continue;
        // Each bit of owners stands for one design side. A value of 1017 has bits 1 and 2 clear,
        // so a building of design side 1 is skipped; the & 15 keeps the shift small.
        if ((owners & (1u << (b->design_side & 15))) == 0) continue;
        if (check_allowed && !SideMayBuild(house, HouseIdOf(b->design_side), *this)) continue;
        if (!even_if_busy && b->contact != nullptr) continue;
        if (b->HasCombatFlag(CombatFlag::kPrimary)) return b;
        found = b;
    }
    return found;
}

const UnitType* UnitTypeAt(int32_t id) { return MutableUnitTypeAt(id); }

// The id is narrowed to a signed byte before the range check, so 255 turns into -1 and gives null.
// The pointer leads into the shared table, and a change through it affects all vehicles of the
// type.
UnitType* MutableUnitTypeAt(int32_t id) {
    const int8_t index = static_cast<int8_t>(id);
    if (index < 0 || index >= kUnitTypeCount) return nullptr;
    return &Types[static_cast<size_t>(index)];
}

// Letter case is ignored, so "htnk" finds HTNK. A null or unknown name gives -1, which UnitTypeAt
// in turn answers with null.
int32_t UnitTypeFromName(const char* name) {
    if (name == nullptr) return -1;
    for (const UnitType& type : Types) {
        if (strcasecmp(type.IniName(), name) == 0) return type.id;
    }
    return -1;
}

// Takes the larger side, so a 40 by 24 shape gives 40. The floor of 8 also serves when there is no
// shape, so Dimensions never works from a size of zero.
int32_t UnitShapeSize(const uint8_t* shape) {
    if (shape == nullptr) return 8;
    const int32_t width = KeyframeWidth(shape);
    const int32_t height = KeyframeHeight(shape);
    const int32_t size = width > height ? width : height;
    return size < 8 ? 8 : size;
}

void LoadUnitShapes() {
    // Both the option and the mode must be on for creature shapes to load.
    const bool creature_mode = SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode;
    for (UnitType& type : Types) {
        char name[24];
        // Only buildable types get an icon; the icon field of the others is left as it was.
        if (type.HasCombatFlag(CombatTypeFlag::kBuildable)) {
            std::snprintf(name, sizeof name, "%sICON.SHP", type.IniName());
            type.icon = RetrieveMixData(name);
        }
        const uint8_t* shape = nullptr;
        // Outside that mode a creature's shape is set to null and its size becomes 8. A later call
        // with the mode on fills both in.
        if (!type.IsCreature() || creature_mode) {
            std::snprintf(name, sizeof name, "%s.SHP", type.IniName());
            shape = RetrieveMixData(name);
        }
        type.shape_data = shape;
        type.shape_size = UnitShapeSize(shape);
        // Must follow the line above, since it replaces the measured size: these two types use 26
        // whatever their shape, which Dimensions turns into 20 by 20.
        if (type.id == kRocketLauncher || type.id == kSamLauncher) type.shape_size = 26;
    }
    WakeShape = RetrieveMixData("WAKE.SHP");
}
