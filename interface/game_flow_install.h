#pragma once

// Fills the calls the simulation and the sound make up to the game flow (the texts, the background
// work, the end of the program, the game speed, the music of a scenario, the map's render) in one
// place; game initialisation runs it once after installing the world.
void InstallGameFlowServices();

// The start-up's whole install sequence: the world on the game's display chain, the map display's
// drawing answers, then the game flow's services.
void InstallGameServices();

// The part of it that changes the game's logic: delays counted in frames scaled by the game speed
// and the options' flags seen by the objects. Our tools install it to play a game as the game does.
void InstallGameOptionHooks();
