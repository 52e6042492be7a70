#pragma once

#include <cstdint>

// The screens of a multiplayer game's set-up, as game selection runs them.

// The game-type dialog (and, for a serial game, the serial menu): the GameType chosen, 0 cancelled,
// 1 modem, 2 null-modem, 3 network.
int32_t MultiplayerTypeDialog();

// Starts the network and runs the join and host dialogs until a game is set up; false when the
// network cannot start, the set-up fails or the player cancels.
bool NetworkGameSetup();
