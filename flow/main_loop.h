#pragma once

#include <cstdint>

#include "core/timer.h"
#include "interface/front_end_state.h"
#include "interface/game_options.h"

// The frame. `MainLoop` runs one frame: the game's logic once, then the wait for the frame time, during
// which input, drawing, the palette animation and the background work go on at full rate. The program
// loop around the frames is `RunGame` (flow/program_loop.h).
// The flags and the game speed it reads stand in the run's and the game's state (QuitRequested,
// RestartRequested, GameSessionRunning, FrameTickCountdown) and in the options (GameSpeed).

// One frame; true when the game is over.
bool MainLoop();

// One pass of play: the display chain's input, the key it left handled as a command (the chat line
// first), and a render. The frame's wait runs it, and so does the lockstep's wait for the other players.
void InputAndRender();

// The waiting part of a frame.
void WaitForFrameEnd();

// One step of the palette animation of the current palette: colour 255 pulses between 16 and 63 every 7
// ticks, colours 32 to 38 rotate every 15 ticks.
void CyclePalette();

// Puts the palette animation back to its start (both steps due, the pulse falling).
void ResetPaletteCycle();

// Listens for the window's close; called once by the program entry.
void ListenForQuit();

// The end of a network or serial game that is being played, as the program loop ends one (the check
// log's network line, the serial sign-off); nothing when no game is being played.
void EndRunningGameSession();
