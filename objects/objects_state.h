#pragma once

#include <cstdint>

#include "core/vector.h"
#include "objects/object_pool.h"

class Aircraft;
class Anim;
class Building;
class Bullet;
struct Factory;
class GameObject;
class Infantry;
class Unit;

// What the objects level holds for one game (HACKING.md, "The lifetimes of the game's state"): the
// pools of its classes, the selection and the building on the placement cursor. ResetObjectsState puts
// it back as a game begins; ResetGameState (world/world_state.h) calls it. The names callers use stand
// for the members (UnitPool is TheObjects.units), so call sites read as they always did.
struct ObjectsState {
    ObjectsState();
    ~ObjectsState();
    ObjectsState(const ObjectsState&) = delete;
    ObjectsState& operator=(const ObjectsState&) = delete;

    TypedPool<Unit> units;
    TypedPool<Factory> factories;
    TypedPool<Infantry> infantry;
    TypedPool<Bullet> bullets;
    TypedPool<Building> buildings;
    TypedPool<Anim> anims;
    TypedPool<Aircraft> aircraft;
    // The selected objects.
    GrowingVector<GameObject*> selected;
    // While non-zero, placing an object skips its cell test (raised around a forced placement).
    int32_t forced_placement = 0;
    // The building the player is placing, null none.
    GameObject* pending_placement = nullptr;
};
extern ObjectsState TheObjects;

// Empties the pools of the objects level (their capacities stay) and the selection.
void ResetObjectsState();
