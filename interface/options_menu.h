#pragma once

#include <cstdint>

// The options menu over the game screen: load, save and delete a saved game (surrender in a
// multiplayer game), the game controls, abort the mission, resume, and replay the briefing. In a
// multiplayer game the game runs on behind it and the load, save and briefing buttons are not there.

// The menu's buttons in table order: id (1 to 7), text number and y.
struct OptionsButtonRow {
    int32_t id;
    int32_t text;
    int32_t multiplayer_text;  // 0: not shown in a multiplayer game
    int32_t y;
};
constexpr int kOptionsButtonCount = 7;
constexpr OptionsButtonRow kOptionsButtons[kOptionsButtonCount] = {
    {1, 53, 0, 71},    // load a saved game
    {2, 54, 0, 82},    // save the game
    {3, 55, 677, 93},  // delete a saved game; surrender
    {4, 59, 59, 104},  // game controls
    {5, 63, 63, 115},  // abort the mission
    {6, 61, 61, 135},  // resume
    {7, 636, 0, 135},  // replay the briefing
};

// One shown button as the menu lays it out.
struct OptionsButtonPlace {
    int32_t id, text, x, y, width;
};
// The shown buttons in list order, for a single or a multiplayer game; returns how many.
int LayOutOptionsMenu(bool multiplayer, OptionsButtonPlace (&places)[kOptionsButtonCount]);

// Runs the menu until it closes.
void OptionsMenu();
