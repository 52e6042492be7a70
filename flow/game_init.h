#pragma once

#include "interface/run_files.h"

// The game's one-time start-up, run as the first step of the program loop once the timer, keyboard,
// sound and mouse are installed: the object pools, the palettes, the fonts, the cursor, the strings
// file, the data disc, the MIX archives (the small ones held in memory), the title picture and the
// one-time set-up of the display chain and of every object type. What it takes for the run stands in
// RunFiles (interface/run_files.h).

// True when the game is ready. Ends the program without a mouse driver (exit code 1) and when no
// data disc can be had (255).
bool InitGame(int argc, char** argv);
