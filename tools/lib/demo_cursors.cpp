/*
 * Draws the cursor pictures from geometry and packs them into one shape file. MakeCursorFile asks
 * CursorFrame for each number in turn, CursorFrame picks a drawing function and turns the number
 * into its animation phase, and that function returns a finished Canvas. No state is shared, so a
 * frame depends on its number alone. Within a drawing the order matters: shapes are laid down
 * first, Outline then edges them, and whatever is drawn later lies on top without an edge.
 */
#include "tools/lib/demo_cursors.h"

#include <array>

#include "tools/lib/demo_art.h"
#include "tools/lib/shape_file_writer.h"

namespace {

using colours::kBlack;
using colours::kWhite;

constexpr int kCentreX = 15;
constexpr int kCentreY = 12;

// The canvas for drawings built around the centre point: 31 columns put column 15 exactly in the
// middle, while 24 rows leave twelve above row 12 and eleven below.
Canvas Centred() { return Canvas(31, 24); }

// A filled polygon in whole pixels, outlined in black afterwards by the caller.
void Polygon(Canvas& canvas, std::initializer_list<std::array<int, 2>> corners, uint8_t colour) {
    std::vector<SubPoint> points;
    for (const auto& c : corners) points.push_back({c[0] * kSub, c[1] * kSub});
    canvas.FillPolygon(points, [colour](int, int) { return colour; });
}

// A point of a circle around the centre: angle in 256ths of a turn, clockwise from north.
std::array<int, 2> Around(int angle, int radius) {
    // The sine and cosine are in 4096ths, so adding 2048 before dividing rounds to a pixel.
    // Around(0, 9) is (15, 3) and Around(64, 9) is (24, 12); y is subtracted because rows count
    // downwards.
    return {kCentreX + (SinTurn(angle) * radius + 2048) / 4096,
            kCentreY - (CosTurn(angle) * radius + 2048) / 4096};
}

Canvas Arrow(bool small) {
    // The corners start at (1, 1), which keeps row 0 and column 0 free for the outline.
    Canvas c(small ? 8 : 12, small ? 11 : 17);
    if (small) {
        Polygon(c, {{1, 1}, {1, 9}, {3, 7}, {5, 10}, {6, 9}, {5, 6}, {7, 6}}, kWhite);
    } else {
        Polygon(c, {{1, 1}, {1, 15}, {4, 12}, {7, 16}, {9, 15}, {7, 11}, {11, 11}}, kWhite);
    }
    c.Outline(kBlack);
    return c;
}

// Scroll arrow n (0 north, clockwise) with its tip on the hot spot of its row; `blocked` draws the
// arrow that cannot scroll, dark red with a bar across.
Canvas ScrollArrow(int n, bool blocked) {
    static constexpr int kTips[8][2] = {{15, 0},  {29, 0}, {29, 12}, {29, 23},
                                        {15, 23}, {0, 23}, {0, 13},  {0, 0}};
    Canvas c(30, 24);
    const int tipX = kTips[n][0];
    const int tipY = kTips[n][1];
    // Unit direction from the tip back into the cursor, in 4096ths.
    const int angle = n * 32 + 128;
    const int32_t dx = SinTurn(angle);
    const int32_t dy = -CosTurn(angle);
    // Maps arrow coordinates to the canvas: `along` runs from the tip down the shaft, `across` to
    // its side. The extra kSub / 2 puts the tip in the middle of its pixel. For arrow 0, at(9, 8)
    // lies nine rows below the tip and eight columns to its left.
    auto at = [&](int along, int across) {
        return SubPoint{tipX * kSub + kSub / 2 + (dx * along - dy * across) * kSub / 4096,
                        tipY * kSub + kSub / 2 + (dy * along + dx * across) * kSub / 4096};
    };
    std::vector<SubPoint> head = {at(0, 0), at(9, 8), at(9, 3), at(17, 3), at(17, -3), at(9, -3), at(9, -8)};
    const uint8_t fill = blocked ? colours::kRed : kWhite;
    c.FillPolygon(head, [fill](int, int) { return fill; });
    c.Outline(kBlack);
    // Drawn after the outline so that the bar stays a plain white stroke over the finished arrow.
    if (blocked) {
        const SubPoint a = at(5, -9);
        const SubPoint b = at(13, 9);
        c.Line(a.x / kSub, a.y / kSub, b.x / kSub, b.y / kSub, kWhite);
    }
    return c;
}

// Four arrowheads pointing at the centre, `gap` pixels out.
Canvas MoveCross(int gap, int size, uint8_t colour) {
    Canvas c = Centred();
    for (int side = 0; side < 4; ++side) {
        // The tip is nearer the centre than the two base corners, which makes each head point
        // inwards. With gap 3 and size 6 the tips are 3 pixels out and the bases 9.
        const auto tip = Around(side * 64, gap);
        const auto left = Around(side * 64 - 20, gap + size);
        const auto right = Around(side * 64 + 20, gap + size);
        Polygon(c, {{tip[0], tip[1]}, {left[0], left[1]}, {right[0], right[1]}}, colour);
    }
    c.Outline(kBlack);
    return c;
}

Canvas NoEntry(int radius) {
    Canvas c = Centred();
    c.Circle(kCentreX, kCentreY, radius, colours::kRed, false);
    // A second ring one pixel smaller thickens the first, as the second slash, shifted one column,
    // does for the bar from north-west to south-east.
    c.Circle(kCentreX, kCentreY, radius - 1, colours::kRed, false);
    const auto a = Around(224, radius - 1);
    const auto b = Around(96, radius - 1);
    c.Line(a[0], a[1], b[0], b[1], colours::kRed);
    c.Line(a[0] + 1, a[1], b[0] + 1, b[1], colours::kRed);
    c.Outline(kBlack);
    return c;
}

// Corner brackets `reach` pixels from the centre.
Canvas Brackets(int reach, uint8_t colour) {
    Canvas c = Centred();
    // Steps of 2 visit only -1 and 1, giving the four corners; subtracting the sign times 4 runs
    // both arms back towards the centre.
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            const int x = kCentreX + sx * reach;
            const int y = kCentreY + sy * reach;
            c.Line(x, y, x - sx * 4, y, colour);
            c.Line(x, y, x, y - sy * 4, colour);
        }
    }
    c.Outline(kBlack);
    return c;
}

Canvas Crosshair(int phase, int count, int radius, uint8_t colour) {
    Canvas c = Centred();
    c.Circle(kCentreX, kCentreY, radius, colour, false);
    // The ticks advance a quarter turn over `count` frames. Four evenly spaced ticks look the same
    // after a quarter turn, so with 8 frames phase 7 stands at 56 and the step to 64 matches phase
    // 0.
    const int turn = phase * 64 / count;
    for (int side = 0; side < 4; ++side) {
        const auto inner = Around(side * 64 + turn, radius - 3);
        const auto outer = Around(side * 64 + turn, radius + 3);
        c.Line(inner[0], inner[1], outer[0], outer[1], colour);
    }
    c.Set(kCentreX, kCentreY, colour);
    c.Outline(kBlack);
    return c;
}

// A spanner turned by `angle`.
Canvas Wrench(int angle, bool crossed) {
    Canvas c = Centred();
    // `t` runs along the handle towards the jaw and `w` across it, both turned by `angle`.
    auto along = [&](int t, int w) {
        return std::array<int, 2>{kCentreX + (SinTurn(angle) * t + CosTurn(angle) * w + 2048) / 4096,
                                  kCentreY - (CosTurn(angle) * t - SinTurn(angle) * w + 2048) / 4096};
    };
    const auto a = along(-8, -1), b = along(6, -1), d = along(6, 1), e = along(-8, 1);
    Polygon(c, {{a[0], a[1]}, {b[0], b[1]}, {d[0], d[1]}, {e[0], e[1]}}, colours::kGrey);
    const auto jaw = along(8, 0);
    c.Circle(jaw[0], jaw[1], 3, colours::kGrey, true);
    const auto notch = along(10, 0);
    // The notch must follow the jaw, whose filled disc would otherwise cover it.
    c.Circle(notch[0], notch[1], 1, 0, true);
    c.Outline(kBlack);
    if (crossed) {
        c.Line(kCentreX - 8, kCentreY + 8, kCentreX + 8, kCentreY - 8, colours::kRed);
        c.Line(kCentreX - 7, kCentreY + 8, kCentreX + 9, kCentreY - 8, colours::kRed);
    }
    return c;
}

// A coin with a bar sign, its rim pulsing.
Canvas Coin(int phase, int count, bool crossed, bool unit) {
    Canvas c = Centred();
    // The radius switches between 6 and 7 four times per cycle: with 24 frames, phases 0 to 5 give
    // 6, 6 to 11 give 7, and the same again.
    const int radius = 6 + (phase * 4 / count) % 2;
    c.Circle(kCentreX, kCentreY, radius, colours::kYellow, true);
    c.Circle(kCentreX, kCentreY, radius, 180, false);
    c.Line(kCentreX, kCentreY - 4, kCentreX, kCentreY + 4, 182);
    c.Line(kCentreX - 2, kCentreY - 2, kCentreX + 2, kCentreY - 2, 182);
    c.Line(kCentreX - 2, kCentreY + 2, kCentreX + 2, kCentreY + 2, 182);
    if (unit) c.Frame(kCentreX - 10, kCentreY - 10, 21, 21, kWhite);
    c.Outline(kBlack);
    if (crossed) {
        c.Line(kCentreX - 8, kCentreY + 8, kCentreX + 8, kCentreY - 8, colours::kRed);
        c.Line(kCentreX - 7, kCentreY + 8, kCentreX + 9, kCentreY - 8, colours::kRed);
    }
    return c;
}

// Arrowheads closing in: the gap falls from 10 at phase 0 to 2 at phase 8. At the widest, the
// upper head's base corners land on row -1, so the fill has to accept points off the canvas.
Canvas Deploy(int phase) { return MoveCross(2 + (8 - phase) % 9, 5, colours::kTeal); }

// The crosshair comes back already outlined, so the yellow marker on top has no black edge. It
// drops one row per phase, then starts again after eight.
Canvas AirStrike(int phase) {
    Canvas c = Crosshair(phase, 8, 9, kWhite);
    const int y = kCentreY - 10 + phase % 8;
    Polygon(c, {{kCentreX, y - 3}, {kCentreX + 3, y + 2}, {kCentreX - 3, y + 2}}, colours::kYellow);
    return c;
}

Canvas Nuclear(int phase) {
    Canvas c = Centred();
    c.Circle(kCentreX, kCentreY, 9, colours::kYellow, true);
    for (int blade = 0; blade < 3; ++blade) {
        // Blades stand 85 apart, about a third of 256. Seven frames of 12 reach 72, and one more
        // step would be 84, so the loop closes almost without a jump.
        const int angle = blade * 85 + phase * 12;
        const auto a = Around(angle, 8);
        const auto b = Around(angle + 28, 8);
        Polygon(c, {{kCentreX, kCentreY}, {a[0], a[1]}, {b[0], b[1]}}, kBlack);
    }
    // Covers the point where the three blades meet, so it has to come after them.
    c.Circle(kCentreX, kCentreY, 1, colours::kYellow, true);
    c.Outline(kBlack);
    return c;
}

Canvas IonBeam(int phase) {
    Canvas c = Centred();
    // The ring grows from 2 to 9 and restarts, so the sixteen frames CursorFrame uses show it
    // twice.
    const int radius = 2 + phase % 8;
    c.Circle(kCentreX, kCentreY, radius, 9, false);
    // The inner ring waits until the outer reaches 5, which keeps its own radius at 2 or more.
    if (radius > 4) c.Circle(kCentreX, kCentreY, radius - 3, 10, false);
    c.Line(kCentreX, 0, kCentreX, kCentreY, 9);
    c.Outline(kBlack);
    return c;
}

Canvas Enter(int phase, bool small) {
    // The heads move in one pixel per phase, 7 to 5 or, when small, 4 to 2. A phase beyond the
    // three in use would soon carry the tips past the centre.
    const int reach = (small ? 4 : 7) - phase;
    Canvas c = Centred();
    for (int side = 0; side < 4; ++side) {
        const auto tip = Around(side * 64, reach);
        const auto left = Around(side * 64 - 24, reach + 4);
        const auto right = Around(side * 64 + 24, reach + 4);
        Polygon(c, {{tip[0], tip[1]}, {left[0], left[1]}, {right[0], right[1]}}, colours::kTeal);
    }
    c.Outline(kBlack);
    return c;
}

Canvas Sabotage(int phase, bool small) {
    Canvas c = Centred();
    const int radius = small ? 3 : 5;
    c.Circle(kCentreX, kCentreY + 1, radius, kBlack, true);
    c.Line(kCentreX + radius - 1, kCentreY - radius + 1, kCentreX + radius + 2, kCentreY - radius - 2, 6);
    // The spark shifts left one column per phase and flickers one row down on odd ones: for the
    // large size (23, 4), (22, 5), (21, 4).
    c.Set(kCentreX + radius + 3 - phase, kCentreY - radius - 3 + (phase & 1), colours::kYellow);
    // The body is black, so the edge is white to keep it visible.
    c.Outline(kWhite);
    return c;
}

Canvas RadarMove(bool small) {
    Canvas c(small ? 8 : 12, small ? 8 : 12);
    const int side = small ? 7 : 11;
    c.Frame(0, 0, side, side, kWhite);
    c.Frame(1, 1, side - 2, side - 2, kBlack);
    return c;
}

Canvas AreaGuard(bool small) {
    Canvas c = Centred();
    const int radius = small ? 5 : 8;
    c.Circle(kCentreX, kCentreY, radius, colours::kText, false);
    // Only the top corner follows the radius, at row 6 for the large size and 9 for the small; the
    // other three stay put.
    Polygon(c,
            {{kCentreX, kCentreY - radius + 2},
             {kCentreX + 3, kCentreY - 1},
             {kCentreX, kCentreY + 3},
             {kCentreX - 3, kCentreY - 1}},
            colours::kText);
    c.Outline(kBlack);
    return c;
}

}  // namespace

// Maps a frame number to its drawing. The ranges must agree with the phase counts passed on: 24
// frames for a full wrench turn or coin cycle, 8 for a crosshair. Numbers outside the listed
// ranges, negative ones included, get the large arrow.
Canvas CursorFrame(int n) {
    if (n == 0 || n == 9 || n == 28 || n == 138 || n == 139) return Arrow(false);
    if (n >= 1 && n <= 8) return ScrollArrow(n - 1, false);
    if (n == 10) return MoveCross(3, 6, kWhite);
    if (n == 11) return NoEntry(8);
    if (n >= 12 && n <= 17) return Brackets(10 - (n - 12), kWhite);
    if (n >= 18 && n <= 25) return Crosshair(n - 18, 8, 8, 127);
    if (n == 26) return MoveCross(2, 4, kWhite);
    if (n == 27) return NoEntry(5);
    // Multiplying before dividing spreads the turn over the 24 frames: 0, 10, 21, up to 245.
    if (n >= 29 && n <= 52) return Wrench((n - 29) * 256 / 24, false);
    if (n >= 53 && n <= 61) return Deploy(n - 53);
    if (n >= 62 && n <= 85) return Coin(n - 62, 24, false, false);
    if (n == 86) return Arrow(true);
    if (n == 87) return RadarMove(false);
    if (n >= 88 && n <= 95) return AirStrike(n - 88);
    if (n >= 96 && n <= 102) return Nuclear(n - 96);
    if (n >= 103 && n <= 118) return IonBeam(n - 103);
    if (n >= 119 && n <= 121) return Enter(n - 119, false);
    if (n >= 122 && n <= 124) return Sabotage(n - 122, false);
    if (n == 125) return Coin(0, 24, true, false);
    if (n == 126) return Wrench(32, true);
    if (n >= 127 && n <= 129) return Sabotage(n - 127, true);
    if (n >= 130 && n <= 137) return ScrollArrow(n - 130, true);
    if (n >= 140 && n <= 147) return Crosshair(n - 140, 8, 5, 127);
    if (n >= 148 && n <= 150) return Enter(n - 148, true);
    if (n == 151) return RadarMove(true);
    if (n == 152) return AreaGuard(true);
    if (n == 153) return AreaGuard(false);
    if (n >= 154 && n <= 177) return Coin(n - 154, 24, false, true);
    return Arrow(false);
}

std::vector<uint8_t> MakeCursorFile() {
    std::vector<ShapeImage> images;
    // The position in the list is the frame number, so images must be added in ascending order
    // with none skipped. Sizes differ between frames, hence each carries its own.
    for (int n = 0; n < kCursorCount; ++n) {
        const Canvas frame = CursorFrame(n);
        images.push_back({frame.Width(), frame.Height(), frame.Pixels()});
    }
    return WriteShapeFile(images, ShapeStorage::kPacked);
}
