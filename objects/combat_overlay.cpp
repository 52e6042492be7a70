/*
 * Draws a selected object's overlay as a health bar along the top of a box centred on x, y and
 * brackets at the box's corners, both placed from the same centre and size so that they line up.
 */
#include "objects/combat_overlay.h"

#include <algorithm>

#include "core/draw_primitives.h"

int32_t HealthBarLength(int32_t w, int32_t ratio) {
    // The ratio counts in 256ths and 128 rounds to the nearest pixel: w 26 and ratio 128 give 3200
    // >> 8 = 12.
    const int64_t product = std::min<int64_t>(static_cast<int64_t>(w - 2) * ratio + 128, 0xFFFFFF);
    const int32_t length = static_cast<int32_t>(product >> 8);
    // Even a ratio of 0 keeps one pixel lit, and w - 2 keeps the fill inside the frame.
    return std::clamp(length, 1, std::max(w - 2, 1));
}

uint8_t HealthBarColour(int32_t ratio) {
    // Each bound belongs to the better colour: 63 is already fair, 127 already good.
    if (ratio < 63) return kHealthPoorColour;
    if (ratio < 127) return kHealthFairColour;
    return kHealthGoodColour;
}

void DrawHealthBar(PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ratio,
                   const uint8_t* shade) {
    const int32_t left = x - w / 2;
    const int32_t top = y - h / 2;
    ViewRemapRect(view, left + 1, top + 1, w - 1, 2, shade);
    ViewDrawBox(view, left, top, left + w - 1, top + 3, kHealthFrameColour);
    const int32_t length = HealthBarLength(w, ratio);
    ViewFillBox(view, left + 1, top + 1, left + length, top + 2, HealthBarColour(ratio));
}

void DrawSelectBrackets(PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, bool below_health_bar,
                        int32_t& pip_x, int32_t& pip_y) {
    const int32_t left = x - w / 2;
    const int32_t right = x + w / 2;
    // The bar's frame takes rows 0 to 3 of the box, so the brackets start at row 4.
    const int32_t top = y - h / 2 + (below_health_bar ? 4 : 0);
    const int32_t bottom = y + h / 2;
    const int32_t a = w / 5;
    const int32_t b = h / 5;
    ViewDrawLine(view, left, top, left + a, top, kBracketColour);
    ViewDrawLine(view, left, top, left, top + b, kBracketColour);
    ViewDrawLine(view, right, top, right - a, top, kBracketColour);
    ViewDrawLine(view, right, top, right, top + b, kBracketColour);
    ViewDrawLine(view, right, bottom, right - a, bottom, kBracketColour);
    ViewDrawLine(view, right, bottom, right, bottom - b, kBracketColour);
    ViewDrawLine(view, left, bottom, left + a, bottom, kBracketColour);
    ViewDrawLine(view, left, bottom, left, bottom - b, kBracketColour);
    pip_x = left + 5;
    pip_y = bottom - 3;
}
