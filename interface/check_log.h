#pragma once

// The check log: with KORVALD_CHECK_LOG naming a file, every game frame writes one line "FRAME CHECK"
// there (the frame counter after the frame, and the game check of the world in eight hexadecimal
// digits), so that two machines, or two runs, of one game can be compared line by line. Taking the
// check changes nothing of the game.

// Opens (creates) the file the setting names; nothing when it is unset. False when it cannot be
// written.
bool OpenFrameCheckLog();

// Writes the line of the frame just run; nothing while no log is open.
void WriteFrameCheck();

// Writes a line of another kind (not a frame: it does not begin with a digit); nothing while no log is
// open.
void WriteCheckNote(const char* text);

// Closes the log; its last line then tells the player's side as the game ended: "player credits C
// spent S harvested H buildings B infantry I units U" (the money on hand, the money spent, the mineral
// value harvested, and the buildings, soldiers and vehicles on the map), so that a run can be held
// against what its player did.
void CloseFrameCheckLog();
