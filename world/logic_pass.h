#pragma once

#include <cstdint>

#include "world/display_layer.h"
#include "world/game_state.h"

// One frame of world logic, in this order: the periodic crates of a multiplayer game, every team's
// AI, the AI of every object of the logic list, the census of what each side owns, the growth of the
// mineral fields, every factory, and the AI of every active side (HouseType ids 0 to 9).

// The parts of the pass that belong to the teams, the cell map, the factories and the sides. They
// fill these in at start-up; tests fill them with recorders. A hook left null does nothing.

// The crate timer of a multiplayer game is `CrateDrops` (world/game_state.h).

// The scenario reset: stopped, start GameFrame, duration 0.
void StopCrateTimer();
// The crate pick-up: running from this frame, for one frame.
void StartCrateTimer();

constexpr int32_t kHouseAiSteps = 10;

void RunLogicPass(LogicList& logic);
