#pragma once

#include <cstdint>

// The title of a dialog box: two ornaments of "OPTIONS.SHP", chosen by the caption's text number, and
// between them the caption centred and underlined.

// The left ornament's frame of "OPTIONS.SHP" for a caption (the right one is the next frame).
int32_t CaptionOrnamentFrame(int32_t textNumber);

// Draws the ornaments of a box at (x, y), `width` wide, and for a text number other than 0 the caption
// on the current drawing surface.
void DrawDialogCaption(int32_t textNumber, int32_t x, int32_t y, int32_t width);
