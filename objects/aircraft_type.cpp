/*
 * Builds the static table of aircraft types and answers what the game asks of one: its pips, its
 * cells, its repair price and the building that makes it. Types is filled from kRows at program
 * start, and a type's id is its place in that array, so lookups by id simply index it.
 * LoadAircraftShapes fills in the artwork pointers later, which is why the array is not const and
 * why it must run before anything is drawn.
 */
#include "objects/aircraft_type.h"

#include <strings.h>
#include <array>
#include <cstdio>
#include <utility>

#include "core/mix_archive.h"
#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/type_flag_byte.h"
#include "objects/type_table.h"
#include "world/house.h"

const void* LeftRotorShape = nullptr;
const void* RightRotorShape = nullptr;

namespace {

constexpr int8_t kNone = kNoWeapon;
constexpr uint8_t kFixed = AircraftFlag::kFixedWing;
constexpr uint8_t kBit1 = AircraftFlag::kBit1;
constexpr uint8_t kRotor = AircraftFlag::kRotor;
constexpr uint8_t kBit3 = AircraftFlag::kBit3;
constexpr int32_t kHelipadBit = 1 << 9;

// clang-format off
const std::array<AircraftTypeRow, kAircraftTypeCount> kRows = {{
    // name   text tech prereq       str sight cost owners weapons      arm spd turn ammo own flags                    A   C   obj   combat
    {"TRAN",  95,  6,   kHelipadBit, 90,  0, 1500, 1019, kNone, kNone, 2, 30, 5, 0,  kBit1 | kRotor | kBit3,          98, 80, 0x8E, 0x380},
    {"A10",   96,  99,  0,           60,  0, 800,  1019, 19,    kNone, 2, 40, 5, 3,  kFixed,                         0,  1,  0x8A, 0x100},
    {"HELI",  108, 6,   kHelipadBit, 125, 0, 1200, 1018, 1,     kNone, 3, 40, 4, 15, kRotor,                         10, 80, 0x8E, 0x1A1},
    {"C17",   97,  99,  0,           25,  0, 800,  1019, kNone, kNone, 2, 40, 5, 0,  kFixed,                         0,  1,  0x82, 0x300},
    {"ORCA",  109, 6,   kHelipadBit, 125, 0, 1200, 1017, 4,     kNone, 3, 40, 4, 6,  0,                              10, 80, 0x8E, 0x1A1},
}};
// clang-format on

CombatTraits TraitsOf(int8_t id, const AircraftTypeRow& row) {
    // The values are matched to CombatTraits by position, so this order must follow that struct,
    // not the columns of the row.
    return CombatTraits{id,
                        row.combat_flags,
                        row.sight,
                        row.cost,
                        row.scenario_level,
                        row.tech_level,
                        row.prerequisites,
                        row.target_value,
                        row.speed,
                        row.ammo,
                        row.owners,
                        row.primary,
                        row.secondary};
}

// The rows must stay in the order of the AircraftId constants, because AircraftTypeAt uses the id
// as the index.
std::array<AircraftType, kAircraftTypeCount> Types =
    TypesOfRows<AircraftType, int8_t, kAircraftTypeCount>(kRows);

constexpr int16_t kOwnCell[] = {0, kCellListEnd};
// Offsets on a map 64 cells wide: -64 is the cell above and -63 the one above and to the right.
// The aircraft's own cell is left out, as kOwnCell has it.
constexpr int16_t kNeighbours[] = {-63, -64, -65, -1, 1, 63, 64, 65, kCellListEnd};

}  // namespace

// The object flag byte unpacked (bit 7, the AI's, holds for every combat type anyway).
AircraftType::AircraftType(int8_t type_id, const AircraftTypeRow& row)
    : CombatType(row.text, row.name, TraitsOfFlagByte(row.object_flags), row.strength, row.armour,
                 TraitsOf(type_id, row)),
      own_flags(row.own_flags),
      rate_of_turn(row.rate_of_turn) {}

int32_t AircraftType::MaxPips() const {
    // The cargo plane is a transporter too, but it shows no pips: only the transport helicopter
    // counts its passengers.
    if (IsTransporter() && !IsFixedWing()) return MaxPassengers();
    // Five is the length of a full bar, not a count of rounds: HELI with 15 rounds and A10 with 3
    // both answer 5.
    return HasPrimaryWeapon() ? 5 : 0;
}

GameObject* AircraftType::CreateObject(HouseId house) const { return CreateAircraft(id, house); }

const int16_t* AircraftType::OccupyCellList(bool /*placement*/) const { return kOwnCell; }

const int16_t* AircraftType::OverlapCellList() const { return kNeighbours; }

// About 102/256 (0.4) of the cost per half point of strength, with 128 added to round to nearest.
// TRAN: half is 45, 1500 / 45 gives 33, 33 * 102 + 128 = 3494, and 3494 / 256 gives 13. A strength
// below 2 would divide by zero, so it answers 0 first.
int32_t AircraftType::RepairCost() const {
    const int32_t half = max_strength / 2;
    if (half == 0) return 0;
    int64_t value = static_cast<int64_t>(cost / half) * 102 + 128;
    if (value > 0xFFFFFF) value = 0xFFFFFF;
    return static_cast<int32_t>(value / 256);
}

Building* AircraftType::FindFactory(HouseId house, bool check_allowed) const {
    Building* found = nullptr;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || b->IsOffMap() || b->owner != house) continue;
        if (b->GetMission() == Mission::Selling) continue;
        // The & 15 keeps the shift within the 16-bit owner mask. HELI's 1018 has bit 0 clear, so a
        // factory of design side 0 is passed over.
        if ((owners & (1u << (b->design_side & 15))) == 0) continue;
        if (b->Type()->product_kind != static_cast<uint8_t>(ObjectKind::AircraftType)) continue;
        if (check_allowed && !SideMayBuild(house, HouseIdOf(b->design_side), *this)) continue;
        // Tested last, so a primary factory that fails a check above is skipped like the others.
        if (b->HasCombatFlag(CombatFlag::kPrimary)) return b;
        found = b;
    }
    return found;
}

const AircraftType* AircraftTypeAt(int32_t id) {
    // Just the low byte counts: 255 becomes -1 and gives null, 256 becomes 0 and gives the first
    // type.
    const int8_t index = static_cast<int8_t>(id);
    if (index < 0 || index >= kAircraftTypeCount) return nullptr;
    return &Types[static_cast<size_t>(index)];
}

int32_t AircraftTypeFromName(const char* name) {
    if (name == nullptr) return -1;
    for (const AircraftType& type : Types) {
        if (strcasecmp(type.IniName(), name) == 0) return type.id;
    }
    // AircraftTypeAt turns this -1 into null, so the result can be handed on to it unchecked.
    return -1;
}

void LoadAircraftShapes() {
    for (AircraftType& type : Types) {
        char name[24];
        std::snprintf(name, sizeof name, "%sICON.SHP", type.IniName());
        type.icon = RetrieveMixData(name);
        std::snprintf(name, sizeof name, "%s.SHP", type.IniName());
        type.shape_data = RetrieveMixData(name);
    }
    LeftRotorShape = RetrieveMixData("LROTOR.SHP");
    RightRotorShape = RetrieveMixData("RROTOR.SHP");
}
