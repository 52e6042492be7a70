/*
 * Draws the map art of the demo set pixel by pixel and lays the finished archives out on a picture
 * sheet. The member lists pair a file name with a maker, and the maker works out the type, and
 * where it matters the theater, from that name alone. Templates are painted first as kinds of
 * ground, then as temperate colours, then recoloured for the theater and cut into icons. Templates
 * share one table of ground textures, built at first use. The sheet goes the other way: it reads
 * members back out of the archives, so these must be built before it is drawn.
 */
#include "tools/lib/demo_theater.h"

#include <algorithm>
#include <cstdlib>

#include "core/icon_set.h"
#include "core/keyframe_shape.h"
#include "core/palette.h"
#include "tools/lib/demo_theater_art.h"
#include "tools/lib/demo_theaters_colours.h"
#include "tools/lib/icon_set_writer.h"
#include "tools/lib/mix_writer.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

// The side of an icon, and so of a map cell, in pixels; one icon image is 24 * 24 = 576 bytes.
constexpr int kIcon = 24;
constexpr int kGroundPeriod = 96;  // the clear ground repeats every 4 cells, as its icons do
constexpr int kGrassPeriod = kIcon;

// The file extension of the theater's members, with its dot.
std::string Extension(Theater theater) { return std::string(".") + TheaterFileExtension(theater); }

// What a pixel of the ground is made of.
enum class Ground : uint8_t { Grass, Sand, Water, Rock, Dirt, Rough, Plank, Foam };

// Lands not listed here become grass. Rough, plank and foam never come from the land table;
// DrawTemperateTemplate paints them over this first layer.
Ground GroundOfLand(LandType land) {
    switch (land) {
        case LandType::Water: return Ground::Water;
        case LandType::Beach: return Ground::Sand;
        case LandType::Rock:
        case LandType::Wall: return Ground::Rock;
        case LandType::Road: return Ground::Dirt;
        default: return Ground::Grass;
    }
}

// With a start position of 0, rfind can match at the front and nowhere else, so the rest of the
// text is not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A name without a dot comes back whole, since substr then runs to the end.
std::string BaseName(const std::string& member) { return member.substr(0, member.find('.')); }

// The distance in pixels from a point to the polyline.
int PathDistance(const std::vector<SubPoint>& points, int x, int y) {
    // The best squared distance so far; the path needs at least two points, or no segment ever
    // replaces this start value.
    int64_t best = INT64_MAX;
    // Measured from the pixel's centre, in units of 1/kSub pixel.
    const int64_t px = x * kSub + kSub / 2, py = y * kSub + kSub / 2;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const int64_t ax = points[i].x, ay = points[i].y;
        const int64_t vx = points[i + 1].x - ax, vy = points[i + 1].y - ay;
        const int64_t length = vx * vx + vy * vy;
        // How far along the segment the nearest point lies, in 256ths. A segment of no length uses
        // its start, which avoids dividing by zero.
        int64_t t = length > 0 ? ((px - ax) * vx + (py - ay) * vy) * 256 / length : 0;
        // Without the clamp the distance would be to the endless line through the segment, and the
        // path would run on past its bends.
        t = std::clamp<int64_t>(t, 0, 256);
        const int64_t dx = px - (ax + vx * t / 256), dy = py - (ay + vy * t / 256);
        best = std::min(best, dx * dx + dy * dy);
    }
    // The root is still in sub-pixel units; the division brings it to whole pixels, rounded down.
    return static_cast<int>(IntegerSqrt(static_cast<uint64_t>(best))) / kSub;
}

// A curve from the middle of one edge to the middle of another (edges 0 north, 1 east, 2 south,
// 3 west), bowed through the template's middle. The ends lie exactly on the edges' middles, so that
// pieces laid end to end continue one another.
std::vector<SubPoint> EdgeCurve(int width, int height, int from, int to) {
    // The end points lie two pixels outside the canvas, so that the band is painted right through
    // the border instead of rounding off before it.
    auto edge = [&](int e) {
        switch (e) {
            case 0: return SubPoint{width / 2 * kSub, -2 * kSub};
            case 1: return SubPoint{(width + 2) * kSub, height / 2 * kSub};
            case 2: return SubPoint{width / 2 * kSub, (height + 2) * kSub};
            default: return SubPoint{-2 * kSub, height / 2 * kSub};
        }
    };
    const SubPoint a = edge(from), b = edge(to);
    // The control point: the curve is pulled toward the template's middle. Between opposite edges
    // it gives a straight line, between neighbouring edges a bend.
    const SubPoint c{width / 2 * kSub, height / 2 * kSub};
    std::vector<SubPoint> points;
    // A quadratic curve in 17 points, with t running from 0 to 256 and the three weights adding up
    // to 65536. At i = 8 the point is a/4 + c/2 + b/4: from north to east in a 48 by 48 template
    // that is (24, -2)/4 + (24, 24)/2 + (50, 24)/4 = (30.5, 17.5) pixels.
    for (int i = 0; i <= 16; ++i) {
        const int t = i * 16, u = 256 - t;
        points.push_back({(a.x * u * u + 2 * c.x * u * t + b.x * t * t) / 65536,
                          (a.y * u * u + 2 * c.y * u * t + b.y * t * t) / 65536});
    }
    return points;
}

// Which edges a road or river of the family joins, chosen by its place in the table so the family
// holds straights and bends in every direction.
void PickEdges(int width, int height, int id, int& from, int& to) {
    // The first two pairs are the straights, west to east and north to south; the other four are
    // the bends. The two tests below rely on that order.
    static constexpr int kPairs[6][2] = {{3, 1}, {0, 2}, {0, 1}, {1, 2}, {2, 3}, {3, 0}};
    int pick = id % 6;
    // A straight piece runs along the longer side. In a template 72 wide and 48 high, id 7 gives
    // pick 1 (north to south), which is turned into pick 0 (west to east); bends are left alone.
    if (width > height && pick == 1) pick = 0;
    if (height > width && pick == 0) pick = 1;
    from = kPairs[pick][0];
    to = kPairs[pick][1];
}

// The colour of one pixel of a ground kind. The noise wraps at the period it is given, which is
// what lets GroundTextures keep a single period of each texture. Grass ignores the seed, since its
// pattern must be the same in each template.
uint8_t GroundColour(Ground ground, int x, int y, int seed) {
    switch (ground) {
        case Ground::Grass: {
            // Grass repeats every cell, so that a template's grass is the clear ground's wherever the
            // template is laid: no seam shows around it.
            const int broad =
                (ValueNoise(x, y, 12, 1, kGrassPeriod) * 2 + ValueNoise(x, y, 8, 4, kGrassPeriod)) / 3 - 128;
            const int fine = ValueNoise(x, y, 3, 2, kGrassPeriod) - 128;
            const int speck = HashByte(x % kGrassPeriod, y % kGrassPeriod, 3);
            if (speck < 5) return 84;                 // a lit blade
            if (speck > 250) return 78;               // a dark tuft
            // Specks below 5 have already returned, so bare earth takes the values 5 to 19, and
            // only where the broad noise is high; it therefore comes in patches.
            if (broad > 90 && speck < 20) return 67;  // bare earth showing through
            // Broad and fine noise are both centred on zero, so they move the level about 110:
            // broad 40 and fine 30 give 110 + 10 + 10 = 130.
            return DitherRamp(ramps::kGrass, 110 + broad / 4 + fine / 3, x, y);
        }
        case Ground::Sand:
            // Smooth noise moves the level about 60, and the scattered specks with a hash below 20
            // are raised by a further 60 as grains.
            return DitherRamp(ramps::kSand,
                              60 + (ValueNoise(x, y, 4, seed + 4, kGroundPeriod) - 128) / 3 +
                                  (HashByte(x, y, seed) < 20 ? 60 : 0),
                              x, y);
        case Ground::Water: {
            // The phase grows twice as fast down as across, so the swell lies aslant; the noise
            // added to it bends the crests. Over one period of 96 pixels it advances by 256 across
            // and 512 down.
            const int swell =
                (SinTurn((x * 8 + y * 16) / 3 + ValueNoise(x, y, 8, seed + 5, kGroundPeriod)) / 64);
            // Scattered glints, four hash values in 256, take one of the seven entries 32 to 38.
            if (HashByte(x, y, seed + 6) < 4) return static_cast<uint8_t>(32 + HashByte(x, y, seed + 7) % 7);
            return DitherRamp(ramps::kBlue,
                              150 + swell / 2 + (ValueNoise(x, y, 6, seed + 8, kGroundPeriod) - 128) / 3, x,
                              y);
        }
        case Ground::Rock: {
            // A rough height field lit from the north-west.
            auto height = [&](int px, int py) {
                // Broad humps with a finer noise at a third of the strength on top.
                return ValueNoise(px, py, 12, seed + 9, kGroundPeriod) +
                       ValueNoise(px, py, 4, seed + 10, kGroundPeriod) / 3;
            };
            // The height difference along the diagonal across this pixel. It is positive where the
            // ground rises to the south-east, that is on faces turned toward the light.
            const int slope = height(x + 2, y + 2) - height(x - 2, y - 2);
            return DitherRamp(ramps::kRock, 120 + slope + HashByte(x, y, seed) / 12, x, y);
        }
        case Ground::Dirt:
            return DitherRamp(Ramp{152, 5, 1},
                              110 + (ValueNoise(x, y, 3, seed + 11, kGroundPeriod) - 128) / 3, x, y);
        case Ground::Rough: {
            // Stones stand where the noise passes 170. The same noise serves as their height, and
            // its difference along the diagonal, times 4, shades them; the ground between them is
            // brown earth.
            if (ValueNoise(x, y, 4, seed + 12, kGroundPeriod) > 170) {
                return DitherRamp(ramps::kRock,
                                  90 + (ValueNoise(x + 1, y + 1, 4, seed + 12, kGroundPeriod) -
                                        ValueNoise(x - 1, y - 1, 4, seed + 12, kGroundPeriod)) *
                                           4,
                                  x, y);
            }
            return DitherRamp(ramps::kBrown, 150 + (ValueNoise(x, y, 3, seed + 13, kGroundPeriod) - 128) / 3,
                              x, y);
        }
        case Ground::Plank:
            // One column in four has a different level, which draws the joints between upright
            // boards.
            return DitherRamp(ramps::kBrown, (x % 4 == 0 ? 170 : 90) + HashByte(x, y, seed) / 10, x, y);
        case Ground::Foam: return HashByte(x, y, seed + 14) < 128 ? 15 : 146;
    }
    // Each enumerator returns above; this gives a value outside the enum a defined result.
    return 0;
}

// The ground textures repeat every kGroundPeriod pixels, so each is worked out once and looked up:
// one table a kind of ground, and two tables of the noise that pushes borders about.
struct GroundTextures {
    // Indexed by the value of Ground, so this size and the loop bound in the constructor must grow
    // with the enum.
    std::vector<uint8_t> colours[8];
    // How far a pixel is displaced when its land is looked up. Noise from 0 to 255 gives -9 to 9
    // pixels, which fits a signed byte.
    std::vector<int8_t> warpX, warpY;

    GroundTextures() {
        constexpr int kArea = kGroundPeriod * kGroundPeriod;
        for (int g = 0; g < 8; ++g) {
            colours[g].resize(kArea);
            for (int i = 0; i < kArea; ++i)
                colours[g][i] = GroundColour(static_cast<Ground>(g), i % kGroundPeriod, i / kGroundPeriod, 0);
        }
        warpX.resize(kArea);
        warpY.resize(kArea);
        for (int i = 0; i < kArea; ++i) {
            const int x = i % kGroundPeriod, y = i / kGroundPeriod;
            warpX[i] = static_cast<int8_t>((ValueNoise(x, y, 8, 1, kGroundPeriod) - 128) / 14);
            warpY[i] = static_cast<int8_t>((ValueNoise(x, y, 8, 2, kGroundPeriod) - 128) / 14);
        }
    }

    // The texture at a pixel of a template; the seed moves each template to its own part of it.
    int At(int x, int y, int seed) const {
        // An index into a table stored row by row. With seed 108, pixel (0, 0) reads row 756 % 96
        // = 84 and column 1404 % 96 = 60, so entry 84 * 96 + 60 = 8124. The arguments must not be
        // negative, as % would keep the sign and leave the table.
        return (y + seed * 7) % kGroundPeriod * kGroundPeriod + (x + seed * 13) % kGroundPeriod;
    }
};

// The tables are filled on the first call and kept for the rest of the run; callers get a const
// reference, so the textures cannot change between templates.
const GroundTextures& Textures() {
    static const GroundTextures textures;
    return textures;
}

// Lays out a template's ground: the land of each icon, with the borders between different lands
// pushed about by noise, then the family's own features (roads, rivers, bridges, outcrops).
Canvas DrawTemperateTemplate(uint8_t id) {
    // Works in two passes: first the kind of ground of each pixel, in layers where later ones
    // overwrite earlier ones, then the colours, which depend on the finished neighbours.
    const TemplateTypeRow& row = TemplateRowOf(id);
    const std::string name = row.name;
    // The clear template is drawn as 4 by 4 icons, 96 pixels a side, which is one whole ground
    // period; other templates take their size from the table.
    const int iconsWide = id == kClearTemplate ? 4 : row.width;
    const int iconsHigh = id == kClearTemplate ? 4 : row.height;
    const int width = iconsWide * kIcon;
    const int height = iconsHigh * kIcon;
    // Differs for each id, so that two templates do not show the same piece of a texture or the
    // same ragged borders.
    const int seed = id * 101 + 7;
    const GroundTextures& textures = Textures();
    // The clear template skips the land lookup below and stays plain grass.
    std::vector<Ground> ground(width * height, Ground::Grass);
    if (id != kClearTemplate) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The land is read at a displaced position, so a border wavers instead of
                // following the icon grid: at x = 22 a displacement of 4 gives 26 / 24 = 1 and
                // takes the second column's land. The clamps keep the lookup inside the template.
                const int wx = x + textures.warpX[textures.At(x, y, seed)];
                const int wy = y + textures.warpY[textures.At(x, y, seed)];
                const int column = std::clamp(wx / kIcon, 0, iconsWide - 1);
                const int line = std::clamp(wy / kIcon, 0, iconsHigh - 1);
                // Icons are numbered line by line from the top left, the same order in which
                // IconsOf cuts them.
                ground[y * width + x] =
                    GroundOfLand(TemplateLand(id, static_cast<uint8_t>(line * iconsWide + column)));
            }
    }
    const bool road = name.size() == 3 && name[0] == 'D';
    const bool river = StartsWith(name, "RV") || StartsWith(name, "FORD") || StartsWith(name, "FALLS") ||
                       StartsWith(name, "BRIDGE");
    if (road || river) {
        int from = 0, to = 2;
        PickEdges(width, height, id, from, to);
        // A bridge's river always runs north to south, whatever its id picked, because the deck
        // below is laid from west to east.
        if (StartsWith(name, "BRIDGE")) from = 0, to = 2;
        const std::vector<SubPoint> path = EdgeCurve(width, height, from, to);
        const int halfWidth = road ? 5 : 8;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The noise shifts the distance by -2 to 1 pixels, which roughens the banks and
                // the road's sides.
                const int d = PathDistance(path, x, y) + (ValueNoise(x, y, 4, seed + 2) - 128) / 64;
                Ground& g = ground[y * width + x];
                if (road) {
                    // A road is laid over the template's land and leaves the rest of it as it was,
                    // whereas a river repaints every pixel: water up to 8 pixels from the path,
                    // sand up to 11, grass beyond.
                    if (d <= halfWidth) g = Ground::Dirt;
                } else if (d <= halfWidth) {
                    g = Ground::Water;
                } else if (d <= halfWidth + 3) {
                    g = Ground::Sand;
                } else {
                    g = Ground::Grass;
                }
            }
        // Of the ten middle rows, only water pixels turn to sand, and only those with a hash below
        // 170, so that water still glints between the stones.
        if (StartsWith(name, "FORD")) {
            // A shallow crossing of gravel across the middle.
            for (int y = height / 2 - 5; y < height / 2 + 5; ++y)
                for (int x = 0; x < width; ++x)
                    if (ground[y * width + x] == Ground::Water && HashByte(x, y, seed) < 170)
                        ground[y * width + x] = Ground::Sand;
        }
        if (StartsWith(name, "FALLS")) {
            // Six rows across the middle; the test for water keeps the foam off the banks.
            for (int y = height / 2 - 3; y < height / 2 + 3; ++y)
                for (int x = 0; x < width; ++x)
                    if (ground[y * width + x] == Ground::Water) ground[y * width + x] = Ground::Foam;
        }
        if (StartsWith(name, "BRIDGE")) {
            // A plank deck across the river from edge to edge, so that a road meets it; the destroyed
            // one has lost its middle.
            const bool broken = name.back() == 'D';
            // Fourteen rows, wider than the road that meets them, and laid over banks and water
            // alike.
            for (int y = height / 2 - 7; y < height / 2 + 7; ++y)
                for (int x = 0; x < width; ++x) {
                    // The gap reaches 12 to 15 pixels to each side of the middle, varying by pixel
                    // for a splintered end. Pixels in it are not painted, so the river from the
                    // step above shows through.
                    const bool gap = broken && std::abs(x - width / 2) < 12 + HashByte(x, y, seed) % 4;
                    if (!gap) ground[y * width + x] = Ground::Plank;
                }
        }
    }
    // Cliffs and boulders stand clear of the template's edge, so that they sit on the grass around
    // them rather than end in a straight cut.
    const bool outcrop = (name[0] == 'S' && name[1] != 'H') || (name[0] == 'B' && name[1] != 'R') ||
                         name == "P02" || name == "P04";
    if (outcrop) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The distance to the nearest of the four edges, 0 on the outermost pixels.
                const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
                // The ragged margin is 2 to 8 pixels wide for noise from 0 to 255, so the test
                // against 9 changes nothing in the result and merely spares the noise further in.
                if (edge < 9 && ground[y * width + x] == Ground::Rock &&
                    edge < 2 + ValueNoise(x, y, 5, seed + 3) / 40)
                    ground[y * width + x] = Ground::Grass;
            }
    }
    // A beach fades into the grass along the template's landward edges (an edge without water whose
    // opposite edge holds some), so that it has no straight cut where it meets the clear ground.
    if (StartsWith(name, "SH")) {
        auto icon = [&](int column, int line) {
            return TemplateLand(id, static_cast<uint8_t>(line * iconsWide + column));
        };
        // Asks the land table rather than the painted ground, so the displaced borders have no say
        // in which edges count as landward.
        auto edgeHasWater = [&](int e) {
            // The north and south edges (even numbers) are counted in columns, the east and west
            // ones in lines.
            const int count = e % 2 == 0 ? iconsWide : iconsHigh;
            for (int k = 0; k < count; ++k) {
                const LandType land = e == 0   ? icon(k, 0)
                                      : e == 1 ? icon(iconsWide - 1, k)
                                      : e == 2 ? icon(k, iconsHigh - 1)
                                               : icon(0, k);
                if (land == LandType::Water) return true;
            }
            return false;
        };
        for (int e = 0; e < 4; ++e) {
            // With water along the north edge alone, only the south edge passes: it has none and
            // its opposite has some. A template with water on both opposite edges fades at
            // neither.
            if (edgeHasWater(e) || !edgeHasWater((e + 2) % 4)) continue;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // The distance from edge e alone, so the other edges of the beach stay as they
                    // are and meet the neighbouring shore pieces.
                    const int edge = e == 0 ? y : e == 1 ? width - 1 - x : e == 2 ? height - 1 - y : x;
                    // The fade is 3 to 10 pixels deep for noise from 0 to 255, and it turns only
                    // sand into grass.
                    if (ground[y * width + x] == Ground::Sand &&
                        edge < 3 + ValueNoise(x, y, 6, seed + 5) / 32)
                        ground[y * width + x] = Ground::Grass;
                }
        }
    }
    // The patches that are not outcrops: stony ground in blotches where the noise passes 150,
    // whatever lay there before.
    if (StartsWith(name, "P") && !outcrop) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ValueNoise(x, y, 6, seed + 4) > 150) ground[y * width + x] = Ground::Rough;
    }
    // The ground must be complete before this pass, since the shading looks at neighbours on all
    // sides, including ones further down.
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Ground g = ground[y * width + x];
            // Grass keeps its place in the repeating pattern so that it joins the clear ground.
            uint8_t colour =
                textures.colours[static_cast<int>(g)][textures.At(x, y, g == Ground::Grass ? 0 : seed)];
            // A neighbour beyond the canvas is read as the nearest pixel inside, so the border
            // itself does not count as a change of ground and gets no outline.
            auto at = [&](int dx, int dy) {
                const int px = std::clamp(x + dx, 0, width - 1), py = std::clamp(y + dy, 0, height - 1);
                return ground[py * width + px];
            };
            // Rock and planks throw a shadow to the south-east; water breaks white on its shore.
            if (g != Ground::Rock && g != Ground::Plank &&
                (at(-2, -2) == Ground::Rock || at(-1, -2) == Ground::Rock))
                colour = g == Ground::Water ? 206 : g == Ground::Sand ? 71 : 79;
            // Water whose second pixel below is plank, so along the deck's upper side.
            if (g == Ground::Water && at(0, 2) == Ground::Plank) colour = 206;
            // Tested after the shadows, so surf replaces a shadow colour where water touches sand
            // on one of its four sides.
            if (g == Ground::Water && (at(-1, 0) == Ground::Sand || at(1, 0) == Ground::Sand ||
                                       at(0, -1) == Ground::Sand || at(0, 1) == Ground::Sand))
                colour = HashByte(x, y, seed) < 140 ? 146 : 200;
            if (g == Ground::Rock && (at(-1, -1) != Ground::Rock)) colour = 96;  // the lit rim
            // Comes after the lit rim and wins over it: a rock pixel with other ground on both
            // sides of the diagonal ends up dark.
            if (g == Ground::Rock && (at(1, 1) != Ground::Rock)) colour = 110;   // the dark foot
            // Only the west and north sides of a road get this edge colour, which makes it look
            // slightly sunken.
            if (g == Ground::Dirt && (at(-1, 0) != Ground::Dirt || at(0, -1) != Ground::Dirt)) colour = 154;
            // The deck's upper and lower edges get a line one pixel thick each; the sides of a gap
            // get none.
            if (g == Ground::Plank && (at(0, -1) != Ground::Plank)) colour = 50;
            if (g == Ground::Plank && (at(0, 1) != Ground::Plank)) colour = 62;
            canvas.Set(x, y, colour);
        }
    return canvas;
}

// The template in the theater's colours, kept off the radar's clear-land entry.
Canvas DrawTemplate(uint8_t id, Theater theater) {
    // The order matters: the last step must see the theater's colours, not the temperate ones.
    // MakeTheaterPalette may give the radar's entry another colour, and pixels using it would
    // change with it.
    Canvas picture = DrawTemperateTemplate(id);
    RecolourForTheater(picture, theater, Recolour::kGround);
    KeepOffRadarClearLand(picture);
    return picture;
}

// Cuts the picture into icons line by line. No images are shared: each position of the map points
// to an image of its own.
IconSetSource IconsOf(const Canvas& picture) {
    IconSetSource source;
    const int across = picture.Width() / kIcon;
    const int down = picture.Height() / kIcon;
    for (int line = 0; line < down; ++line)
        for (int column = 0; column < across; ++column) {
            const Canvas icon = picture.Crop(column * kIcon, line * kIcon, kIcon, kIcon);
            source.pixels.insert(source.pixels.end(), icon.Pixels().begin(), icon.Pixels().end());
            // The size is read before the push, so the map runs 0, 1, 2 and so on; as its entries
            // are bytes, a template can hold at most 256 icons.
            source.map.push_back(static_cast<uint8_t>(source.map.size()));
            source.transparency.push_back(0);
        }
    return source;
}

// The id and the theater both come from the member's name, so one maker serves the templates of
// all theaters.
bool MakeTemplate(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    const uint8_t id = TemplateTypeFromName(BaseName(name).c_str());
    // 255 stands for an unknown name. The comma operator sets the message first and then returns
    // false, a form used by the other functions here too.
    if (id == 255) return error = "no template named " + name, false;
    out = BuildIconSetImage(IconsOf(DrawTemplate(id, TheaterOfMember(name))));
    return true;
}

// The last step of the shape makers. An empty file from the writer counts as failure and sets the
// message; otherwise the message is left alone.
bool MakeFrames(const std::vector<Canvas>& frames, DemoBytes& out, std::string& error) {
    out = KeyframeFile(frames);
    return !out.empty() || (error = "no frames of one size", false);
}

// Frames in the colours of the theater the member belongs to.
std::vector<Canvas> InTheater(std::vector<Canvas> frames, const std::string& name, Recolour what) {
    // The frames are taken by value, so the recolouring works on this function's own copy.
    for (Canvas& frame : frames) RecolourForTheater(frame, TheaterOfMember(name), what);
    return frames;
}

bool MakeTerrain(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    return MakeFrames(InTheater(TerrainObjectFrames(BaseName(name)), name, Recolour::kGround), out, error);
}

// Not recoloured: a smudge has the same pixels in every theater, and only the extension differs.
bool MakeSmudge(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    return MakeFrames(SmudgeFrames(BaseName(name)), out, error);
}

bool MakeMineral(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    // The number starts after the two letters, and atoi stops at the dot: a name beginning "KR12."
    // gives 12.
    return MakeFrames(MineralFrames(std::atoi(name.c_str() + 2)), out, error);
}

bool MakeSharedOverlay(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    return MakeFrames(OverlayFrames(BaseName(name)), out, error);
}

bool MakeCivilian(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    // Recoloured as a surface, not as ground like the terrain objects.
    return MakeFrames(InTheater(CivilianFrames(BaseName(name)), name, Recolour::kSurface), out, error);
}

// Pads to two digits: 7 gives "V07" and 37 gives "V37".
std::string CivilianName(int number) {
    return std::string(number < 10 ? "V0" : "V") + std::to_string(number);
}

// The colour tables. A remap is 256 bytes; a ghost table is 256 index bytes (255: drawn as it is,
// k: through translation table k) and then its translation tables.
DemoBytes Remap(const DemoPalette& palette, int colour, int fraction) {
    DemoBytes table(256);
    MakeFadeRemap(palette.data(), table.data(), colour, fraction);
    return table;
}

// Lays the parts out in the order the reader expects: a pixel with table k, over a ground colour
// g, becomes byte 256 + k * 256 + g. The numbers in `indexes` must therefore match the positions
// in `tables`, and 255 cannot be used as one.
DemoBytes Ghost(const std::vector<std::pair<int, int>>& indexes, const std::vector<DemoBytes>& tables) {
    DemoBytes out(256, 255);
    for (const auto& [pixel, table] : indexes) out[pixel] = static_cast<uint8_t>(table);
    for (const DemoBytes& table : tables) out.insert(out.end(), table.begin(), table.end());
    return out;
}

// Picks the table by the name without its first character, the theater's letter. The content
// depends on the context's palette alone, so the theaters differ here in file name only.
bool MakeColourTable(const DemoContext& context, const std::string& name, DemoBytes& out,
                     std::string& error) {
    const DemoPalette& palette = context.palette;
    const std::string table = BaseName(name).substr(1);
    // Shared by the UNITS and CLOCK branches, which differ only in the pixel that triggers it.
    const DemoBytes darker = Remap(palette, colours::kBlack, 128);
    if (table == "GREEN") {
        out = Remap(palette, 167, 150);
    } else if (table == "YELLOW") {
        out = Remap(palette, 5, 150);
    } else if (table == "RED") {
        out = Remap(palette, 8, 150);
    } else if (table == "MOUSE") {
        // The four shroud levels fade step by step toward entry 12. SHADOW has the same form with
        // weaker third and fourth steps.
        out = Ghost(
            {{kShroudLevels[0], 0}, {kShroudLevels[1], 1}, {kShroudLevels[2], 2}, {kShroudLevels[3], 3}},
            {Remap(palette, 12, 64), Remap(palette, 12, 128), Remap(palette, 12, 192),
             Remap(palette, 12, 232)});
    } else if (table == "TRANS") {
        // Light haze toward grey smoke, then thicker toward the warm light of fire and flashes.
        std::vector<std::pair<int, int>> indexes;
        std::vector<DemoBytes> tables;
        // Levels 0 to 5 fade toward grey with fractions 48, 80 and so on to 208; from level 6 the
        // fraction starts again at 48, now toward entry 234.
        for (int k = 0; k < kTranslucentLevels; ++k) {
            indexes.push_back({kTranslucentFirst + k, k});
            tables.push_back(k < 6 ? Remap(palette, colours::kGrey, 48 + k * 32)
                                   : Remap(palette, 234, 48 + (k - 6) * 32));
        }
        out = Ghost(indexes, tables);
    } else if (table == "WHITE") {
        std::vector<std::pair<int, int>> indexes;
        // Starts at 1, so pixel 0 keeps its 255 and is not translated; the other pixels share the
        // one table.
        for (int pixel = 1; pixel < 256; ++pixel) indexes.push_back({pixel, 0});
        out = Ghost(indexes, {Remap(palette, colours::kWhite, 160)});
    } else if (table == "SHADOW") {
        out = Ghost(
            {{kShroudLevels[0], 0}, {kShroudLevels[1], 1}, {kShroudLevels[2], 2}, {kShroudLevels[3], 3}},
            {Remap(palette, 12, 64), Remap(palette, 12, 128), Remap(palette, 12, 176),
             Remap(palette, 12, 224)});
    } else if (table == "UNITS") {
        // Only the shadow colour is translated, so a unit's other pixels are drawn as they are.
        // DrawBattlefield uses this table for its shadows.
        out = Ghost({{kShadowColour, 0}}, {darker});
    } else if (table == "SHADE") {
        // A plain remap of 256 bytes without the index part, like GREEN, YELLOW, RED and LIGHT.
        out = Remap(palette, colours::kBlack, 96);
    } else if (table == "LIGHT") {
        out.resize(256);
        // Maps each colour to itself, so this table changes nothing.
        for (int i = 0; i < 256; ++i) out[i] = static_cast<uint8_t>(i);
    } else if (table == "CLOCK") {
        out = Ghost({{kClockShade, 0}}, {darker});
    } else {
        return error = "no colour table named " + name, false;
    }
    return true;
}

// Each name here needs its branch in MakeColourTable; without one, making that member fails with a
// message.
constexpr const char* kColourTables[] = {"GREEN",  "YELLOW", "RED",   "MOUSE", "TRANS", "WHITE",
                                         "SHADOW", "UNITS",  "SHADE", "LIGHT", "CLOCK"};

}  // namespace

// The desert's ground is the sand ramp itself, whose entry the radar's clear land is already.
bool MakeTheaterPalette(const DemoContext& context, const std::string& name, DemoBytes& out, std::string&) {
    out.assign(context.palette.begin(), context.palette.end());
    // The theater's counterpart of a middle grass colour stands for its clear land.
    const uint8_t ground = TheaterColour(TheaterOfMember(name), Recolour::kGround, ramps::kGrass.Entry(3));
    if (ground < ramps::kSand.Entry(0) || ground > ramps::kSand.Entry(7)) {
        // Copies the three components of the ground's colour into the radar's entry, so the radar
        // shows clear land in the theater's own colour. This is skipped when the ground colour
        // lies in the sand ramp.
        for (int c = 0; c < 3; ++c) out[kRadarClearLand * 3 + c] = out[static_cast<size_t>(ground * 3 + c)];
    }
    return true;
}

// Takes the name without an extension and always draws in temperate colours; an unknown name gives
// an empty canvas rather than an error.
Canvas TemplatePicture(const std::string& name) {
    const uint8_t id = TemplateTypeFromName(name.c_str());
    return id == 255 ? Canvas() : DrawTemplate(id, Theater::Temperate);
}

// Only lists names and makers; drawing happens when a maker is called. Templates and terrain are
// filtered by the theaters in their table rows, while smudges, minerals and the civilian buildings
// go into every theater.
std::vector<DemoMember> TheaterMembers(Theater theater) {
    const std::string extension = Extension(theater);
    const auto has = [theater](uint8_t theaters) { return (theaters & TheaterBit(theater)) != 0; };
    std::vector<DemoMember> members = {
        {std::string(TheaterArchiveName(theater)) + ".PAL", MakeTheaterPalette}};
    for (const TemplateTypeRow& row : TemplateTypeTable)
        if (has(row.theaters)) members.push_back({std::string(row.name) + extension, MakeTemplate});
    for (const TerrainTypeRow& row : TerrainTypeTable)
        if (has(row.theaters)) members.push_back({std::string(row.name) + extension, MakeTerrain});
    for (const SmudgeTypeRow& row : SmudgeTypeTable)
        members.push_back({std::string(row.name) + extension, MakeSmudge});
    for (const OverlayTypeRow& row : OverlayTypeTable)
        if (row.flags & kOverlayMineral) members.push_back({std::string(row.name) + extension, MakeMineral});
    // V19 has one shape for every theater; the others are drawn for each.
    for (int number = 1; number <= 37; ++number)
        if (number != 19) members.push_back({CivilianName(number) + extension, MakeCivilian});
    // The theater's letter goes in front, and MakeColourTable drops it again before it compares
    // the name.
    for (const char* table : kColourTables)
        members.push_back({std::string(1, TheaterTableLetter(theater)) + table + ".MRF", MakeColourTable});
    return members;
}

// The members that look the same in every theater. The flag test is the reverse of the one that
// would keep an overlay with its theater, and DrawOneTheater uses the same test when it looks for
// these files in the game archive.
std::vector<DemoMember> SharedMapMembers() {
    std::vector<DemoMember> members = {{"V19.SHP", MakeCivilian}};
    for (const OverlayTypeRow& row : OverlayTypeTable)
        if (!(row.flags & kOverlayTheater))
            members.push_back({std::string(row.name) + ".SHP", MakeSharedOverlay});
    return members;
}

namespace {

// Copies a frame onto the sheet; the shadow colour darkens the grass it falls on, as the game's
// shadow table does on the map.
constexpr uint8_t kSheetGrass = 75;
constexpr uint8_t kSheetShadow = 79;

// Pixel 0 is transparent and leaves the sheet as it is. Shadows become one fixed colour here;
// DrawBattlefield translates them through the UNITS table instead.
void Blit(Canvas& sheet, const uint8_t* pixels, int width, int height, int x, int y) {
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if (const uint8_t c = pixels[row * width + column])
                sheet.Set(x + column, y + row, c == kShadowColour ? kSheetShadow : c);
}

// Frames of a keyframe member side by side, wrapping at the sheet's width; `step` picks every
// n-th frame.
bool DrawKeyframes(Canvas& sheet, int& x, int& y, int& lineHeight, const DemoBytes& archive,
                   const std::string& name, int step, std::string& error,
                   Theater theater = Theater::Temperate) {
    // The caller owns x, y and lineHeight and passes them from call to call, so that the frames of
    // many members flow on in the same rows. After the last one it must move y down by lineHeight
    // itself.
    DemoBytes file;
    if (!ExtractMixMember(archive, name, file, error)) return false;
    const int width = KeyframeWidth(file.data()), height = KeyframeHeight(file.data());
    std::vector<uint8_t> pixels(width * height);
    for (int n = 0; n < KeyframeCount(file.data()); n += step) {
        // A result of 0 means the frame could not be built, and it ends the whole sheet.
        if (BuildKeyframe(file.data(), file.size(), static_cast<uint16_t>(n), pixels.data(), pixels.size()) ==
            0)
            return error = name + " frame " + std::to_string(n) + " does not build", false;
        // Wraps before drawing: on a sheet 640 wide, a frame of 48 at x = 600 would end at 648,
        // past 636, so it starts a new row 3 pixels below the tallest frame of this one.
        if (x + width > sheet.Width() - 4) x = 4, y += lineHeight + 3, lineHeight = 0;
        sheet.FillRect(x, y, width, height, TheaterColour(theater, Recolour::kGround, kSheetGrass));
        Blit(sheet, pixels.data(), width, height, x, y);
        x += width + 3;
        lineHeight = std::max(lineHeight, height);
    }
    return true;
}

// A small battlefield put together from the built files as the map draws it: clear ground with its
// repeating icons, templates stamped over it, then smudges, overlays, terrain and buildings, their
// shadow pixels darkening the ground through the theater's UNITS table.
// Types the theater has no art for are left out.
bool DrawBattlefield(Canvas& sheet, int& y, const DemoBytes& theater, Theater which, std::string& error) {
    const std::string extension = Extension(which);
    // Puts the message into a throwaway string, so that a piece the theater lacks can be skipped
    // without leaving a stale error behind.
    auto member = [&](const std::string& name, DemoBytes& bytes) {
        std::string missing;
        return ExtractMixMember(theater, name, bytes, missing);
    };
    constexpr int kCellsWide = 26, kCellsHigh = 10;
    Canvas field(kCellsWide * kIcon, kCellsHigh * kIcon);
    DemoBytes clear, units;
    // The clear ground and the shadow table are the two members this picture cannot do without;
    // their absence is an error.
    if (!ExtractMixMember(theater, "CLEAR1" + extension, clear, error) ||
        !ExtractMixMember(theater, std::string(1, TheaterTableLetter(which)) + "UNITS.MRF", units, error))
        return false;
    // Goes through the set's map from the position to the number of its image, then skips that
    // many images of 576 bytes.
    auto stampIcon = [&](const DemoBytes& set, int icon, int cx, int cy) {
        const uint8_t* pixels = IconSetPixels(set.data()) + IconSetMap(set.data())[icon] * kIcon * kIcon;
        for (int py = 0; py < kIcon; ++py)
            for (int px = 0; px < kIcon; ++px)
                field.Set(cx * kIcon + px, cy * kIcon + py, pixels[py * kIcon + px]);
    };
    // The 16 clear icons repeat every four cells both ways: cell (6, 5) takes icon (5 & 3) * 4 +
    // (6 & 3) = 6.
    for (int cy = 0; cy < kCellsHigh; ++cy)
        for (int cx = 0; cx < kCellsWide; ++cx) stampIcon(clear, (cy & 3) * 4 + (cx & 3), cx, cy);
    // Positions are in map cells, from the top left of the field.
    struct Placed {
        const char* name;
        int cx, cy;
    };
    static constexpr Placed kTemplates[] = {{"RV05", 1, 0}, {"RV08", 2, 3}, {"RV09", 2, 5}, {"BRIDGE1", 3, 6},
                                            {"D01", 8, 0},  {"D07", 8, 2},  {"D10", 11, 2}, {"S03", 16, 5},
                                            {"S08", 18, 5}, {"P01", 13, 7}, {"SH1", 22, 0}, {"W2", 24, 0}};
    for (const Placed& placed : kTemplates) {
        DemoBytes set;
        if (!member(std::string(placed.name) + extension, set)) continue;
        const TemplateTypeRow& row = TemplateRowOf(TemplateTypeFromName(placed.name));
        // Walks the icons line by line and drops those beyond the right or lower edge of the
        // field.
        for (int i = 0; i < row.width * row.height; ++i)
            if (placed.cx + i % row.width < kCellsWide && placed.cy + i / row.width < kCellsHigh)
                stampIcon(set, i, placed.cx + i % row.width, placed.cy + i / row.width);
    }
    // A shape missing from the archive counts as drawn, so the battlefield goes on without it.
    auto drawShape = [&](const std::string& name, int frame, int x, int yy) {
        DemoBytes file;
        if (!member(name, file)) return true;
        const int width = KeyframeWidth(file.data()), height = KeyframeHeight(file.data());
        std::vector<uint8_t> pixels(width * height);
        BuildKeyframe(file.data(), file.size(), static_cast<uint16_t>(frame), pixels.data(), pixels.size());
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                const uint8_t c = pixels[py * width + px];
                if (c == 0) continue;
                // Read just before the pixel is written, so a shadow darkens whatever is there by
                // now, including shapes drawn earlier. This is why the ground must be stamped
                // first.
                const uint8_t under = field.At(x + px, yy + py);
                // Skips the 256 index bytes to reach translation table 0, the one MakeColourTable
                // assigns to the shadow colour.
                field.Set(x + px, yy + py, c == kShadowColour ? units[256 + under] : c);
            }
        return true;
    };
    static constexpr Placed kSmudges[] = {{"CR1", 14, 4}, {"CR3", 15, 3}, {"SC2", 12, 5}};
    for (const Placed& placed : kSmudges)
        if (!drawShape(std::string(placed.name) + extension, 4, placed.cx * kIcon, placed.cy * kIcon))
            return false;
    // A field of minerals of different kinds and growth, with odd pieces set one cell lower. For i
    // = 7 this is KR8 at cell (21, 3) in frame 11 - 35 % 9 = 3; the frames stay within 3 to 11.
    for (int i = 0; i < 14; ++i) {
        const int cx = 19 + i % 5, cy = 1 + i / 5 + (i % 2);
        if (!drawShape("KR" + std::to_string(1 + i % 12) + extension, 11 - (i * 5) % 9, cx * kIcon,
                       cy * kIcon))
            return false;
    }
    static constexpr Placed kObjects[] = {
        {"T01", 0, 4},   {"T05", 6, 6},    {"TC01", 5, 0},  {"T08", 12, 0}, {"V01", 9, 5},
        {"V05", 13, 5},  {"V26", 10, 8},   {"TC02", 15, 0}, {"T03", 24, 6}, {"SPLIT2", 21, 7},
        {"ROCK1", 5, 7}, {"ROCK4", 16, 1}, {"T04", 0, 7},   {"T18", 23, 7}, {"ROCK6", 11, 0}};
    // The name starting with S, SPLIT2, is shown in frame 12, the others in their first frame.
    for (const Placed& placed : kObjects)
        if (!drawShape(std::string(placed.name) + extension, placed.name[0] == 'S' ? 12 : 0,
                       placed.cx * kIcon, placed.cy * kIcon))
            return false;
    sheet.Stamp(field, 4, y);
    // Moves the caller's position below the field, 240 pixels high, plus a gap of 6.
    y += field.Height() + 6;
    return true;
}

}  // namespace

namespace {

// Draws one theater from y downward and leaves y below it. Unlike in the battlefield, a listed
// member that is missing ends the drawing with an error, so this also checks that the archives are
// complete.
bool DrawOneTheater(Canvas& sheet, int& y, const DemoBytes* theater, const DemoBytes* game, Theater which,
                    std::string& error) {
    const std::string extension = Extension(which);
    const auto InTheater = [which](uint8_t theaters) { return (theaters & TheaterBit(which)) != 0; };
    if (!DrawBattlefield(sheet, y, *theater, which, error)) return false;
    // Every template through the icon-set reader, each laid out as it stands on the map.
    int x = 4, lineHeight = 0;
    for (const TemplateTypeRow& row : TemplateTypeTable) {
        if (!InTheater(row.theaters)) continue;
        DemoBytes file;
        if (!ExtractMixMember(*theater, std::string(row.name) + extension, file, error)) return false;
        // The clear set is laid four icons across, as DrawTemperateTemplate draws it, not at the
        // width in its table row.
        const int across = row.name == std::string("CLEAR1") ? 4 : row.width;
        const int count = IconSetIconCount(file.data());
        // Rounds up, so a last line that is only partly filled still gets its height: 5 icons at 3
        // across take (5 + 2) / 3 = 2 lines.
        const int down = (count + across - 1) / across;
        if (x + across * kIcon > sheet.Width() - 4) x = 4, y += lineHeight + 3, lineHeight = 0;
        for (int i = 0; i < count; ++i) {
            const int icon = IconSetMap(file.data())[i];
            // An empty position draws nothing but still counts in i, so the icons after it keep
            // their places.
            if (icon == kEmptyIcon) continue;
            Blit(sheet, IconSetPixels(file.data()) + icon * kIcon * kIcon, kIcon, kIcon,
                 x + i % across * kIcon, y + i / across * kIcon);
        }
        x += across * kIcon + 3;
        lineHeight = std::max(lineHeight, down * kIcon);
    }
    y += lineHeight + 6;
    // Terrain objects (every second frame of the blossom trees), smudges, mineral stages, overlays.
    x = 4, lineHeight = 0;
    for (const TerrainTypeRow& row : TerrainTypeTable)
        if (InTheater(row.theaters) &&
            !DrawKeyframes(sheet, x, y, lineHeight, *theater, std::string(row.name) + extension,
                           (row.flags & kTerrainBlossoms) ? 4 : 1, error, which))
            return false;
    y += lineHeight + 6, x = 4, lineHeight = 0;
    for (const SmudgeTypeRow& row : SmudgeTypeTable)
        if (!DrawKeyframes(sheet, x, y, lineHeight, *theater, std::string(row.name) + extension, 1, error,
                           which))
            return false;
    y += lineHeight + 6, x = 4, lineHeight = 0;
    for (const OverlayTypeRow& row : OverlayTypeTable)
        if ((row.flags & kOverlayMineral) &&
            !DrawKeyframes(sheet, x, y, lineHeight, *theater, std::string(row.name) + extension, 1, error,
                           which))
            return false;
    y += lineHeight + 6, x = 4, lineHeight = 0;
    // V19 is the one building kept in the game archive, under the shared extension; it is shown in
    // every fourth frame, the others in each frame.
    for (int number = 1; number <= 37; ++number)
        if (!DrawKeyframes(sheet, x, y, lineHeight, number == 19 ? *game : *theater,
                           CivilianName(number) + (number == 19 ? ".SHP" : extension), number == 19 ? 4 : 1,
                           error, which))
            return false;
    y += lineHeight + 6, x = 4, lineHeight = 0;
    // The shared overlays look the same in every theater: shown once.
    for (const OverlayTypeRow& row : OverlayTypeTable)
        if (which == Theater::Temperate && !(row.flags & kOverlayTheater) &&
            !DrawKeyframes(sheet, x, y, lineHeight, *game, std::string(row.name) + ".SHP", 1, error, which))
            return false;
    y += lineHeight + 6;
    return true;
}

}  // namespace

// Needs the finished files of the whole set. The pointers refer into `files` without copying the
// archives, and a missing archive stops the sheet with a message.
bool DrawTheaterSheet(Canvas& sheet, int& y, const std::vector<DemoFile>& files, std::string& error) {
    const DemoBytes* game = nullptr;
    for (const DemoFile& file : files)
        if (file.path == std::string(kDemoDataFolder) + "/KORVALD.MIX") game = &file.bytes;
    if (game == nullptr) return error = "no game archive", false;
    // The theaters stand below one another in this order, with y carried from one to the next.
    for (const Theater which : {Theater::Temperate, Theater::Desert, Theater::Winter, Theater::Jungle}) {
        const std::string path = std::string(kDemoDataFolder) + "/" + TheaterArchiveName(which) + ".MIX";
        const DemoBytes* theater = nullptr;
        for (const DemoFile& file : files)
            if (file.path == path) theater = &file.bytes;
        if (theater == nullptr) return error = "no theater archive " + path, false;
        if (!DrawOneTheater(sheet, y, theater, game, which, error)) return false;
    }
    return true;
}
