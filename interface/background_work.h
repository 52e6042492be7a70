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

// What the interface's loops ask of the levels above it: the program loop's frame and the multiplayer
// games' share of the waits. The program's install fills the table whole (InstallGameFlowServices);
// until then every entry is the null form named beside it, which is how a program without those
// levels behaves: the tools' headless runs keep the null forms, as they run no dialog and no wait of
// a multiplayer game. Callers never test an entry; tests may install a table of their own.
struct ProgramLoopServices {
    // One frame of the running game, as the program loop runs it; true when the game is over. The
    // null form runs none and answers that the game is over.
    bool (*game_frame)();
    // The network game's share of the background work in a network game: its IPX manager's service
    // and, unless the set-up screens run, one global-channel message handed to its play handling.
    // The null form does nothing.
    void (*service_network)();
    // The serial game's keep-alive while a score screen waits for a key in a serial game. The null
    // form does nothing.
    void (*serial_score_keep_alive)();
};
const ProgramLoopServices& ProgramLoop();
const ProgramLoopServices& NullProgramLoopServices();
void InstallProgramLoopServices(const ProgramLoopServices& services);

// One pass of a dialog's loop for the game behind it: in a multiplayer game one frame (true when
// the game ended, and the dialog closes), in single play the background work.
bool DialogGamePass();
