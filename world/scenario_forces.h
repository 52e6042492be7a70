#pragma once

#include <cstdint>

// The sides of a multiplayer game and their starting forces, which a scenario's read hands out
// (world/scenario.h). The forces are placed with PlaceNearCell (objects/game_object.h).

// False when the sides cannot be handed out (more players than sides, a colour outside 0-5).
bool AssignMultiplayerHouses();
void DropUnusedMultiHouses();
void DrawHuntTimers();
// False when no playable cell is left for a start (empty bounds, or bounds off the grid).
bool CreateStartingForces();

void SpreadStartPositions(const int16_t* cells, int32_t n, int16_t* out);
int32_t FarthestStartCell(const int16_t* chosen, int32_t chosen_count, const int16_t* candidates,
                          int32_t candidate_count);

// The starting-force rows: a build level and, for each of the two sides, a count and a type id.
struct StartingForceRow {
    uint32_t level;
    int32_t count[2];
    uint8_t type[2];
};
extern const StartingForceRow kStartingUnitRows[8];
extern const StartingForceRow kStartingInfantryRows[5];
// The repeat count of each row from 0 to `last` when `share` is dealt out one at a time.
void DealStartingShares(int32_t share, int32_t last, int32_t* repeats);
// The last row whose level is at most the build level.
int32_t LastRowForLevel(const StartingForceRow* rows, int32_t count, int32_t level);
// The multiplier of a side's forces.
int32_t StartingForceMultiplier(bool computer, bool bases, int32_t house_count, int32_t player_count);
