#pragma once

#include <cstdint>

// The score screen's pictures of what each side lost: for the first faction two growing bars per
// topic, for the second faction a row of infantry falling as the counts rise and a building
// collapsing while a commando runs past. Each counts its numbers up in the current font colour map,
// ticks "BEEPY6.AUD" at each step and hurries when a key is waiting. They draw on the screen with
// the hidden page holding the screen's background.

// The background colour of the score screens' figures.
constexpr uint8_t kScoreBackground = 12;

// Prints min(value, limit) with the printf format at (x, y) of the screen, in the current font
// colour map on background colour 12.
void PrintScoreCount(const char* format, int32_t value, int32_t limit, int32_t x, int32_t y);

// Two bars at (172, y) and (172, y + 12): the first `a` long in the yellow shape, the second `b` in
// the red one, with their numbers at x 297.
void DrawCasualtyBars(const uint8_t* yellow, const uint8_t* red, int32_t a, int32_t b, int32_t y);
// Counts d, e and f (first faction, second faction, civilians) as falling figures in the 54 × 34
// panel at (266, 88), numbers at x 248.
void ShowInfantryCasualties(int32_t d, int32_t e, int32_t f);
// The building scene in the 64 × 48 canvas at (256, 128), then the counts of buildings lost (first
// faction, second faction, civilians) at x 264.
void ShowBuildingCollapse(int32_t first, int32_t second, int32_t civilians);

// Bar lengths in pixels for counts a and b: 5 a casualty below 20, else the larger is 119.
struct CasualtyBarLengths {
    int32_t a;
    int32_t b;
};
CasualtyBarLengths CasualtyBarLength(int32_t a, int32_t b);
