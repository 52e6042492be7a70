#pragma once

#include <cstdint>

// The screens of a multiplayer game's set-up, as game selection runs them.

class NetworkGame;

// The game-type dialog (and, for a serial game, the serial menu): the GameType chosen, 0 cancelled,
// 1 modem, 2 null-modem, 3 network.
int32_t MultiplayerTypeDialog();

// Starts the network and runs the join and host dialogs until a game is set up; false when the
// network cannot start, the set-up fails or the player cancels.
bool NetworkGameSetup();

// The end of a network game: the sign-off to everyone, the network stopped and the lockstep left
// without a transport.
void EndNetworkGame();

// The network set-up's two dialogs over a network game (the program's own, or a test's machine), on
// the visible screen over the title picture. The join dialog: 0 the game starts with this player
// joined, 1 the player hosts a new game, -1 cancelled. The host dialog: true when the game was
// started, false when the host cancelled. Both end as cancelled when no input can come any more.
int32_t NetJoinDialog(NetworkGame& game);
bool NetHostDialog(NetworkGame& game);
