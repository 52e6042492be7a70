#pragma once

// Fills the calls the simulation and the sound make up to the game flow (the texts, the background
// work, the end of the program, the game speed, the music of a scenario, the map's render) in one
// place; game initialisation runs it once after installing the world.
void InstallGameFlowServices();
