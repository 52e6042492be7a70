/*
 * Draws boxes from the style table and keeps the mouse cursor away from drawing on the visible
 * screen. DrawWindowFrame turns a text window into pixels, holds a CursorHiddenIn over it and
 * leaves the drawing to DrawBox. DrawBox does not hide the cursor itself, so a caller drawing on
 * the screen has to hold the guard.
 */
#include "interface/box_drawing.h"

#include "core/draw_primitives.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "core/text_window.h"

// Surfaces are compared by address, so another view of the same pixels does not count as the
// screen.
bool DrawingOnScreen() {
    return CurrentDrawSurface != nullptr &&
           (CurrentDrawSurface == &VisiblePage || CurrentDrawSurface == &ScreenSurface);
}

// The answer is taken once and kept, so the destructor shows the cursor exactly when the
// constructor hid it, even if the drawing surface changes in between.
CursorHiddenIn::CursorHiddenIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : hidden_(DrawingOnScreen()) {
    if (hidden_) MouseHideInRect(x1, y1, x2, y2);
}

CursorHiddenIn::~CursorHiddenIn() {
    if (hidden_) MouseShowInRect();
}

void DrawBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style, BoxFill fill) {
    if (CurrentDrawSurface == nullptr || style < 0 || style >= kBoxStyleCount) return;
    PixelView& view = *CurrentDrawSurface;
    const BoxStyle& colours = kBoxStyles[style];
    // Both far edges are inclusive: x 10 with width 20 ends at 29.
    const int32_t right = x + width - 1;
    const int32_t bottom = y + height - 1;
    if (fill == BoxFill::kFilled) ViewFillBox(view, x, y, right, bottom, colours.fill);
    if (style == kBoxPlainFrame) {
        ViewDrawBox(view, x, y, right, bottom, colours.highlight);
    } else if (style == kBoxInsetFrame) {
        ViewDrawBox(view, x + 1, y + 1, right - 1, bottom - 1, colours.highlight);
    } else {
        ViewDrawLine(view, x, bottom, right, bottom, colours.shadow);
        ViewDrawLine(view, right, y, right, bottom, colours.shadow);
        ViewDrawLine(view, x, y, right, y, colours.highlight);
        ViewDrawLine(view, x, y, x, bottom, colours.highlight);
        // Written after the lines, because a shadow and a highlight line cross at each of these
        // two pixels.
        ViewWritePixel(view, x, bottom, colours.corner);
        ViewWritePixel(view, right, y, colours.corner);
    }
}

void DrawDialogBackground(int32_t x, int32_t y, int32_t width, int32_t height) {
    DrawBox(x, y, width, height, kBoxInsetFrame, BoxFill::kFilled);
}

void DrawWindowFrame(int32_t window, int32_t style) {
    if (window < 0 || window >= kTextWindowCount || style < 0 || style >= kBoxStyleCount) return;
    const TextWindow& w = TextWindows[window];
    const int32_t x = w.x * kTextWindowColumnPixels;
    const int32_t width = w.width * kTextWindowColumnPixels;
    const CursorHiddenIn cursor(x, w.y, x + width - 1, w.y + w.height - 1);
    DrawBox(x, w.y, width, w.height, style, BoxFill::kFilled);
    // An inset of 4 takes 4 pixels from every side, so a window 100 pixels wide gets an inner box
    // of 92.
    const int32_t inset = kBoxStyles[style].frameInset;
    if (inset != 0)
        DrawBox(x + inset, w.y + inset, width - 2 * inset, w.height - 2 * inset, style, BoxFill::kNone);
}
