#pragma once

#include <cstdint>

#include "objects/coordinate.h"

// What a hit really takes away. `ModifyDamage` scales a weapon's raw damage by the warhead's effect on
// the target's armour and by the distance from the point of impact; `ExplosionDamage` spreads one
// explosion over the objects of its cell and the eight around it, and over the cell's mineral and wall.

// The damage after armour and distance: (damage × modifier + 128), at most 24 bits, shifted right by 8;
// then shifted right once more by the distance shifted by the warhead's spread (0 to 16). No warhead, a
// warhead outside the table or an armour class outside 0 to 4 does nothing.
int32_t ScaleDamage(int32_t damage, int warhead, int armor, int32_t distance);

// ScaleDamage, and nothing at all while the game's no-damage option (bit 15) is on.
int32_t ModifyDamage(int32_t damage, int32_t warhead, int32_t armor, int32_t distance);

class GameObject;

// The most objects one explosion damages.
constexpr int32_t kExplosionVictims = 32;
// Objects at this distance from the explosion or farther are not hurt (1.5 cells).
constexpr int32_t kExplosionReach = 384;

// Damages the objects standing in the cell under the coordinate and in its eight neighbours (each
// once, the source skipped, at most 32), takes mineral away from the centre cell and damages a wall
// there that the warhead can break. A cell number past the map does nothing.
void ExplosionDamage(Coordinate coord, int32_t damage, GameObject* source, int32_t warhead);
// Tests watch every explosion as it reaches ExplosionDamage, before it spreads; null stops watching.
void WatchExplosions(void (*watcher)(Coordinate coord, int32_t damage, GameObject* source, int32_t warhead));
