#pragma once

#include <cstdint>

// Bevelled boxes in the twelve fixed colour styles of the interface, dialog backgrounds and the
// frames around text windows, all drawn on the current drawing surface.

struct BoxStyle {
    uint8_t fill;
    uint8_t shadow;      // bottom and right edges
    uint8_t highlight;   // top and left edges
    uint8_t corner;      // the bottom-left and top-right pixels
    uint8_t frameInset;  // the inner frame of DrawWindowFrame, 0 for none
};

constexpr int kBoxStyleCount = 12;

// clang-format off
constexpr BoxStyle kBoxStyles[kBoxStyleCount] = {
    //fill shadow highlight corner inset
    {  14,  15,  13,  14, 0},  // 0 small-font button pressed
    {  14,  13,  15,  14, 4},  // 1 small-font button
    {  10,  11,   9,  10, 1},  // 2
    {  13,  15,  12,  13, 1},  // 3
    {  13,  12,  15,  14, 0},  // 4 small-font button disabled
    {  14,  13,  15,  14, 0},  // 5
    { 141, 159, 140, 141, 0},  // 6 large-font button pressed, gauge and slider body
    { 141, 140, 159, 141, 4},  // 7 large-font button, gauge thumb
    {  13,  15,  12,  13, 0},  // 8
    {  13,  12,  14,  13, 0},  // 9 large-font button disabled
    {  12, 159, 159,  12, 1},  // 10 plain frame: list boxes, text fields
    {  12, 159, 159,  12, 0},  // 11 inset frame: dialog backgrounds
};
// clang-format on

constexpr int8_t kBoxPlainFrame = 10;
constexpr int8_t kBoxInsetFrame = 11;

enum class BoxFill { kNone, kFilled };

// A box covering x to x + width - 1 and y to y + height - 1, its fill colour first when filled. A style
// outside the table draws nothing.
void DrawBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style, BoxFill fill);

// DrawBox in the inset-frame style, filled.
void DrawDialogBackground(int32_t x, int32_t y, int32_t width, int32_t height);

// The rectangle of text window `window` drawn as a filled box, and when the style has a frame inset a
// second, unfilled box of the style that many pixels inside it. Nothing for a window outside the table.
void DrawWindowFrame(int32_t window, int32_t style);

// True while the current drawing surface is the visible screen.
bool DrawingOnScreen();

// Keeps the mouse cursor off a rectangle (corners included) of the visible screen while it lives; does
// nothing when the drawing goes elsewhere.
class CursorHiddenIn {
  public:
    CursorHiddenIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    ~CursorHiddenIn();
    CursorHiddenIn(const CursorHiddenIn&) = delete;
    CursorHiddenIn& operator=(const CursorHiddenIn&) = delete;

  private:
    bool hidden_;
};
