#pragma once

// The keep-alive work that the main loop and every wait loop call on each pass: the music stream and
// the speech queue, and in a multiplayer game the transport (the IPX manager and one message of the
// global channel, or the serial link).

#include "interface/front_end_state.h"

class SerialLink;

// The serial link of the running modem or null-modem game: set as the serial menu opens the game's
// port, cleared where a choice of the menu ends without a game (its connection closed); null while
// there is none.
inline SerialLink*& ActiveSerialLink = TheFrontEndRun.serial_link;

// Callable from any loop at any time, before a game too. In a network game it services the program's
// IPX manager and, unless the set-up screens run (they read the global channel themselves), hands one
// global-channel message to the network game's play handling.
void BackgroundCallback();
