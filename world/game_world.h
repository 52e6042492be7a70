#pragma once

#include <cstdint>

class TacticalMapBase;

// The start-up of the simulation: sizes every object pool, installs the global map object and fills
// every hook table that one part of the world or the objects keeps for another (sides, buildings,
// infantry, movement, combat, projectiles, animations, the map, the logic pass, the game check and
// the scenario's section readers). The game calls it once before the first scenario; headless tools
// and tests call it instead of the interface's start-up. The interface fills the hooks into itself
// (movies, boxes, sound, drawing) after this.
//
// `map` is the map object to install (the interface's display chain); null installs a headless
// tactical map of the world's own.
void InstallGameWorld(TacticalMapBase* map = nullptr);

// One frame of the main loop's world work, without input or drawing: the ground layer's sort pass,
// the logic pass, the event queue, the grace countdown, and the frame counter raised by one.
void RunGameFrame();

// The headless tactical map that InstallGameWorld installs when it is given none.
TacticalMapBase& HeadlessTacticalMap();
