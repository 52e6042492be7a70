#pragma once

#include <cstdint>

#include "core/surface.h"

// What is drawn over a selected combat object: the health bar, the four corner brackets and the
// pips. Positions are pixels of the view the object is drawn into; (x, y) is the object's centre and
// (w, h) its type's dimensions.

// Palette colours of the overlay.
constexpr uint8_t kHealthFrameColour = 12;
constexpr uint8_t kHealthGoodColour = 4;
constexpr uint8_t kHealthFairColour = 5;
constexpr uint8_t kHealthPoorColour = 8;
constexpr uint8_t kBracketColour = 15;

// Length in pixels of the filled part of a w-wide bar at a health ratio (256 = full strength).
int32_t HealthBarLength(int32_t w, int32_t ratio);
// Colour of the filled part: good, fair below 127, poor below 63.
uint8_t HealthBarColour(int32_t ratio);

// The bar: the two inner rows darkened through `shade` (none for null), a 4-row frame, and the fill.
void DrawHealthBar(PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ratio,
                   const uint8_t* shade);

// The corner brackets, a fifth of the size long; their top moves down 4 pixels below a health bar.
// Returns, through pip_x and pip_y, where the pips of the object go (5 right of the left edge, 3
// above the bottom).
void DrawSelectBrackets(PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, bool below_health_bar,
                        int32_t& pip_x, int32_t& pip_y);

// Frames of the pips shape.
constexpr int kPipEmpty = 0;
constexpr int kPipFull = 1;
constexpr int kPipPrimary = 2;
constexpr int kPipEngineer = 5;
constexpr int kPipCivilian = 6;
constexpr int kPipCommando = 7;
// Pixels between pips.
constexpr int32_t kPipSpacing = 3;
