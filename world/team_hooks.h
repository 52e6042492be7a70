#pragma once

// Fills every hook that the sides, the objects, the buildings, the map and the logic pass leave for
// the teams, the triggers, the base plan and the reinforcements. The game start-up calls both.
void InstallTeamHooks();
void InstallTriggerHooks();
