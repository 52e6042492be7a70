#pragma once

#include <cstdint>

#include "core/surface.h"

// Drawing primitives on linear views: fills, pixels, clipped lines and outlines, block copies between
// views and between a view and a plain buffer, recolouring through a remap table, rectangle clipping,
// and the copy of the hidden page to the screen that writes only what changed. Coordinates are pixel
// positions inside the view; colours are palette indexes; colour 0 is transparent where a copy skips
// it.

// Fills the whole view.
void ViewClear(PixelView& view, uint8_t colour);
// Fills the box between two corners (both included, in either order), clipped to the view.
void ViewFillBox(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// Fills a size × size square at x, y; only the top-left pixel is tested against the view.
void FillViewSquare(int32_t x, int32_t y, uint8_t colour, int32_t size, PixelView& view);

// One pixel, when x and y (taken unsigned) lie inside the view; a read outside gives 0.
void ViewWritePixel(PixelView& view, int32_t x, int32_t y, uint8_t colour);
uint8_t ViewReadPixel(const PixelView& view, int32_t x, int32_t y);

// A line clipped to the view, both end points drawn.
void ViewDrawLine(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// A rectangle outline of four clipped lines; the colour is taken as its low byte.
void ViewDrawBox(PixelView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);

// ViewBlit flags.
constexpr uint32_t kBlitTransparent = 1;  // source colour 0 leaves the destination unchanged

// Copies a w × h block at sx, sy of `source` to dx, dy of `destination`, clipped to both views; a
// clipped edge moves the source and the destination together. Overlapping blocks in one buffer copy
// as memmove would.
void ViewBlit(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
              int32_t w, int32_t h, uint32_t flags);

// Copies the part of the w × h block at x, y that lies inside the view into `buffer`, whose rows are
// w bytes apart and whose top-left stands for x, y. Nothing when w × the clipped height exceeds
// `length`.
void ViewToBuffer(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* buffer,
                  uint32_t length);
// The mirror: the part of a w-wide buffer block that falls inside the view is copied to x, y.
void BufferToView(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer, PixelView& view);

// Replaces every pixel of the clipped rectangle by its table entry; nothing for a null table.
void ViewRemapRect(PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* table);

// Clips a rectangle to an area: −1 when nothing is left, 0 when it was inside, 1 when clipped.
int ClipRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t areaWidth, int32_t areaHeight);
// Moves a rectangle back inside an area; true when either axis was outside (x or y of 0 counts as
// outside and stays 0).
bool KeepRectInside(int32_t& x, int32_t& y, int32_t w, int32_t h, int32_t areaWidth, int32_t areaHeight);

// What the changed-bytes copy needs of the mouse cursor; the mouse fills it in at start-up.
struct ShadowBlitCursor {
    int (*hideCount)();  // 0 while the cursor is shown
    void (*hide)();
    void (*show)();
    int (*top)();     // the cursor's top row: mouse y − hot-spot y
    int (*height)();  // the cursor image's height
};
void SetShadowBlitCursor(const ShadowBlitCursor* cursor);

// Copies the w × rows block at x, y of `source` to the same place of the screen whose top-left pixel
// is *screen (same pitch as the source), writing only the words and bytes that differ from `shadow`,
// the packed copy of what the screen holds (w × rows bytes), and updating the shadow. The mouse
// cursor is hidden before the first write to a row it covers and shown again at the end.
void ShadowBlitToScreen(int32_t x, int32_t y, int32_t w, int32_t rows, const PixelView& source,
                        uint8_t* const* screen, uint8_t* shadow);
