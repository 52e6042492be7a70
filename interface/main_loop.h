#pragma once

#include <cstdint>

#include "core/timer.h"
#include "interface/front_end_state.h"

// The program loop and the frame. `RunGame` initialises the game once and then alternates between game
// selection and play; `MainLoop` runs one frame: the game's logic once, then the wait for the frame
// time, during which input, drawing, the palette animation and the background work go on at full rate.

// The game speed in ticks of the 60 Hz clock per frame (4: 15 frames a second).
constexpr int32_t kDefaultGameSpeed = 4;
// The options' game speed under the name the frame uses.
extern int32_t& GameSpeed;
// Set by the options menu's abort box; run after win and lose.
inline bool& RestartRequested = TheFrontEndGame.restart_requested;
// Set when the window was closed: the game ends and the program loop returns.
inline bool& QuitRequested = TheFrontEndRun.quit_requested;
// The countdown of the frame, on the global tick clock: set to the game speed at every frame's start.
inline TickCountdown& FrameTickCountdown = TheFrontEndRun.frame_countdown;

// The program loop; returns when the player leaves or game initialisation fails.
void RunGame(int argc, char** argv);

// One frame; true when the game is over.
bool MainLoop();

// One pass of a dialog's loop for the game behind it: in a multiplayer game one frame (true when
// the game ended, and the dialog closes), in single play the background work.
bool DialogGamePass();

// The waiting part of a frame.
void WaitForFrameEnd();

// One step of the palette animation of the current palette: colour 255 pulses between 16 and 63 every 7
// ticks, colours 32 to 38 rotate every 15 ticks.
void CyclePalette();

// Puts the palette animation back to its start (both steps due, the pulse falling).
void ResetPaletteCycle();

// Listens for the window's close; called once by the program entry.
void ListenForQuit();

// True while the program loop plays a game (its frames run, a dialog may be open over them).
inline bool& GameSessionRunning = TheFrontEndGame.session_running;
// The end of a network or serial game that is being played, as the program loop ends one (the check
// log's network line, the serial sign-off); nothing when no game is being played.
void EndRunningGameSession();
