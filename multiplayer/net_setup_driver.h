#pragma once

#include "multiplayer/network_game.h"

// The network setup: the join dialog and, when the player starts a new game, the host dialog, in
// turn, until a game is set up or the player cancels. Game selection runs it after StartNetwork.

// The two dialogs, as the driver runs them.
class NetSetupDialogs {
  public:
    virtual ~NetSetupDialogs() = default;
    // 0 the game starts with this player joined, 1 the player hosts a new game, -1 cancelled.
    virtual int JoinDialog() = 0;
    // True when the hosted game was started, false when the host cancelled (back to joining).
    virtual bool HostDialog() = 0;
};

// True when a network game has been set up (its options then stand in the simulation's values, and
// the settings are saved), false when the player cancelled. During the setup stealth mode is off and
// queries are answered as the setup says; both flags are put back afterwards.
bool NetSetupDriver(NetworkGame& game, NetSetupDialogs& dialogs);
