#pragma once

#include "interface/background_work.h"

// How much of the front end stands above the simulation.
enum class FrontEndScope {
    Game,          // the whole game
    MapPicture,    // a tool's picture of the battlefield: the map's drawing only
    GameSpeedRun,  // a tool's run that plays as the game does: the map's drawing and the game speed
};

// Fills the front end's table (the simulation's calls up to the screen, the sidebar, the radar, the
// boxes, the movies and the game flow) whole, for the scope; the entries outside the scope keep their
// null forms.
void InstallFrontEnd(FrontEndScope scope);

// The table of the interface's calls to the program loop and the multiplayer games, as the game
// fills it; InstallGameFlowServices installs it, a test that runs those levels may install it too.
const ProgramLoopServices& GameProgramLoopServices();

// The front end's whole install above the world: the sound engine's questions of the player's options
// and texts, the front end's table, the interface's table of the program loop and the multiplayer
// games, the battle screen's placement cursor and the selection's voices.
// Game initialisation runs it once after installing the world.
void InstallGameFlowServices();

// The start-up's whole install sequence: the world on the game's display chain, then the front end.
void InstallGameServices();
