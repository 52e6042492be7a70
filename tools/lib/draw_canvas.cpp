/*
 * Draws indexed-colour shapes with integer arithmetic into one row-by-row byte array. Apart from
 * Fill, the drawing methods write through Set, which clips, so a shape may run off the canvas.
 * Polygons take two steps: PolygonSpans turns corners into pixel runs, then the FillPolygon
 * template asks its shade function for the colour of each pixel. Colour 0 counts as empty, which
 * Outline, Stamp and the fill of Bevel depend on.
 */
#include "tools/lib/draw_canvas.h"

#include <algorithm>

uint8_t Ramp::Entry(int i) const {
    i = std::clamp(i, 0, count - 1);
    return static_cast<uint8_t>(first + step * i);
}

// The level splits into a ramp entry and a remainder in sixteenths, and the remainder decides how
// many of 16 neighbouring pixels take the next entry. With 8 entries, level 100 gives scaled 43,
// so index 2 and fraction 11: eleven pixels in sixteen get entry 3, the others entry 2. Level 255
// lands on the last entry with fraction 0.
uint8_t DitherRamp(const Ramp& ramp, int level, int x, int y) {
    static constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    level = std::clamp(level, 0, 255);
    const int scaled = level * (ramp.count - 1) * 16 / 255;  // sixteenths of a ramp step
    const int index = scaled / 16;
    const int fraction = scaled % 16;
    return ramp.Entry(index + (fraction > kBayer[y & 3][x & 3] ? 1 : 0));
}

// Finds the root one binary digit per pass, from the highest power of four not above n. For 10,
// bit starts at 4: n becomes 6 and root 4, then bit 1 leaves n at 1 and root at 3. For 0 the bit
// shifts out entirely and the result is 0.
uint64_t IntegerSqrt(uint64_t n) {
    uint64_t root = 0;
    uint64_t bit = uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

int32_t SinTurn(int angle) {
    // A quarter of a sine, 65 values of 4096 × sin(i × 90° / 64).
    static constexpr int16_t kQuarter[65] = {
        0,    101,  201,  301,  401,  501,  601,  700,  799,  897,  995,  1092, 1189, 1285, 1380, 1474, 1567,
        1660, 1751, 1842, 1931, 2019, 2106, 2191, 2276, 2359, 2440, 2520, 2598, 2675, 2751, 2824, 2896, 2967,
        3035, 3102, 3166, 3229, 3290, 3349, 3406, 3461, 3513, 3564, 3612, 3659, 3703, 3745, 3784, 3822, 3857,
        3889, 3920, 3948, 3973, 3996, 4017, 4036, 4052, 4065, 4076, 4085, 4091, 4095, 4096};
    // Wraps any angle into one turn, negative ones too: −64 becomes 192, whose sine is −4096. The
    // table holds both ends of the quarter, so the mirrored branches can reach index 64.
    angle &= 255;
    if (angle < 64) return kQuarter[angle];
    if (angle < 128) return kQuarter[128 - angle];
    if (angle < 192) return -kQuarter[angle - 128];
    return -kQuarter[256 - angle];
}

int32_t CosTurn(int angle) { return SinTurn(angle + 64); }

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Outside the canvas reads as 0, the empty colour, so Crop pads with empty pixels when its
// rectangle passes the edge.
uint8_t Canvas::At(int x, int y) const {
    return x >= 0 && x < width_ && y >= 0 && y < height_ ? pixels_[y * width_ + x] : 0;
}

void Canvas::Set(int x, int y, uint8_t colour) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[y * width_ + x] = colour;
}

void Canvas::Fill(uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void Canvas::FillRect(int x, int y, int width, int height, uint8_t colour) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) Set(column, row, colour);
}

void Canvas::Frame(int x, int y, int width, int height, uint8_t colour) {
    Bevel(x, y, width, height, colour, colour, 0);
}

// The dark edges go first and the light loops stop one pixel short, which leaves the top right and
// bottom left corners dark.
void Canvas::Bevel(int x, int y, int width, int height, uint8_t light, uint8_t dark, uint8_t fill) {
    if (fill != 0) FillRect(x, y, width, height, fill);
    for (int column = x; column < x + width; ++column) Set(column, y + height - 1, dark);
    for (int row = y; row < y + height; ++row) Set(x + width - 1, row, dark);
    for (int column = x; column < x + width - 1; ++column) Set(column, y, light);
    for (int row = y; row < y + height - 1; ++row) Set(x, row, light);
}

// Bresenham's line with one error term for every direction. Both tests use the value from before
// the step, so both can pass and move diagonally. Both end points are drawn.
void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int twice = 2 * error;
        if (twice >= dy) error += dy, x0 += sx;
        if (twice <= dx) error += dx, y0 += sy;
    }
}

void Canvas::VerticalGradient(int x, int y, int width, int height, const Ramp& ramp, int top, int bottom) {
    for (int row = 0; row < height; ++row) {
        // A single row takes `top`, which also avoids dividing by zero. Four rows from 0 to 255
        // get levels 0, 85, 170 and 255.
        const int level = height > 1 ? top + (bottom - top) * row / (height - 1) : top;
        for (int column = 0; column < width; ++column)
            Set(x + column, y + row, DitherRamp(ramp, level, x + column, y + row));
    }
}

void Canvas::Circle(int cx, int cy, int radius, uint8_t colour, bool filled) {
    // r² + r stands in for (r + ½)², so the edge is rounded to the nearest pixel. At radius 2 the
    // ring keeps squared distances 3 to 6: (2, 0) and (2, 1) are in, (1, 1) and (2, 2) are out.
    const int outer = radius * radius + radius;
    const int inner = (radius - 1) * (radius - 1) + (radius - 1);
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            const int d = x * x + y * y;
            if (d <= outer && (filled || d > inner)) Set(cx + x, cy + y, colour);
        }
    }
}

// Appends three numbers per run: row, first column and the column after the last. Fewer than three
// corners add nothing.
void Canvas::PolygonSpans(std::span<const SubPoint> corners, std::vector<int32_t>& spans) const {
    if (corners.size() < 3) return;
    int32_t top = corners[0].y;
    int32_t bottom = corners[0].y;
    for (const SubPoint& p : corners) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    const int firstRow = std::max(0, (top + kSub / 2) / kSub - 1);
    const int lastRow = std::min(height_ - 1, bottom / kSub + 1);
    std::vector<int32_t> crossings;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int32_t sy = row * kSub + kSub / 2;  // the row's pixel centres
        crossings.clear();
        for (size_t i = 0; i < corners.size(); ++i) {
            const SubPoint& a = corners[i];
            const SubPoint& b = corners[(i + 1) % corners.size()];
            // Each edge includes its upper end and excludes its lower one, so a corner exactly on
            // the centre line is not counted twice and crossings come in pairs. Level edges never
            // match, which keeps the divisor below from being zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
                const int64_t x = a.x + static_cast<int64_t>(b.x - a.x) * (sy - a.y) / (b.y - a.y);
                crossings.push_back(static_cast<int32_t>(x));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x × 16 + 8 lies in [left, right).
            const int32_t left = (crossings[i] - kSub / 2 + kSub - 1) / kSub;
            // Both ends round up to the next pixel centre. Crossings at 24 and 56 give left 1 and
            // right 3, so pixels 1 and 2 are filled, and a neighbour sharing the edge at 56 starts
            // with pixel 3.
            const int32_t right = (crossings[i + 1] - kSub / 2 + kSub - 1) / kSub;
            if (right > left) spans.insert(spans.end(), {row, std::max(0, left), std::min(width_, right)});
        }
    }
}

void Canvas::FillPolygon(std::span<const SubPoint> corners, const Ramp& ramp, int level) {
    FillPolygon(corners, [&](int x, int y) { return DitherRamp(ramp, level, x, y); });
}

void Canvas::Outline(uint8_t colour) {
    // The test needs the picture as it was: against the live pixels, each new outline pixel would
    // count as shape and the outline would spread right and down.
    const std::vector<uint8_t> before = pixels_;
    auto was = [&](int x, int y) {
        return x >= 0 && x < width_ && y >= 0 && y < height_ && before[y * width_ + x] != 0;
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (was(x, y)) continue;
            if (was(x - 1, y) || was(x + 1, y) || was(x, y - 1) || was(x, y + 1)) Set(x, y, colour);
        }
    }
}

void Canvas::Stamp(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height_; ++row)
        for (int column = 0; column < source.width_; ++column)
            if (const uint8_t c = source.At(column, row)) Set(x + column, y + row, c);
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) out.Set(column, row, At(x + column, y + row));
    return out;
}
