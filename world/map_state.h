#pragma once

#include <cstdint>

#include "core/vector.h"
#include "objects/object_pool.h"
#include "world/cell.h"
#include "world/display_list.h"

class Overlay;
class Smudge;
class Template;
class Terrain;
class Trigger;

// What the map level holds for one game (HACKING.md, "The lifetimes of the game's state"): the pools
// of the map's own objects, the draw layers and the logic list, the cells' triggers, and the owner an
// overlay or a smudge being placed hands on to its cells. ResetMapState puts it back as a game
// begins; ResetGameState (world/world_state.h) calls it. The names callers use stand for the members
// (TerrainPool is TheMap.terrain), so call sites read as they always did.
struct MapState {
    MapState();
    ~MapState();
    MapState(const MapState&) = delete;
    MapState& operator=(const MapState&) = delete;

    TypedPool<Terrain> terrain;
    // A template, a smudge and an overlay live only while they are put into their cells.
    TypedPool<Template> templates;
    TypedPool<Smudge> smudges;
    TypedPool<Overlay> overlays;
    DisplayLayer display_layers[kDisplayLayerCount];
    LogicList logic_list;
    // One trigger per cell, read only while the cell's trigger flag is set; sized with the cells.
    Vector<Trigger*> cell_triggers;
    // The owner the overlay being placed gives a wall's cell, and the one the smudge being laid gives
    // a bib's cells; no side outside a placement.
    HouseIdByte overlay_placement_owner = HouseId::kNone;
    HouseIdByte smudge_placement_owner = HouseId::kNone;
};
extern MapState TheMap;

// Empties the map's pools (their capacities stay), the draw layers and the logic list, and forgets
// the cells' triggers (the vector keeps its size).
void ResetMapState();
