/*
 * Copies a rectangle from one view to another in scattered pixels, pairing a shuffled column order
 * with a shuffled row order that shifts by one on each pass. Both orders are made up front;
 * between the copies the passes pause or run background work.
 */
#include "interface/pixel_dissolve.h"

#include <utility>
#include <vector>

#include "core/draw_primitives.h"
#include "core/random.h"
#include "interface/background_work.h"
#include "interface/screen_animation.h"

namespace {

constexpr int32_t kWipeCentre = 160;

std::vector<int32_t> ShuffledRange(int32_t count) {
    std::vector<int32_t> order(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    // Swapping within the range keeps it a permutation, so no column or row is lost or doubled.
    for (int32_t i = 0; i < count; ++i) std::swap(order[i], order[RandomBetween(0, count - 1)]);
    return order;
}

void CopyPixel(const PixelView& source, PixelView& destination, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= source.Width() || y >= source.Height()) return;
    ViewWritePixel(destination, x, y, ViewReadPixel(source, x, y));
}

}  // namespace

void PixelDissolve(int32_t x, int32_t y, int32_t width, int32_t height, const PixelView& source,
                   PixelView& destination, int32_t pauses, DissolveWipe wipe) {
    if (width <= 0 || height <= 0) return;
    const std::vector<int32_t> columns = ShuffledRange(width);
    const std::vector<int32_t> rows = ShuffledRange(height);
    for (int32_t pass = 0; pass < height; ++pass) {
        if (pass & 1) {
            for (int32_t i = 0; i < pauses; ++i) AnimatedPause(1);
            AnimatedPause(0);
        } else {
            BackgroundCallback();
        }
        for (int32_t k = 0; k < width; ++k) {
            // Over all passes column slot k meets each row once: with height 3, k = 1 takes row
            // slots 1, 2 and 0.
            CopyPixel(source, destination, x + columns[k], y + rows[(pass + k) % height]);
        }
        if (wipe == DissolveWipe::kV) {
            // The tip is at row pass: pass 2 copies x 160 at row 2, 159 and 161 at row 1, 158 and
            // 162 at row 0.
            for (int32_t q = pass; q >= 0; --q) {
                CopyPixel(source, destination, kWipeCentre - (pass - q), q);
                CopyPixel(source, destination, kWipeCentre + (pass - q), q);
            }
        }
    }
}
