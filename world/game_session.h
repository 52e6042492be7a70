#pragma once

#include <cstdint>

#include "world/game_state.h"

// The values that describe the players of the running game and what the frame step is asked to do. The game
// flow and the multiplayer setup write them; the event queues, the lockstep and the recording read them. They
// live here, in the simulation, because the simulation reads them and must not include the layers that set
// them.

inline bool IsMultiplayer() { return GameType != GameMode::Single; }

// 0 none, 1 open the options menu (set by an OPTIONS event), 2 open the surrender dialog.
extern uint8_t DialogRequest;

// The pool index of the local player's side; every event this machine makes carries it.
extern uint8_t PlayerHouseIndex;

// The players of a multiplayer game in player order (index 0 is the host): each a player id byte,
// colour in the high nibble and side in the low nibble. `PlayerHouseOfIndex` holds the pool index
// of each player's side, in the same order.
// The tables hold 8 entries, room beyond the 6 players a game can have.
constexpr int kMaxPlayers = 6;
constexpr int kPlayerTableSize = 8;
extern uint8_t PlayerId;
extern int32_t PlayerCount;
extern uint8_t PlayerIds[kPlayerTableSize];
extern uint8_t PlayerHouseOfIndex[kPlayerTableSize];

// The player index of a player id, -1 when no player has it.
int PlayerIndexOfId(uint8_t id);

// The recording switches of the game flow: the frame steps write each frame's events while RecordOn
// and read them back instead of running the game type's step while PlaybackOn.
extern int32_t RecordOn;
extern int32_t PlaybackOn;
