#pragma once

// For end-to-end test runs: the setting KORVALD_MISSION_RESULT, "win FRAME" or "lose FRAME", decides
// every mission of the run through the game's own rules. From the running mission's FRAME-th frame on
// (its own count, which a saved game keeps), the forces of the sides that stand against the player
// ("win") or the player's own ("lose") are blown up through the ordinary damage path every frame,
// reinforcements and new production too, so that the scenario's "all destroyed" triggers spring once
// the start's grace is over and the win or lose sequence follows as it would after a battle. Unset,
// nothing happens.
void ApplyScriptedMissionResult();
