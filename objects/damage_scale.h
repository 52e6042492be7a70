#pragma once

#include <cstdint>

// What one hit takes away from one object: `ModifyDamage` scales a weapon's raw damage by the warhead's
// effect on the target's armour and by the distance from the point of impact.

// The damage after armour and distance: (damage × modifier + 128), at most 24 bits, shifted right by 8;
// then shifted right once more by the distance shifted by the warhead's spread (0 to 16). No warhead, a
// warhead outside the table or an armour class outside 0 to 4 does nothing.
int32_t ScaleDamage(int32_t damage, int warhead, int armor, int32_t distance);

// ScaleDamage, and nothing at all while the game's no-damage option (bit 15) is on.
int32_t ModifyDamage(int32_t damage, int32_t warhead, int32_t armor, int32_t distance);
