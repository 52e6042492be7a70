#pragma once

#include <cstdint>

// The values that describe the running game and its players. The game flow and the multiplayer
// setup write them; the event queues, the lockstep and the recording read them. They live here, in
// the simulation, because the simulation reads them and must not include the layers that set them.

// The game frame counter: 0 when a game is started from the menu, restored from a saved game, raised
// by one by the main loop each game frame.
extern uint32_t GameFrame;

// 0 single player, 1 modem, 2 null-modem cable, 3 IPX network.
enum class GameKind : uint8_t { Single = 0, Modem = 1, NullModem = 2, Network = 3 };
extern uint8_t GameType;
inline bool IsMultiplayer() { return GameType != 0; }

// 1 while a game runs; cleared to end it (the main loop leaves at the end of the frame).
extern int32_t GameInProgress;

// 0 none, 1 open the options menu (set by an OPTIONS event), 2 open the surrender dialog.
extern uint8_t DialogRequest;

// The 32 option bits shared by all machines, changed only by the SPECIAL event.
extern uint32_t SpecialOptions;

// The pool index of the local player's side; every event this machine makes carries it.
extern uint8_t PlayerHouseIndex;

// The players of a multiplayer game in player order (index 0 is the host): each a player id byte,
// colour in the high nibble and side in the low nibble. `PlayerHouseOfIndex` holds the pool index
// of each player's side, in the same order.
constexpr int kMaxPlayers = 6;
extern uint8_t PlayerId;
extern int32_t PlayerCount;
extern uint8_t PlayerIds[kMaxPlayers];
extern uint8_t PlayerHouseOfIndex[kMaxPlayers];

// The player index of a player id, -1 when no player has it.
int PlayerIndexOfId(uint8_t id);

// The recording switches of the game flow: the frame steps write each frame's events while RecordOn
// and read them back instead of running the game type's step while PlaybackOn.
extern int32_t RecordOn;
extern int32_t PlaybackOn;
