#pragma once

#include <cstdint>

class TacticalMapBase;

// The steps the game flow takes through the map display object: the object itself, one input step
// and one render step, each through the battle screen's chain of display levels.

// The map display object InitGame installs as the world's map.
TacticalMapBase* GameDisplayChain();

// Takes the next key and the mouse position through the installed map's input step; the key code is
// 0 when nothing waits.
void DisplayInput(int32_t& key, int32_t& x, int32_t& y);

// Renders the installed map: every display level into the hidden page, then onto the screen.
void DisplayRender();

// Flags the installed map for a redraw; complete asks for a complete one.
void FlagDisplayRedraw(bool complete);

// Copies the hidden page's 320 × 200 picture to the screen, the mouse cursor hidden meanwhile.
void CopyHiddenPageToScreen();
