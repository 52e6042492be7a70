#pragma once

#include <cstdint>

#include "world/game_state.h"

// The values that describe the players of the running game and what the frame step is asked to do. The game
// flow and the multiplayer setup write them; the event queues, the lockstep and the recording read them. They
// live here, in the simulation, because the simulation reads them and must not include the layers that set
// them.

inline bool IsMultiplayer() { return GameType != GameMode::Single; }

// The player index of a player id, -1 when no player has it.
int PlayerIndexOfId(uint8_t id);
