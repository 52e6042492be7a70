#pragma once

#include "world/save_game.h"

// The pool blocks of a saved game, for save_game.cpp. The object classes and the sides cannot share
// one file (their headers each name the side ids their own way), so the object pools' table lives
// apart from the rest.

struct PoolSlot {
    bool (*save)(RecordStream&);
    bool (*load)(RecordStream&);
    void (*encode)();
    void (*decode)();
};

// The fifteen pool blocks in file order: House, TeamType, Team, Trigger, Aircraft, Anim, Building,
// Bullet, Infantry, Overlay, Smudge, Template, Terrain, Unit, Factory.
constexpr int32_t kSavedPoolCount = 15;
// Every entry but House (slot 0, left empty): this library's pools, the hooked pools of
// SaveGameHooks, and an empty block for the pools nothing keeps between frames.
void SavedObjectPools(PoolSlot out[kSavedPoolCount]);
// Resets every object pool a saved game holds (giving this library's pools their capacity first)
// and the hooked ones.
void ResetObjectPools();
