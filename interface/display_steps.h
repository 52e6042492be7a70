#pragma once

#include <cstdint>

class TacticalMap;

// The steps the game flow takes through the map display object: the object itself, one input step
// and one render step. The battle screen's chain of display levels fills them in; until it stands, the
// world's own tactical map serves (it takes keys but draws nothing).

// The map display object InitGame installs; null installs the world's headless tactical map.
TacticalMap* GameDisplayChain();

// Takes the next key and the mouse position through the installed map's input step; the key code is
// 0 when nothing waits.
void DisplayInput(int32_t& key, int32_t& x, int32_t& y);

// Renders the installed map: every display level into the hidden page, then onto the screen.
void DisplayRender();

// Flags the installed map for a redraw; complete asks for a complete one.
void FlagDisplayRedraw(bool complete);

// Copies the hidden page's 320 × 200 picture to the screen, the mouse cursor hidden meanwhile.
void CopyHiddenPageToScreen();
