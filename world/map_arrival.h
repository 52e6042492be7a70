#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "world/house_id.h"

class CellMap;

// Where arrivals enter the map for a house: a map edge, a sea lane, a beach, the air, or somewhere in
// sight of the player. Most sources start at a random point so that arrivals spread along the edge.

enum class EdgeSource : uint8_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
    Shipping = 4,
    Beach = 5,
    Air = 6,
    Visible = 7,
    EnemyBase = 8,
    HomeBase = 9,
    Ocean = 10,
};
constexpr int32_t kEdgeSourceCount = 11;
// The name a scenario uses for a source, null outside the table.
const char* EdgeSourceName(int32_t source);
// The reinforcement source (0 North to 10 Ocean) of a name, compared without regard to case; -1 for
// null or a name not in the table.
int32_t SourceFromName(const char* name);

// What the search needs of the tactical view and the scenario besides the map.
struct ArrivalView {
    CellNumber view_cell = 0;  // the view's top-left cell
    int32_t view_width = 0;    // in 1/256 cell
    int32_t view_height = 0;
    int32_t air_waypoint = -1;  // the cell of waypoint 27, below 1 when not set
    int32_t theater = 0;
    HouseId player_house = HouseId::kNone;
};

// The searches that would repeat without end on a crowded map give up after this many tries.
constexpr int32_t kArrivalSearchTries = 64;

// The entry cell for a house and a source, 0 when none is found.
CellNumber FindEdgeCell(const CellMap& map, const ArrivalView& view, HouseId house, int32_t source);

// Cells near a cell on the map in use (GameMap), kept inside its bounds: `distance` cells in one of
// the eight directions (0 north, clockwise; another direction stays put), and a cell moved by up to
// `distance` columns and rows at random.
int32_t CellInDirection(int32_t cell, int32_t direction, int32_t distance);
int32_t JitterCell(int32_t cell, int32_t distance);
