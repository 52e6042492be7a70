/*
 * Draws map art pixel by pixel as palette-indexed canvases: terrain objects, smudges, mineral
 * stages, overlays and civilian buildings. Each public frame function except the mineral one takes
 * a type name, answers an unknown one with an empty list, and otherwise derives a seed from the
 * name and paints the frames in a fixed order that gives each index its meaning. The helpers paint
 * in layers, usually shadow first, and several treat pixel 0 as not yet drawn. Variation comes
 * from HashByte and ValueNoise, which depend on nothing but their arguments, so the same name
 * yields the same frames and no state is kept between calls.
 */
#include "tools/lib/demo_theater_art.h"

#include <algorithm>
#include <cstdlib>

#include "tools/lib/draw_model.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"

namespace {

// Mixes the bits with shifts and odd multipliers. Each step can be undone, so different inputs
// give different results, and unsigned arithmetic makes the overflow well defined. 0 stays 0.
uint32_t Scramble(uint32_t a) {
    a ^= a >> 16;
    a *= 0x7feb352dU;
    a ^= a >> 15;
    a *= 0x846ca68bU;
    a ^= a >> 16;
    return a;
}

// The slope is zero at both ends, so neighbouring noise cells join without a crease: 64 gives 40,
// 128 gives 128 and 256 gives 256.
int Smooth(int t) { return t * t * (768 - 2 * t) / 65536; }  // 0 to 256 eased, t of 0 to 256

// Dark and light entries of the shading that falls on the ground; 4 is the one the shadow tables
// darken the ground with.
constexpr uint8_t kShadow = kShadowColour;

// Level of a sphere's pixel lit from the north-west above: 0 lit, 255 dark. dx, dy in 1/256 of the
// radius (inside when dx² + dy² < 65536).
int SphereLevel(int dx, int dy) {
    // The first term tilts the light along the diagonal, the second darkens towards the rim by up
    // to 64. The middle gives 128, (-128, -128) gives 128 - 96 + 32 = 64, and (128, 128) reaches
    // 256 and is clamped to 255.
    return std::clamp(128 + (dx + dy) * 3 / 8 + (dx * dx + dy * dy) / 1024, 0, 255);
}

struct Blob {
    int x;
    int y;
    int radius;
};

// A tree's crown of overlapping blobs with its trunk and shadow. `leaves` 256 is a full crown, less
// thins it; `burnt` darkens and browns it; `shrink` (256 whole) shrinks the crown as it falls.
void DrawTree(Canvas& canvas, int baseX, int baseY, int radius, int seed, int leaves, bool burnt,
              int shrink) {
    // The floor of 2 keeps a crown to draw however far it has shrunk. Shrink counts again in the
    // height below, so the crown sinks faster than it narrows: radius 8 stands 11 above the base
    // when whole, but at shrink 120 r is 3 and it stands 4 above.
    const int r = std::max(2, radius * shrink / 256);
    const int cx = baseX;
    const int cy = baseY - 3 - r * shrink / 256;
    std::vector<Blob> blobs = {{cx, cy, r}};
    // Four side blobs around the main one, with angles of 256 to the turn. Their middles lie at
    // most 159/256 of r away and their radius is at most 203/256 of r, so the crown reaches about
    // 1.4 r and stays inside the 2 r box below.
    for (int i = 0; i < 4; ++i) {
        const int angle = HashByte(i, seed, 7);
        const int distance = r * (96 + HashByte(i, seed, 8) / 4) / 256;
        blobs.push_back({cx + SinTurn(angle) * distance / 4096, cy - CosTurn(angle) * distance / 4096 * 3 / 4,
                         r * (140 + HashByte(i, seed, 9) / 4) / 256});
    }
    // The shadow on the ground to the south-east, then the trunk, then the crown.
    // Everything lies within this box around the crown and its shadow.
    const int left = std::max(0, cx - 2 * r - 2), right = std::min(canvas.Width(), cx + 2 * r + 6);
    const int top = std::max(0, cy - 2 * r - 2), bottom = std::min(canvas.Height(), baseY + r + 2);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Both distances are scaled so that 256 is the ellipse's edge; it is about half as
            // high as wide and shifted right of the trunk by r / 2 + 2. The divisors are kept at 1
            // or more.
            const int dx = (x - (cx + r / 2 + 2)) * 256 / std::max(1, r + 1);
            const int dy = (y - (baseY - 1)) * 256 / std::max(1, r / 2 + 1);
            if (dx * dx + dy * dy < 65536) canvas.Set(x, y, kShadow);
        }
    // The trunk starts inside the crown and is painted before it, so the leaves cover its top and
    // it shows through where they are thinned.
    const int trunkTop = cy + r / 2;
    for (int y = trunkTop; y <= baseY; ++y) {
        canvas.Set(cx - 1, y, burnt ? 47 : 58);
        canvas.Set(cx, y, burnt ? 46 : 61);
    }
    const Ramp crown = burnt ? Ramp{52, 12, 1} : ramps::kFoliage;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // -1 marks a pixel that no blob covers, which keeps the shadow, trunk or background
            // already there.
            int best = -1;
            for (const Blob& blob : blobs) {
                const int dx = (x - blob.x) * 256 / std::max(1, blob.radius);
                const int dy = (y - blob.y) * 256 / std::max(1, blob.radius);
                if (dx * dx + dy * dy >= 65536) continue;
                // The blob nearest the viewer (lowest on screen) shades the pixel.
                const int level = SphereLevel(dx, dy) * 3 / 4 + (blob.y - cy) * 8;
                best = std::max(best, std::clamp(level, 0, 255));
                // A blob centred below the crown's middle replaces the level found so far, while
                // the others can only darken it. The order of the blobs therefore matters: of
                // several low ones, the last in the list counts.
                if (blob.y > cy) best = std::clamp(level, 0, 255);
            }
            if (best < 0) continue;
            // The hash runs from 0 to 255, so 256 leaves keep each pixel and 170 keep about two
            // thirds. It does not depend on the leaf count, so at the same size a lower count
            // opens further holes without closing old ones.
            if (HashByte(x, y, seed) >= leaves) continue;
            // Leaf texture of -42 to 42 around the shaded level, from a second seed so that it is
            // independent of the thinning.
            const int texture = (HashByte(x, y, seed + 1) - 128) / 3;
            canvas.Set(x, y, DitherRamp(crown, best + texture + (burnt ? 40 : 0), x, y));
        }
}

// The blossom tree: a swollen pod on a short stalk that splits open (stage 1 to 22 of 22) and then
// throws out a cloud of mineral seed (release 0 to 256).
void DrawPod(Canvas& canvas, int baseX, int baseY, int open, int release) {
    const int r = 7;
    const int cx = baseX;
    const int cy = baseY - 9;
    for (int y = baseY - 3; y <= baseY + 2; ++y)
        for (int x = cx - 2; x <= cx + 12; ++x)
            if ((x - cx - 5) * (x - cx - 5) / 4 + (y - baseY) * (y - baseY) * 4 < 36)
                canvas.Set(x, y, kShadow);
    for (int y = cy; y <= baseY; ++y) canvas.Set(cx, y, 57);
    // The split is one column wide for an opening of 1 to 11 and three columns from 12 on, since a
    // distance of 1 passes when 22 < open * 2. Its lower end moves from the pod's middle down to 7
    // below it at 22.
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const int dx = (x - cx) * 256 / r;
            const int dy = (y - cy) * 256 / r;
            if (dx * dx + dy * dy >= 65536) continue;
            // The split runs down the middle and widens as it opens.
            if (open > 0 && std::abs(x - cx) * 22 < open * 2 && y < cy + r * open / 22) {
                canvas.Set(x, y, DitherList(kCrystalColours, 64 + std::abs(dy) / 2, x, y));
                continue;
            }
            canvas.Set(x, y, DitherRamp(Ramp{168, 8, 1}, SphereLevel(dx, dy), x, y));
        }
    if (release <= 0) return;
    // Seeds thrown up and outwards, fading as they fly.
    for (int i = 0; i < 24; ++i) {
        // Angles run from 160 to 351 of 256 to the turn, past a full turn. The absolute cosine
        // below sends each seed upwards whichever way it leaves, 4 to 15 pixels far at full
        // release.
        const int angle = 160 + HashByte(i, 3, 11) * 3 / 4;
        const int distance = (4 + HashByte(i, 4, 11) % 12) * release / 256;
        const int x = cx + SinTurn(angle) * distance / 4096;
        const int y = cy - 4 - std::abs(CosTurn(angle)) * distance / 4096;
        // The share of seeds drawn falls to about half at release 256. Release is also an input of
        // the hash, so each frame picks its seeds afresh and they flicker.
        if (HashByte(i, release, 12) < 256 - release / 2) canvas.Set(x, y, kCrystalColours[i % 4]);
    }
}

// A boulder lit from the north-west, a rounded heap of rock with cracks, its shadow to the
// south-east. (cx, cy) is its middle; rx, ry its half width and height.
void DrawBoulder(Canvas& canvas, int cx, int cy, int rx, int ry, int seed) {
    for (int y = cy - ry; y <= cy + ry + 3; ++y)
        for (int x = cx - rx; x <= cx + rx + 4; ++x) {
            const int dx = (x - cx - 3) * 256 / std::max(1, rx), dy = (y - cy - 2) * 256 / std::max(1, ry);
            // The shadow goes just on pixels that are still 0, so a boulder drawn later does not
            // darken those already standing behind it.
            if (dx * dx + dy * dy < 65536 && canvas.At(x, y) == 0) canvas.Set(x, y, kShadow);
        }
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            const int dx = (x - cx) * 256 / std::max(1, rx), dy = (y - cy) * 256 / std::max(1, ry);
            // The noise moves the edge, measured as a squared distance, by up to 12288 of 65536,
            // which makes the outline uneven. The loop's box still limits growth to rx and ry.
            const int bump = (ValueNoise(x, y, 4, seed) - 128) * 96;
            if (dx * dx + dy * dy >= 65536 + bump) continue;
            int level = SphereLevel(dx, dy) + (ValueNoise(x, y, 3, seed + 1) - 128) / 4;
            if (ValueNoise(x, y, 2, seed + 2) > 225) level += 70;  // a crack
            canvas.Set(x, y, DitherRamp(ramps::kRock, std::clamp(level, 0, 255), x, y));
        }
}

// The cells a terrain type stands on, as offsets from its top-left cell.
std::vector<int16_t> OccupiedCells(const TerrainTypeRow& row) {
    // The list ends at kCellListEnd or at the end of the array, whichever comes first. The row's
    // order is kept, because callers paint in that order and nearer cells must cover farther ones.
    std::vector<int16_t> cells;
    for (const int16_t offset : row.occupies) {
        if (offset == kCellListEnd) break;
        cells.push_back(offset);
    }
    return cells;
}

// Matches the whole name, case included. The result points into the table, so the caller must not
// free it; nullptr means no such type.
const TerrainTypeRow* TerrainRowNamed(const std::string& name) {
    for (const TerrainTypeRow& row : TerrainTypeTable)
        if (name == row.name) return &row;
    return nullptr;
}

// The text number of the rock types' name.
constexpr int kRockText = 28;

// The cast to unsigned char gives the same seed whether or not char is signed. Keeping 16 bits
// leaves 0 to 65535, so callers can add offsets without overflow. For "V1" the steps are 17 * 31 +
// 86 = 613, then 613 * 31 + 49 = 19052.
int NameSeed(const std::string& name) {
    uint32_t seed = 17;
    for (const char c : name) seed = seed * 31 + static_cast<unsigned char>(c);
    return static_cast<int>(seed & 0xFFFF);
}

}  // namespace

// An offset is row * 64 + column, so 65 means one cell right and one down and needs at least 2 by
// 2. The overlapped cells count as well as the occupied ones, since the picture covers both. Empty
// lists give 1 by 1.
void TerrainFootprint(const TerrainTypeRow& row, int& width, int& height) {
    width = height = 1;
    for (const auto* list : {&row.occupies, &row.overlaps})
        for (const int16_t offset : *list) {
            if (offset == kCellListEnd) break;
            width = std::max(width, offset % 64 + 1);
            height = std::max(height, offset / 64 + 1);
        }
}

// A repeatable value from 0 to 255 for a position and a seed. The casts make negative coordinates
// wrap in a defined way. Callers use different seeds where they want values that do not move
// together.
int HashByte(int x, int y, int seed) {
    return static_cast<int>(Scramble(static_cast<uint32_t>(x) * 73856093U ^
                                     static_cast<uint32_t>(y) * 19349663U ^
                                     Scramble(static_cast<uint32_t>(seed))) &
                            255);
}

// Blends hash values at the corners of a lattice `cell` pixels wide, giving 0 to 255; `cell` must
// be above 0. With a period the lattice repeats after period / cell cells, so the pattern tiles
// without a seam when the period is a multiple of `cell`. A period of 0 leaves it endless.
int ValueNoise(int x, int y, int cell, int seed, int period) {
    const int cells = period > 0 ? period / cell : 0;
    // Rounds down for negative coordinates too: with a cell of 4, -1 falls in lattice cell -1,
    // where plain division would give 0 and mirror the pattern around the origin.
    const int gx = x >= 0 ? x / cell : (x - cell + 1) / cell;
    const int gy = y >= 0 ? y / cell : (y - cell + 1) / cell;
    // The position inside the cell in 256ths, then eased: x of 5 with a cell of 4 is 64 of 256
    // along and becomes 40.
    const int fx = Smooth((x - gx * cell) * 256 / cell);
    const int fy = Smooth((y - gy * cell) * 256 / cell);
    auto at = [&](int i, int j) {
        // The second modulo brings negative indexes into range: of 6 cells, -1 becomes 5 and 6
        // becomes 0, so opposite edges share their corner values.
        if (cells > 0) {
            i = ((i % cells) + cells) % cells;
            j = ((j % cells) + cells) % cells;
        }
        return HashByte(i, j, seed);
    };
    const int top = at(gx, gy) * (256 - fx) + at(gx + 1, gy) * fx;
    const int bottom = at(gx, gy + 1) * (256 - fx) + at(gx + 1, gy + 1) * fx;
    return (top * (256 - fy) + bottom * fy) / 65536;
}

// Dithers over positions in the list instead of palette entries, which lets a ramp use entries
// that are not consecutive. The list must hold 1 to 255 entries, as its size has to fit in a byte.
uint8_t DitherList(std::span<const uint8_t> entries, int level, int x, int y) {
    const Ramp indexes{0, static_cast<uint8_t>(entries.size()), 1};
    return entries[DitherRamp(indexes, level, x, y)];
}

// The order is what counts, since DitherList turns a level into a position here. The flying seeds
// of DrawPod use just the first four.
const uint8_t kCrystalColours[8] = {165, 166, 167, 159, 143, 142, 141, 140};

// The first test that fits decides the frame list: 32 frames for a blossom tree, 2 for rocks, 2
// for a clump that does not burn, and otherwise 10 for a single tree, which are whole, damaged and
// eight of crumbling.
std::vector<Canvas> TerrainObjectFrames(const std::string& type) {
    const TerrainTypeRow* row = TerrainRowNamed(type);
    if (row == nullptr) return {};
    int cellsWide = 1, cellsHigh = 1;
    TerrainFootprint(*row, cellsWide, cellsHigh);
    const Canvas blank(cellsWide * 24, cellsHigh * 24);
    // Centres are in 256ths of a cell, so 128 is pixel 12. The base is held at least 3 rows above
    // the lower edge to leave room for the shadow: one cell high with a centreY of 256 would give
    // 26 and becomes 21.
    const int baseX = row->centreX * 24 / 256;
    const int baseY = std::min(blank.Height() - 3, row->centreY * 24 / 256 + 2);
    const int seed = NameSeed(type);
    std::vector<Canvas> frames;
    if (row->flags & kTerrainBlossoms) {
        // Closed, opening over 22 frames, then the seed thrown out to the last frame.
        for (int f = 0; f < 32; ++f) {
            Canvas frame = blank;
            // Frame 0 is shut and frame 22 fully open. Frames 23 to 31 then raise the release in
            // nine steps from 28 to 256.
            DrawPod(frame, baseX, baseY, std::min(f, 22), f > 22 ? (f - 22) * 256 / 9 : 0);
            frames.push_back(frame);
        }
        return frames;
    }
    if (row->text == kRockText) {
        // Rocks: a heap of boulders over the cells the type stands on, the back ones first.
        Canvas frame = blank;
        for (const int16_t offset : OccupiedCells(*row)) {
            // The cell's column and row give the corner, and the hash shifts the stone by a few
            // pixels: offset 65 puts x at 34 to 38. Using the offset as input gives each cell its
            // own shift.
            const int x = offset % 64 * 24 + 12 + HashByte(offset, seed, 1) % 5 - 2;
            const int y = offset / 64 * 24 + 13 + HashByte(offset, seed, 2) % 4;
            DrawBoulder(frame, x, y, 8 + HashByte(offset, seed, 3) % 3, 6 + HashByte(offset, seed, 4) % 3,
                        seed + offset);
            DrawBoulder(frame, x + 6 - HashByte(offset, seed, 5) % 12, y + 4, 4, 3, seed + offset + 9);
        }
        frames.push_back(frame);
        frames.push_back(frame);  // the same when hit: rock is never damaged
        return frames;
    }
    if (!row->flammable) {
        // A clump: a tree on each cell it stands on, the back ones first; whole and damaged.
        for (int look = 0; look < 2; ++look) {
            // Both looks use the same seeds, so the trees stand in the same places and the damaged
            // clump differs just in having fewer leaves.
            Canvas frame = blank;
            for (const int16_t offset : OccupiedCells(*row)) {
                const int x = offset % 64 * 24 + 8 + HashByte(offset, seed, 1) % 8;
                const int y = offset / 64 * 24 + 18 + HashByte(offset, seed, 2) % 4;
                DrawTree(frame, x, y, 8 + HashByte(offset, seed, 3) % 3, seed + offset, look ? 190 : 256,
                         false, 256);
            }
            frames.push_back(frame);
        }
        return frames;
    }
    // Grows with the picture's height: one cell gives 5 or 6, two cells 9 to 11, and three or more
    // the limit of 11.
    const int radius = std::clamp(blank.Height() / 5 + HashByte(seed, 0, 4) % 3, 5, 11);
    Canvas whole = blank;
    DrawTree(whole, baseX, baseY, radius, seed, 256, false, 256);
    frames.push_back(whole);
    Canvas damaged = blank;
    DrawTree(damaged, baseX, baseY, radius, seed, 170, true, 256);
    frames.push_back(damaged);
    // Crumbling: the burnt crown shrinks and thins down to a stump.
    for (int f = 0; f < 8; ++f) {
        Canvas frame = blank;
        // Leaves fall from 150 to 42 and the size from 240 to 60 over seven frames, and the eighth
        // is the bare stump. The stump is painted last so that it is visible in front of the crown
        // in each of them.
        if (f < 7) DrawTree(frame, baseX, baseY, radius, seed, 150 - f * 18, true, 240 - f * 30);
        frame.Set(baseX - 1, baseY, 47);
        frame.Set(baseX, baseY, 46);
        frame.Set(baseX, baseY - 1, 46);
        frames.push_back(frame);
    }
    return frames;
}

// The row's flags choose the result: a bib gives one frame for each cell, a crater one for each
// depth, and any other smudge a single scorch mark.
std::vector<Canvas> SmudgeFrames(const std::string& type) {
    const int8_t id = SmudgeTypeFromName(type.c_str());
    const SmudgeTypeRow* row = SmudgeRowOf(id);
    if (row == nullptr) return {};
    const int seed = NameSeed(type);
    std::vector<Canvas> frames;
    if (row->flags & kSmudgeBib) {
        // A concrete apron over the whole rectangle, cut into one frame a cell, row by row.
        const int width = row->width * 24;
        const int height = row->height * 24;
        Canvas apron(width, height);
        // The outermost pixels stay empty at the top and sides, and the last row is left for the
        // darker edge drawn below.
        for (int y = 2; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x) {
                // Starts at 70 with a mottling of up to 25 either way, and the adjustments below
                // add up where they meet. Seams every 12 pixels make two slabs to a cell in each
                // direction, and they continue across cells because the apron is drawn whole
                // before it is cut.
                int level = 70 + (ValueNoise(x, y, 4, seed) - 128) / 5;
                if (x % 12 == 0 || y % 12 == 2) level += 60;  // seams between the slabs
                if (x % 12 == 1 || y % 12 == 3) level -= 25;  // their lit edges
                if (HashByte(x, y, seed) < 10) level += 40;
                if (ValueNoise(x, y, 8, seed + 1) > 200) level += 30;  // oil stains
                apron.Set(x, y, DitherRamp(ramps::kRock, level, x, y));
            }
        for (int x = 1; x < width - 1; ++x) apron.Set(x, height - 1, 109);
        // The frame of a cell is cy * width + cx: on a bib 3 cells wide, the middle cell of the
        // second row is frame 4.
        for (int cy = 0; cy < row->height; ++cy)
            for (int cx = 0; cx < row->width; ++cx) frames.push_back(apron.Crop(cx * 24, cy * 24, 24, 24));
        return frames;
    }
    if (row->flags & kSmudgeCrater) {
        // Deepening and widening with the crater's depth, 0 to 4.
        for (int depth = 0; depth <= kMaxCraterDepth; ++depth) {
            Canvas frame(24, 24);
            // The radius is 4, 5, 7, 8 and 10 for depths 0 to 4, plus 0 or 1 from the seed. The
            // seed's part is the same at each depth, so a crater keeps growing in step.
            const int radius = 4 + depth * 3 / 2 + HashByte(seed, 0, 1) % 2;
            const int squash = 200 + HashByte(seed, 0, 2) / 5;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const int wobble = (ValueNoise(x, y, 3, seed) - 128) / 3;
                    const int dx = (x - 12) * 256 / radius;
                    // Dividing by squash, 200 to 251, flattens the crater vertically: with radius
                    // 10 and squash 200, 7 rows off the middle counts as 229 but 7 columns off as
                    // 179.
                    const int dy = (y - 12) * 256 * 256 / squash / radius;
                    // A squared distance that reaches 256 at the radius, shifted by up to 42 for a
                    // ragged edge. Above 300 is open ground, 231 to 300 the rim, and the rest the
                    // bowl.
                    const int d = (dx * dx + dy * dy) / 256 + wobble;
                    if (d > 300) continue;
                    if (d > 230) {
                        // The thrown-up rim, lit on its north-west side.
                        frame.Set(x, y, DitherRamp(ramps::kBrown, 150 + (dx + dy) / 6, x, y));
                    } else {
                        // The bowl: the far (south-east) wall faces the light.
                        frame.Set(x, y,
                                  DitherRamp(ramps::kBrown, 230 - (dx + dy) / 5 - d / 8 + depth * 4, x, y));
                    }
                }
            frames.push_back(frame);
        }
        return frames;
    }
    // A scorch mark: soot fading out from its middle in a ragged edge.
    Canvas frame(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // A squared distance with 256 at 10 pixels from the middle. The limit below is twice
            // `ragged`, at most 636, so the cell's corner at 737 stays empty, while the middle at
            // 0 is always painted.
            const int d = ((x - 12) * (x - 12) + (y - 12) * (y - 12)) * 256 / 100;
            const int ragged = ValueNoise(x, y, 3, seed) + HashByte(x, y, seed) / 4;
            if (d > ragged * 2) continue;
            frame.Set(x, y, DitherRamp(Ramp{43, 5, 1}, 100 + ragged / 2 - d / 8, x, y));
        }
    frames.push_back(frame);
    return frames;
}

std::vector<Canvas> MineralFrames(int variant) {
    // Crystal spots inside the cell, the same for every stage; a stage shows more of them, taller.
    struct Spot {
        int x, y, size;
    };
    std::vector<Spot> spots;
    // Twelve spots for twelve stages, so the last stage shows them all. x lies in 3 to 20, y in 6
    // to 21 and size in 0 to 2.
    for (int i = 0; i < 12; ++i)
        spots.push_back({3 + HashByte(i, variant, 21) % 18, 6 + HashByte(i, variant, 22) % 16,
                         HashByte(i, variant, 23) % 3});
    // Nearer crystals must be painted over those behind them. As a stage shows the first spots of
    // this order, growth also spreads from the top of the cell downwards.
    std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
    std::vector<Canvas> frames;
    for (int stage = 0; stage < 12; ++stage) {
        Canvas frame(24, 24);
        // A stain of dust on the ground around the crystals.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const int d = (x - 12) * (x - 12) + (y - 13) * (y - 13);
                // The limit is 40 to 160 at stage 0 and 128 to 512 at stage 11, depending on the
                // noise. Neither noise nor hash depends on the stage, so dust that has appeared
                // stays; the hash keeps about a third of the pixels.
                if (d * 2 < (40 + stage * 8) * (ValueNoise(x, y, 3, variant) / 64 + 1) &&
                    HashByte(x, y, variant) < 90)
                    frame.Set(x, y, HashByte(x, y, variant + 1) < 128 ? 141 : 142);
            }
        for (size_t i = 0; i < spots.size(); ++i) {
            if (static_cast<int>(i) > stage) continue;
            const Spot& spot = spots[i];
            // Height goes from 3 to 5 at stage 0 up to 6 to 8 at stage 11, and the half width from
            // 1 or 2 up to 2 or 3.
            const int height = 3 + spot.size + stage / 3;
            const int half = 1 + (spot.size + stage / 4) / 2;
            // The shadow falls to the south-east.
            for (int k = 1; k <= height / 2 + 1; ++k) frame.Set(spot.x + k, spot.y + k / 2, kShadow);
            // The crystal is two triangles sharing the edge from tip to foot. The left one takes a
            // low, lit level and the right one 170, so the light comes from the same side as on
            // the other art.
            const SubPoint left[] = {{(spot.x - half) * kSub, (spot.y - 1) * kSub},
                                     {spot.x * kSub, (spot.y - height) * kSub},
                                     {spot.x * kSub + kSub / 2, (spot.y + 1) * kSub}};
            const SubPoint right[] = {{spot.x * kSub, (spot.y - height) * kSub},
                                      {(spot.x + half + 1) * kSub, (spot.y - 1) * kSub},
                                      {spot.x * kSub + kSub / 2, (spot.y + 1) * kSub}};
            frame.FillPolygon(
                left, [&](int x, int y) { return DitherList(kCrystalColours, 40 + (x + y) % 3 * 10, x, y); });
            frame.FillPolygon(right, [&](int x, int y) { return DitherList(kCrystalColours, 170, x, y); });
            frame.Set(spot.x, spot.y - height + 1, 15);
        }
        frames.push_back(frame);
    }
    return frames;
}

namespace {

// Wall connections: bit 0 north, 1 east, 2 south, 3 west.
constexpr int kArmX[4] = {0, 1, 0, -1};
constexpr int kArmY[4] = {-1, 0, 1, 0};

// Draws one wall look: the centre post and an arm toward each connected neighbour, with `damage`
// stages knocking pieces out.
void DrawWall(Canvas& frame, const std::string& type, int connections, int damage, int stages) {
    // The seed leaves out the damage, so a piece missing at one stage is still missing at the
    // next. Walls with different connections break in different places.
    const int seed = NameSeed(type) + connections;
    // With 3 stages, damage 1 removes hashes below 50, about a fifth of the pixels, and damage 2
    // those below 100. Damage 0 removes none.
    auto lost = [&](int x, int y) { return damage > 0 && HashByte(x, y, seed) < damage * 150 / stages; };
    // Visits the whole rectangle, ends included, and takes its corners in either order, because
    // arms to the north and west run towards smaller coordinates.
    auto segment = [&](int x0, int y0, int x1, int y1, auto&& draw) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) draw(x, y);
    };
    std::vector<int> arms;
    for (int bit = 0; bit < 4; ++bit)
        if (connections & (1 << bit)) arms.push_back(bit);
    if (type == "SBAG") {
        // Sandbags: rows of plump bags, lit from the north-west.
        auto bag = [&](int cx, int cy) {
            for (int y = cy - 2; y <= cy + 2; ++y)
                for (int x = cx - 3; x <= cx + 3; ++x) {
                    const int dx = (x - cx) * 256 / 4, dy = (y - cy) * 256 / 3;
                    if (dx * dx + dy * dy >= 65536 || lost(x, y)) continue;
                    frame.Set(x, y, DitherRamp(ramps::kSand, SphereLevel(dx, dy), x, y));
                }
            frame.Set(cx + 3, cy + 3, kShadow);
            frame.Set(cx + 2, cy + 3, kShadow);
        };
        bag(12, 12);
        bag(12, 9);
        // Bags at 5 and 10 pixels from the middle. The outer one of an east arm is centred on 22
        // and its neighbour's on 2 of the next cell, 4 pixels on, so the wall runs on across the
        // border.
        for (const int arm : arms)
            for (int k = 1; k <= 2; ++k) bag(12 + kArmX[arm] * k * 5, 11 + kArmY[arm] * k * 5);
    } else if (type == "CYCL") {
        // A chain-link fence: steel posts and a mesh between them.
        auto post = [&](int x, int y) {
            for (int k = 0; k < 9; ++k)
                if (!lost(x, y - k)) frame.Set(x, y - k, k < 2 ? 130 : 128);
            frame.Set(x + 1, y, kShadow);
        };
        post(12, 16);
        // An arm runs to coordinate 0 or 24, the cell's border, where the neighbour's arm takes
        // over.
        for (const int arm : arms) {
            const int ex = 12 + kArmX[arm] * 12, ey = 16 + kArmY[arm] * 12;
            segment(12, 16, ex, ey, [&](int x, int y) {
                // x + y + k has the same parity as x plus the painted row y - k. The mesh is thus
                // one fixed chequer on the screen, and the overlapping rows of a north or south
                // arm do not fill its gaps.
                for (int k = 1; k < 8; ++k)
                    if ((x + y + k) % 2 == 0 && !lost(x, y - k)) frame.Set(x, y - k, k == 7 ? 129 : 146);
                if (!lost(x, y + 1)) frame.Set(x + 1, y + 1, kShadow);
            });
            post((12 + ex) / 2, (16 + ey) / 2);
        }
    } else if (type == "BRIK") {
        // A concrete wall: a lit top, a face with block seams, a shadow to the south-east.
        auto block = [&](int x0, int y0, int x1, int y1) {
            segment(x0 + 2, y1 + 1, x1 + 2, y1 + 2, [&](int x, int y) { frame.Set(x, y, kShadow); });
            segment(x0, y0, x1, y1, [&](int x, int y) {
                // A lost pixel keeps what was painted before it, and the shadow is drawn without
                // this test, so it stays whole on a broken wall.
                if (lost(x, y)) return;
                const bool top = y < y0 + (y1 - y0) / 2;
                int level = top ? 40 : 130;
                if (!top && (x % 6 == 0 || y == y1)) level += 60;
                frame.Set(x, y, DitherRamp(ramps::kRock, level + HashByte(x, y, seed) / 16, x, y));
            });
        };
        // The centre covers 5 to 18 across and 3 to 18 down. Each arm overlaps it by two pixels
        // and reaches the cell's edge, so there is no gap at the joint or between neighbours.
        block(5, 3, 18, 18);
        for (const int arm : arms) {
            if (kArmX[arm] < 0) block(0, 3, 6, 18);
            if (kArmX[arm] > 0) block(17, 3, 23, 18);
            if (kArmY[arm] < 0) block(5, 0, 18, 4);
            if (kArmY[arm] > 0) block(5, 17, 18, 23);
        }
    } else if (type == "BARB") {
        // Coils of barbed wire.
        auto coil = [&](int cx, int cy) {
            // 32 points around a flat ellipse 3 wide and 2 high, one half in each of two shades so
            // that it looks like a loop.
            for (int a = 0; a < 256; a += 8) {
                const int x = cx + SinTurn(a) * 3 / 4096, y = cy + CosTurn(a) * 2 / 4096;
                if (!lost(x, y)) frame.Set(x, y, a < 128 ? 42 : 45);
            }
            frame.Set(cx + 2, cy + 3, kShadow);
        };
        coil(12, 12);
        for (const int arm : arms)
            for (int k = 1; k <= 2; ++k) coil(12 + kArmX[arm] * k * 5, 12 + kArmY[arm] * k * 5);
    } else {
        // A wooden fence: posts and two rails.
        auto post = [&](int x, int y) {
            for (int k = 0; k < 8; ++k)
                if (!lost(x, y - k)) frame.Set(x, y - k, k == 7 ? 50 : 56);
            frame.Set(x + 1, y, kShadow);
        };
        // Any wall type without a look of its own above ends up here.
        post(12, 15);
        for (const int arm : arms) {
            const int ex = 12 + kArmX[arm] * 12, ey = 15 + kArmY[arm] * 12;
            segment(12, 15, ex, ey, [&](int x, int y) {
                for (const int k : {2, 5})
                    if (!lost(x, y - k)) frame.Set(x, y - k, k == 5 ? 52 : 55);
            });
            post((12 + ex) / 2, (15 + ey) / 2);
        }
    }
}

void DrawCrate(Canvas& frame, bool steel) {
    // The shadow is the crate's width moved 2 pixels right and down, and the crate covers the rest
    // of it. The lid, rows 5 to 8, has one level, as it is tested before the rim; the front gets a
    // border and two crossing braces.
    const Ramp ramp = steel ? ramps::kSteel : ramps::kBrown;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 14; ++x) frame.Set(7 + x, 17 + y, kShadow);
    for (int y = 5; y < 19; ++y)
        for (int x = 5; x < 19; ++x) {
            const bool top = y < 9;
            const bool rim =
                x == 5 || x == 18 || y == 5 || y == 18 || y == 9 || (!top && (x == y || x == 23 - y));
            frame.Set(x, y, DitherRamp(ramp, top ? 40 : rim ? 160 : 100, x, y));
        }
}

}  // namespace

// A wall has one frame for each of the 16 connection patterns at each damage stage, so 3 stages
// make 48; a stage count of 0 is treated as 1. OverlayFrames draws exactly this many, so a new
// type with several frames must be added in both.
int OverlayFrameCount(const std::string& type) {
    const OverlayTypeRow* row = OverlayRowOf(OverlayTypeFromName(type.c_str()));
    if (row == nullptr) return 0;
    if (row->flags & kOverlayWall) return 16 * std::max(1, static_cast<int>(row->damageStages));
    if (type == "CONC") return 12;
    if (type == "ROAD") return 2;
    return 1;
}

std::vector<Canvas> OverlayFrames(const std::string& type) {
    const int8_t id = OverlayTypeFromName(type.c_str());
    const OverlayTypeRow* row = OverlayRowOf(id);
    if (row == nullptr) return {};
    const int count = OverlayFrameCount(type);
    std::vector<Canvas> frames;
    for (int f = 0; f < count; ++f) {
        Canvas frame(24, 24);
        if (row->flags & kOverlayWall) {
            // Damage stages follow each other in blocks of 16: frame 37 is connection pattern 5,
            // north and south, at damage 2.
            DrawWall(frame, type, f % 16, f / 16, std::max(1, static_cast<int>(row->damageStages)));
        } else if (type == "CONC" || type == "ROAD") {
            // Pieces of pavement: concrete slabs of the piece's shape, or a doubled-up road surface.
            const bool road = type == "ROAD";
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    if (!road) {
                        // The first four pieces are full slabs. After them, even frames lack the
                        // lower right quarter and odd ones the upper left.
                        const bool leftHalf = x < 12;
                        const bool keep = (f < 4) || (f % 2 == 0 ? leftHalf || y < 12 : !leftHalf || y >= 12);
                        if (!keep) continue;
                    }
                    int level = (road ? 130 : 60) + (ValueNoise(x, y, 3, f + (road ? 99 : 0)) - 128) / 5;
                    if (!road && (x == 0 || y == 0)) level += 50;
                    frame.Set(x, y, DitherRamp(road ? Ramp{152, 5, 1} : ramps::kRock, level, x, y));
                }
        } else if (type == "WCRATE" || type == "SCRATE") {
            DrawCrate(frame, type == "SCRATE");
        } else if (type == "FPLS") {
            // The flag pole's foot: a small stone base with a steel socket.
            for (int y = 15; y < 20; ++y)
                for (int x = 8; x < 16; ++x)
                    frame.Set(x, y, DitherRamp(ramps::kRock, 40 + (y - 15) * 30, x, y));
            for (int x = 10; x < 18; ++x) frame.Set(x, 20, kShadow);
            frame.Set(11, 14, 129);
            frame.Set(12, 14, 131);
        } else {
            // Squashed remains.
            for (int y = 9; y < 15; ++y)
                for (int x = 8; x < 16; ++x)
                    if (HashByte(x, y, 5) < 140) frame.Set(x, y, HashByte(x, y, 6) < 128 ? 217 : 219);
        }
        frames.push_back(frame);
    }
    return frames;
}

// Sizes are in cells, and a number that is not listed is 1 by 1. CivilianFrames sizes its canvas
// and the house itself from this.
void CivilianSize(int number, int& width, int& height) {
    width = height = 1;
    switch (number) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 20:
        case 21:
        case 24:
        case 25: width = height = 2; break;
        case 5:
        case 6:
        case 7:
        case 22:
        case 26:
        case 30:
        case 31:
        case 32:
        case 33: width = 2; break;
        case 37: width = 4, height = 2; break;
        default: break;
    }
}

namespace {

constexpr Ramp kRoofRed{216, 8, 1};
constexpr Ramp kWalls{224, 8, 1};
constexpr Ramp kPaleSand{192, 6, 1};

// A house: walls and a pitched roof with its ridge along the longer side, in model units.
Model HouseModel(int halfX, int halfY, int wall, int ridge, const Ramp& roof, const Ramp& walls) {
    Model model;
    constexpr int u = kSub;
    model.AddBox({-halfX * u, -halfY * u, 0}, {halfX * u, halfY * u, wall * u}, walls);
    const int x0 = -halfX * u, x1 = halfX * u, y0 = -halfY * u, y1 = halfY * u, zw = wall * u, zr = ridge * u;
    // The ridge follows x when the sides are equal. The roof overhangs the walls by one unit all
    // round, and two triangles close the gable ends. Each face lists its corners so that the cross
    // product of its edges points outwards; a new face should keep to that.
    if (halfX >= halfY) {
        model.faces.push_back(
            {{{x0 - u, y0 - u, zw}, {x1 + u, y0 - u, zw}, {x1 + u, 0, zr}, {x0 - u, 0, zr}}, roof});
        model.faces.push_back(
            {{{x1 + u, y1 + u, zw}, {x0 - u, y1 + u, zw}, {x0 - u, 0, zr}, {x1 + u, 0, zr}}, roof});
        model.faces.push_back({{{x1, y0, zw}, {x1, y1, zw}, {x1, 0, zr}}, walls});
        model.faces.push_back({{{x0, y1, zw}, {x0, y0, zw}, {x0, 0, zr}}, walls});
    } else {
        model.faces.push_back(
            {{{x1 + u, y0 - u, zw}, {x1 + u, y1 + u, zw}, {0, y1 + u, zr}, {0, y0 - u, zr}}, roof});
        model.faces.push_back(
            {{{x0 - u, y1 + u, zw}, {x0 - u, y0 - u, zw}, {0, y0 - u, zr}, {0, y1 + u, zr}}, roof});
        model.faces.push_back({{{x0, y0, zw}, {x1, y0, zw}, {0, y0, zr}}, walls});
        model.faces.push_back({{{x1, y1, zw}, {x0, y1, zw}, {0, y1, zr}}, walls});
    }
    return model;
}

// Windows along the lit south wall: dark panes with a light sill.
void DrawWindows(Canvas& frame, int centreX, int baseY, int halfX, int wall, bool lit) {
    // Windows are two pixels wide, five apart and clear of both corners: a middle of 12 and half
    // width of 8 give x of 7 and 12. They take up to three rows below the top of the wall and stop
    // above its foot when the wall is low.
    for (int x = centreX - halfX + 3; x + 2 <= centreX + halfX - 2; x += 5) {
        for (int y = baseY - wall + 2; y < baseY - wall + 5 && y < baseY - 1; ++y) {
            frame.Set(x, y, lit ? 233 : 198);
            frame.Set(x + 1, y, lit ? 234 : 11);
        }
    }
}

// Damage: soot and holes over the drawn building.
void Damage(Canvas& frame, int seed) {
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const uint8_t c = frame.At(x, y);
            // Background and shadow are skipped, so damage keeps the building's outline. The seed
            // is the same for each animation step, which holds the marks still while the building
            // moves.
            if (c == 0 || c == kShadow) continue;
            const int soot = ValueNoise(x, y, 5, seed);
            if (soot > 190)
                frame.Set(x, y, HashByte(x, y, seed) < 128 ? 46 : 47);
            else if (soot > 160)
                frame.Set(x, y, DitherRamp(ramps::kGrey, 150, x, y));
        }
}

// Rubble: heaps of broken wall and roof over the footprint.
void Rubble(Canvas& frame, int seed) {
    const int w = frame.Width(), h = frame.Height();
    for (int y = h / 3; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            // The heap loses up to 80 towards the sides, so rubble gathers in the middle, and
            // anything under 100 leaves the ground bare.
            const int heap = ValueNoise(x, y, 4, seed) - std::abs(x - w / 2) * 160 / w;
            if (heap < 100) continue;
            // The change of height along the light's diagonal shades the heap. The colour below is
            // picked for blocks of 3 by 3 pixels, about a quarter of them roof, so that pieces
            // look like chunks.
            const int slope = ValueNoise(x + 1, y + 1, 4, seed) - ValueNoise(x - 1, y - 1, 4, seed);
            const Ramp ramp = HashByte(x / 3, y / 3, seed) < 60 ? kRoofRed : ramps::kRock;
            frame.Set(x, y, DitherRamp(ramp, 120 + slope * 3, x, y));
            if (heap < 112 && frame.At(x + 1, y + 1) == 0) frame.Set(x + 1, y + 1, kShadow);
        }
}

// The pump of V19: a frame tower and a beam that nods through its 14 animation frames.
void DrawPump(Canvas& frame, int step) {
    const int baseY = frame.Height() - 4;
    for (int x = 4; x < 20; ++x) frame.Set(x + 2, baseY + 1, kShadow);
    // The two legs lean together, moving one pixel in for every four up, and meet at x 12 at the
    // top.
    for (int y = baseY - 12; y <= baseY; ++y) {
        frame.Set(9 + (baseY - y) / 4, y, 130);
        frame.Set(15 - (baseY - y) / 4, y, 132);
    }
    // One full swing of up to 4 pixels over 14 steps, so the last frame leads back into the first.
    // The two ends move in opposite directions, and the head and its rod follow the left one.
    const int lift = SinTurn(step * 256 / 14) * 4 / 4096;
    frame.Line(4, baseY - 12 + lift, 20, baseY - 12 - lift, 61);
    frame.Line(4, baseY - 11 + lift, 20, baseY - 11 - lift, 58);
    frame.FillRect(2, baseY - 14 + lift, 3, 5, 128);
    frame.Line(3, baseY - 9 + lift, 3, baseY, 45);
}

}  // namespace

// Takes three-character names from V01 to V37; atoi gives 0 for text without a number, which the
// range test turns away. The list holds the whole look's steps, then the damaged ones, then one of
// rubble: 3 frames for a plain building, 7 for V20 to V23 and 29 for V19.
std::vector<Canvas> CivilianFrames(const std::string& type) {
    if (type.size() != 3 || type[0] != 'V') return {};
    const int number = std::atoi(type.c_str() + 1);
    if (number < 1 || number > 37) return {};
    int cellsWide = 1, cellsHigh = 1;
    CivilianSize(number, cellsWide, cellsHigh);
    const Canvas blank(cellsWide * 24, cellsHigh * 24);
    const int seed = NameSeed(type);
    const int animated = number == 19 ? 14 : (number >= 20 && number <= 23) ? 3 : 1;
    auto draw = [&](int step, bool damaged) {
        Canvas frame = blank;
        if (number == 19) {
            DrawPump(frame, step);
        } else if (number >= 12 && number <= 18) {
            // Farm plots and haystacks: crop rows in a low fence.
            for (int y = 3; y < 21; ++y)
                for (int x = 3; x < 21; ++x) {
                    // Rows run up and down on even numbers and across on odd ones. Numbers 12 to
                    // 14 have green between the rows and 15 to 18 sand, and from 16 on a haystack
                    // stands on top.
                    const bool row = (number % 2 == 0 ? x : y) % 3 == 0;
                    frame.Set(x, y,
                              row ? 57
                                  : DitherRamp(number < 15 ? ramps::kFoliage : ramps::kSand,
                                               90 + HashByte(x, y, seed) / 4, x, y));
                }
            frame.Frame(2, 2, 20, 20, 55);
            if (number >= 16) {
                for (int y = 6; y < 15; ++y)
                    for (int x = 7; x < 17; ++x) {
                        const int dx = (x - 12) * 256 / 5, dy = (y - 11) * 256 / 4;
                        if (dx * dx + dy * dy < 65536)
                            frame.Set(x, y, DitherRamp(ramps::kSand, SphereLevel(dx, dy), x, y));
                    }
            }
        } else {
            // The seed varies the size slightly within the footprint: a one-cell house has a half
            // width of 6 to 8, a half depth of 4 or 5 and walls 7 to 9 high, with the ridge 6
            // above them.
            const int halfX = cellsWide * 12 - 4 - HashByte(seed, 1, 1) % 3;
            const int halfY = cellsHigh * 8 - 3 - HashByte(seed, 2, 1) % 2;
            const int wall = 5 + cellsHigh * 2 + HashByte(seed, 3, 1) % 3;
            const int ridge = wall + 4 + cellsHigh * 2;
            const Ramp roof = number % 3 == 0 ? ramps::kBrown : number % 3 == 1 ? kRoofRed : ramps::kSteel;
            const Ramp walls = number % 2 ? kWalls : kPaleSand;
            // Puts the foot of the south wall 4 rows above the lower edge, with depth drawn at
            // 3/4: for a height of 24 and halfY of 5, the middle is at 17 and the foot at 20. The
            // windows and the door repeat this sum and must change with it.
            const int centreY = blank.Height() - 4 - halfY * 3 / 4;
            DrawModel(frame, HouseModel(halfX, halfY, wall, ridge, roof, walls),
                      {0, 8, blank.Width() / 2, centreY, true, kShadow});
            DrawWindows(frame, blank.Width() / 2, centreY + halfY * 3 / 4, halfX, wall,
                        animated > 1 && step == 1);
            // A door in the middle of the south wall.
            const int doorX = blank.Width() / 2 - 1, doorY = centreY + halfY * 3 / 4 - 1;
            for (int y = doorY - 3; y <= doorY; ++y) {
                frame.Set(doorX, y, 62);
                frame.Set(doorX + 1, y, 63);
            }
        }
        // Done last, so that soot also covers the windows and the door.
        if (damaged) Damage(frame, seed);
        return frame;
    };
    std::vector<Canvas> frames;
    for (int look = 0; look < 2; ++look)
        for (int step = 0; step < animated; ++step) frames.push_back(draw(step, look == 1));
    if (animated == 1) frames.resize(2);
    Canvas rubble = blank;
    Rubble(rubble, seed);
    frames.push_back(rubble);
    // V20 to V23 keep 0 to 2 as their loop, 3 to 5 damaged, 6 the rubble.
    return frames;
}
