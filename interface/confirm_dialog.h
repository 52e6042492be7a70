#pragma once

#include <cstdint>

// A modal yes-or-no question over the running game, sized to its text. "No" is the default: it is
// highlighted first, Esc answers it, and so does a click outside the box.

// The box and its buttons as the dialog lays them out for a text (wrapped in place in `buffer`).
struct ConfirmLayout {
    int32_t x, y, width, height;
    int32_t buttonWidth, buttonY;
    int32_t yesX, noX;
};
constexpr int32_t kConfirmBufferSize = 448;
constexpr int32_t kConfirmTextWidth = 200;
ConfirmLayout LayOutConfirmDialog(char (&buffer)[kConfirmBufferSize], const char* text);

// True for yes, false for no.
bool ConfirmDialog(const char* text);
bool ConfirmDialogById(int32_t textNumber);
