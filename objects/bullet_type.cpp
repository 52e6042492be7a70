/*
 * Holds the fixed table of projectile rows and, during static initialisation, turns it into the
 * array of BulletType records. A record is found by its place in the table, so the order of the
 * rows is part of the data: moving one changes what its id means. BulletTypeAt hands out read-only
 * pointers into the array, and LoadBulletShapes later gives the visible records their shapes.
 */
#include "objects/bullet_type.h"

#include <array>
#include <cstdio>
#include <utility>

#include "objects/anim_type.h"
#include "objects/type_table.h"

namespace {

// Each number is a bit position, not a mask: Bits({4, 8}) gives 0x0010 | 0x0100 = 0x0110.
// Positions past 15 are lost in the cast to 16 bits.
constexpr uint16_t Bits(std::initializer_list<int> bits) {
    uint16_t value = 0;
    for (int bit : bits) value = static_cast<uint16_t>(value | (1u << bit));
    return value;
}

// Explosion animations by id: PIFF 12, PIFFPIFF 13, VEH-HIT3 6, VEH-HIT1 4, VEH-HIT2 1 (the first
// type of that name), ART-EXP1 7, FRAG1 2, NAPALM2 9, NAPALM3 10, ATOMSFX 60.
// clang-format off
constexpr std::array<BulletTypeRow, kBulletTypeCount> kRows = {{
    {"50cal",    Bits({4, 8}),                    255, 8,  12, 0,  0,  0},
    {"50cal",    Bits({4, 8}),                    255, 0,  12, 0,  0,  0},
    {"120mm",    Bits({8}),                       100, 2,  6,  0,  0,  0},
    {"120mm",    Bits({0, 1, 8, 9}),              30,  1,  7,  0,  0,  0},
    {"DRAGON",   Bits({0, 2, 6, 7, 9, 10, 11}),   60,  1,  2,  5,  7,  0},
    {"DRAGON",   Bits({0, 2, 6, 7, 9, 10, 11}),   60,  1,  2,  7,  9,  0},
    {"MISSILE",  Bits({0, 2, 6, 7, 11}),          100, 2,  4,  10, 0,  0},
    {"DRAGON",   Bits({0, 2, 6, 7, 10, 11}),      60,  2,  1,  5,  3,  0},
    {"FLAME",    Bits({4, 7}),                    40,  3,  -1, 0,  12, 12},
    {"FLAME",    Bits({4, 7}),                    40,  1,  -1, 0,  12, 12},
    {"BOMBLET",  Bits({0, 3, 8, 10}),             12,  3,  9,  0,  24, 24},
    {"BOMB",     Bits({0, 1, 8, 9, 10}),          12,  1,  1,  0,  0,  0},
    {"Laser",    Bits({0, 4, 8}),                 255, 4,  -1, 0,  0,  0},
    {"ATOMICUP", Bits({0, 8}),                    100, 1,  2,  0,  0,  0},
    {"ATOMICDN", Bits({0, 8}),                    100, 1,  60, 0,  0,  0},
    {"MISSILE",  Bits({0, 6, 7}),                 40,  3,  10, 10, 10, 0},
    {"50cal",    Bits({0, 4, 8}),                 255, 1,  13, 0,  0,  0},
    {"GORE",     Bits({4, 8}),                    255, 10, -1, 0,  0,  0},
    {"CHEW",     Bits({4, 8}),                    255, 11, -1, 0,  0,  0},
}};
// clang-format on

std::array<BulletType, kBulletTypeCount> Types = TypesOfRows<BulletType, uint8_t, kBulletTypeCount>(kRows);

}  // namespace

// Stored bits 1 and 4, indestructible, run every frame; no name text, strength or armour.
BulletType::BulletType(uint8_t type_id, const BulletTypeRow& row)
    : ObjectType(0, row.name,
                 {.stored_bit1 = true, .stored_bit4 = true, .indestructible = true, .runs_ai = true}, 0, 0),
      bullet_flags(row.flags),
      id(type_id),
      speed(row.speed),
      warhead(row.warhead),
      explosion(row.explosion),
      turn(row.turn),
      arming(row.arming),
      fuse(row.fuse) {}

const BulletType* BulletTypeAt(int32_t id) {
    // Only the low byte counts: 255 turns into −1 and gives null, while 256 turns into 0 and gives
    // the first record.
    const int8_t index = static_cast<int8_t>(id);
    if (index < 0 || index >= kBulletTypeCount) return nullptr;
    return &Types[static_cast<size_t>(index)];
}

void LoadBulletShapes() {
    for (BulletType& type : Types) {
        if (type.HasBulletFlag(BulletFlag::kInvisible)) continue;
        // The longest names in the table have eight letters, so with .SHP and the terminator they
        // take 13 of the 16 bytes; a longer name would be cut short.
        char name[16];
        std::snprintf(name, sizeof name, "%s.SHP", type.IniName());
        type.shape_data = LoadLooseOrArchivedShape(name);
    }
}
