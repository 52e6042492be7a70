#pragma once

// For end-to-end test runs: the setting KORVALD_MISSION_RESULT, "win FRAME" or "lose FRAME", decides
// the running mission at that game frame as the sides would (the win or lose flag is set once). Unset,
// nothing happens.
void ApplyScriptedMissionResult();
