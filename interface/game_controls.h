#pragma once

#include <cstdint>

// The game controls dialog: the game speed and the edge-scroll rate on two sliders, and the way to the
// visual controls (brightness, color, contrast and tint of the palette) and the sound controls. A
// speed change travels as a game event, so that every machine of a multiplayer game changes speed at
// the same frame; the settings file is written when the dialog closes by a button.

// The sliders show 6 - the setting: the slowest speed (6) at the left, the fastest (0) at the right.
constexpr int32_t kControlsSliderTop = 6;

void GameControlsDialog();

// Changes apply at once through the options' setters; nothing is saved here.
void PictureSettingsDialog();
