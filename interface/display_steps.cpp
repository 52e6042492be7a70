/*
 * Passes the game flow's input, render and redraw steps to the installed map, skipping them when
 * there is none, and copies the hidden page to the screen.
 */
#include "interface/display_steps.h"

#include "core/mouse.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "world/cell_map.h"
#include "world/tactical_map.h"

TacticalMap* GameDisplayChain() { return nullptr; }

void DisplayInput(int32_t& key, int32_t& x, int32_t& y) {
    // Cleared first, so that without a map the caller gets no key and position (0, 0).
    key = 0;
    x = 0;
    y = 0;
    if (GameMap != nullptr) GameMap->GetInput(key, x, y);
}

void DisplayRender() {
    if (GameMap != nullptr) GameMap->Render();
}

void FlagDisplayRedraw(bool complete) {
    if (GameMap != nullptr) GameMap->FlagToRedraw(complete);
}

void CopyHiddenPageToScreen() {
    MouseHide();
    DrawRoutineTable.blitToScreen(HiddenPage, ScreenSurface, 0, 0, 0, 0, kScreenPixelWidth,
                                  kScreenPixelHeight, 0);
    MouseShow();
}
