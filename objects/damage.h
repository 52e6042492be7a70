#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/damage_scale.h"

// What a hit really takes away beyond one object's own loss (`ModifyDamage`, objects/damage_scale.h):
// `ExplosionDamage` spreads one explosion over the objects of its cell and the eight around it, and over
// the cell's mineral and wall.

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
