#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The drawing library of the demo set's art: an indexed canvas, lines, outlines and polygons filled
// with shades of a palette ramp, picked with an ordered dither so that any level between two ramp
// entries shows as a pattern of both. All arithmetic is integer, so the same art comes out on every
// machine.

// A run of palette entries from light to dark (first, first + 1, ... or first, first − 1, ...).
struct Ramp {
    uint8_t first = 0;
    uint8_t count = 1;
    int8_t step = 1;

    uint8_t Entry(int i) const;  // clamped to the ramp
};

// Common ramps of the palette layout (tools/data/palette.txt).
namespace ramps {
constexpr Ramp kGrey{40, 8, 1};
constexpr Ramp kBrown{48, 16, 1};
constexpr Ramp kSand{64, 8, 1};
constexpr Ramp kGrass{72, 8, 1};
constexpr Ramp kFoliage{80, 16, 1};
constexpr Ramp kRock{96, 16, 1};
constexpr Ramp kSteel{128, 7, 1};
constexpr Ramp kPaleSteel{144, 8, 1};
constexpr Ramp kSide{176, 8, 1};  // the side colours: house remaps change only 176 to 191
constexpr Ramp kBlue{200, 7, 1};
constexpr Ramp kRed{127, 8, -1};
constexpr Ramp kDark{255, 16, -1};  // the dark neutral ramp, lightest first
constexpr Ramp kWarm{233, 7, 1};
}  // namespace ramps

constexpr uint8_t kShadowColour = 4;  // the one colour the shadow tables darken the ground with

// A point in sixteenths of a pixel.
struct SubPoint {
    int32_t x = 0;
    int32_t y = 0;
};
constexpr int32_t kSub = 16;

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height, uint8_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& Pixels() { return pixels_; }

    uint8_t At(int x, int y) const;
    void Set(int x, int y, uint8_t colour);  // clipped

    void Fill(uint8_t colour);
    void FillRect(int x, int y, int width, int height, uint8_t colour);
    void Frame(int x, int y, int width, int height, uint8_t colour);
    // A bevelled box: light top and left edges, dark bottom and right, `fill` inside (0 leaves it).
    void Bevel(int x, int y, int width, int height, uint8_t light, uint8_t dark, uint8_t fill);
    void Line(int x0, int y0, int x1, int y1, uint8_t colour);
    // Levels 0 (the ramp's first, lightest entry) to 255 (its last) dithered over the rectangle,
    // running from `top` at the first row to `bottom` at the last.
    void VerticalGradient(int x, int y, int width, int height, const Ramp& ramp, int top, int bottom);
    void Circle(int cx, int cy, int radius, uint8_t colour, bool filled);

    // Fills the polygon (any number of corners, in sixteenths of a pixel, even-odd rule, pixel centres
    // inside) with the colour `shade(x, y)` gives for each pixel.
    template <typename Shade>
    void FillPolygon(std::span<const SubPoint> corners, Shade shade);
    // The same with one dithered level of a ramp.
    void FillPolygon(std::span<const SubPoint> corners, const Ramp& ramp, int level);
    // A one-pixel outline in `colour` around every non-zero pixel, on pixels that are 0.
    void Outline(uint8_t colour);
    // Copies the non-zero pixels of `source` with its top left at (x, y).
    void Stamp(const Canvas& source, int x, int y);
    // The rectangle cut out.
    Canvas Crop(int x, int y, int width, int height) const;

  private:
    void PolygonSpans(std::span<const SubPoint> corners, std::vector<int32_t>& spans) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// The entry of `ramp` for level 0 to 255 at pixel (x, y): levels between two entries are dithered
// with a 4 × 4 ordered pattern.
uint8_t DitherRamp(const Ramp& ramp, int level, int x, int y);

// The integer square root (the largest r with r × r <= n).
uint64_t IntegerSqrt(uint64_t n);

// Integer sine and cosine of 256ths of a full turn, scaled by 4096.
int32_t SinTurn(int angle);
int32_t CosTurn(int angle);

template <typename Shade>
void Canvas::FillPolygon(std::span<const SubPoint> corners, Shade shade) {
    std::vector<int32_t> spans;
    PolygonSpans(corners, spans);
    for (size_t i = 0; i + 2 < spans.size(); i += 3) {
        const int y = spans[i];
        for (int x = spans[i + 1]; x < spans[i + 2]; ++x) Set(x, y, shade(x, y));
    }
}
