#pragma once

#include <array>
#include <cstdint>

// The two constant tables of combat. A weapon row says which projectile a weapon fires, how hard it
// hits, how often and how far; a warhead row (carried by every projectile type) says how the damage
// falls off with distance, whether it breaks walls, and how much of it each armour class lets through.

// One weapon, indexed by weapon id.
struct WeaponInfo {
    int8_t projectile;  // the projectile type it fires
    uint8_t damage;     // handed to the projectile as its strength
    uint8_t rearm;      // game frames between shots
    int32_t range;      // 1/256 cell
    int8_t sound;       // sound effect of the shot, -1 none
    uint8_t muzzle;     // animation type made at the muzzle, kNoMuzzle none
};

constexpr uint8_t kNoMuzzle = 255;
constexpr int kNoWeapon = -1;

// The muzzle animations with eight variants in consecutive ids (north, north-east ... north-west).
constexpr uint8_t kMuzzleFlameN = 14;
constexpr uint8_t kMuzzleChemN = 22;
constexpr uint8_t kMuzzleGunfire = 34;
constexpr uint8_t kMuzzleMinigun = 50;

// The weapon whose range doubles in single-player games.
constexpr int kWeaponLongMissile = 21;

constexpr int kWeaponCount = 25;

// clang-format off
constexpr std::array<WeaponInfo, kWeaponCount> WeaponTable = {{
    // projectile damage rearm range sound muzzle
    {0,  125, 40,  1408, 57,  kNoMuzzle},       //  0 RAMGUN2
    {16, 25,  50,  1024, 45,  kMuzzleMinigun},  //  1 GUN8
    {1,  1,   7,   448,  41,  kNoMuzzle},       //  2 GUN18
    {1,  15,  20,  512,  51,  kNoMuzzle},       //  3 MGUN2
    {7,  30,  60,  1024, 33,  kNoMuzzle},       //  4 BAZOOK1
    {8,  35,  50,  512,  40,  kMuzzleFlameN},   //  5 FLAMER2
    {8,  50,  50,  512,  40,  kMuzzleFlameN},   //  6 FLAMER2
    {9,  80,  70,  512,  40,  kMuzzleChemN},    //  7 FLAMER2
    {11, 50,  60,  832,  73,  kNoMuzzle},       //  8 TOSS
    {2,  25,  60,  1024, 66,  kMuzzleGunfire},  //  9 TNKFIRE3
    {2,  30,  50,  1216, 67,  kMuzzleGunfire},  // 10 TNKFIRE4
    {2,  40,  80,  1216, 68,  kMuzzleGunfire},  // 11 TNKFIRE6
    {2,  40,  60,  1536, 68,  kMuzzleGunfire},  // 12 TNKFIRE6
    {4,  75,  80,  1280, 58,  kNoMuzzle},       // 13 ROCKET1
    {5,  75,  80,  1536, 58,  kNoMuzzle},       // 14 ROCKET1
    {3,  150, 65,  1536, 65,  kMuzzleGunfire},  // 15 TNKFIRE2
    {1,  15,  30,  1024, 50,  kMuzzleMinigun},  // 16 MGUN11
    {4,  60,  35,  1920, 59,  kNoMuzzle},       // 17 ROCKET2
    {4,  60,  40,  1664, 59,  kNoMuzzle},       // 18 ROCKET2
    {10, 100, 20,  1152, -1,  kNoMuzzle},       // 19 (silent)
    {12, 200, 90,  1920, 54,  kNoMuzzle},       // 20 OBELRAY1
    {6,  50,  50,  1920, 59,  kNoMuzzle},       // 21 ROCKET2, doubled in single play
    {15, 100, 200, 2560, 58,  kNoMuzzle},       // 22 ROCKET1
    {17, 100, 30,  384,  106, kNoMuzzle},       // 23 DINOATK1
    {18, 155, 30,  384,  106, kNoMuzzle},       // 24 DINOATK1
}};
// clang-format on

// One warhead, indexed by the warhead id of a projectile type.
struct WarheadInfo {
    int32_t spread;                   // the distance from impact is shifted right by its low five bits
    int32_t walls;                    // 1: damages any wall overlay
    int32_t wooden_walls;             // 1: damages wooden walls
    int32_t third_flag;               // read by nothing
    std::array<uint8_t, 5> modifier;  // armour classes 0 to 4, in 1/256 of the damage
};

constexpr int kNoWarhead = -1;
constexpr int kWarheadCount = 12;
constexpr int kArmorClassCount = 5;

// clang-format off
constexpr std::array<WarheadInfo, kWarheadCount> WarheadTable = {{
    // spread walls wooden third  armour 0    1    2    3    4
    {2,   0, 0, 0, {255, 128, 144, 64,  64}},   //  0
    {6,   1, 1, 1, {224, 192, 144, 64,  255}},  //  1
    {6,   1, 1, 0, {64,  192, 192, 255, 128}},  //  2
    {8,   0, 1, 1, {224, 255, 176, 64,  128}},  //  3
    {4,   0, 0, 0, {255, 255, 255, 255, 255}},  //  4
    {7,   1, 1, 1, {255, 255, 192, 192, 192}},  //  5
    {4,   0, 0, 0, {255, 32,  32,  16,  16}},   //  6
    {4,   0, 0, 0, {255, 32,  32,  16,  16}},   //  7
    {4,   0, 0, 0, {255, 8,   8,   8,   8}},    //  8
    {255, 0, 0, 0, {255, 1,   1,   1,   1}},    //  9
    {1,   1, 1, 0, {255, 192, 128, 32,  8}},    // 10
    {1,   1, 1, 0, {255, 192, 128, 32,  8}},    // 11
}};
// clang-format on

// The row of a weapon id, null for kNoWeapon or any id outside the table.
constexpr const WeaponInfo* WeaponAt(int weapon) {
    return weapon >= 0 && weapon < kWeaponCount ? &WeaponTable[weapon] : nullptr;
}

// The row of a warhead id, null for kNoWarhead (also written 255) or any id outside the table.
constexpr const WarheadInfo* WarheadAt(int warhead) {
    return warhead >= 0 && warhead < kWarheadCount ? &WarheadTable[warhead] : nullptr;
}

// The threat a weapon carries: (range >> 4) × damage / rearm, 0 for no weapon.
constexpr int32_t WeaponThreat(int weapon) {
    const WeaponInfo* w = WeaponAt(weapon);
    if (w == nullptr || w->rearm == 0) return 0;
    return (w->range >> 4) * w->damage / w->rearm;
}

// A weapon's range in 1/256 cell, 0 for no weapon; weapon 21 reaches twice as far in single play.
constexpr int32_t WeaponRangeOf(int weapon, bool single_play) {
    const WeaponInfo* w = WeaponAt(weapon);
    if (w == nullptr) return 0;
    // Every range test reads this: the game mode only for the one weapon it changes.
    if (weapon != kWeaponLongMissile) return w->range;
    return single_play ? w->range * 2 : w->range;
}

// Whether a warhead can damage a wall overlay, given whether the wall is wooden.
constexpr bool WarheadBreaksWall(int warhead, bool wooden) {
    const WarheadInfo* w = WarheadAt(warhead);
    return w != nullptr && (w->walls != 0 || (wooden && w->wooden_walls != 0));
}
