#pragma once

// The program loop: `RunGame` initialises the game once and then alternates between game selection
// and play, the frames of a game running until it ends, with the dialogs the frames ask for between
// them.

// The program loop; returns when the player leaves or game initialisation fails.
void RunGame(int argc, char** argv);
