/*
 * Draws the frames of explosions, fires, smoke, projectiles and crate symbols as palette pixels on
 * small canvases and offers them as shape-file members. EffectShapeMembers collects names from the
 * game's type tables and ties them to MakeEffect, which strips the extension and asks EffectFrames
 * for the pictures; EffectFrames picks a drawing routine by name. The larger routines compose
 * their frames from Burst, Puff and Debris, usually steered by Life, which turns a frame number
 * into an age from 0 to 256. No state is kept between calls: variation comes from seeds built from
 * names, frame numbers and positions. Angles count 256 to the turn, and sines and cosines are
 * scaled by 4096.
 */
#include "tools/lib/demo_effects.h"

#include <algorithm>
#include <cstring>

#include "objects/anim_type.h"
#include "objects/bullet_type.h"
#include "tools/lib/demo_objects.h"
#include "tools/lib/demo_theater.h"
#include "tools/lib/demo_theater_art.h"

// Explosions, hits, fires, smoke, flames, muzzle flashes, the special weapons' blasts, the crate
// icons and the projectiles. Fire runs from white-hot through yellow and orange to red, then to
// smoke; what the game draws translucent uses the translucent pixel values.

namespace {

using namespace object_ramps;

// The colour of fire at a heat of 0 (cold, smoke) to 256 (white).
uint8_t FireColour(int heat, int x, int y) {
    // Ordered from coldest to hottest.
    static constexpr uint8_t kHeat[] = {44, 43, 42,  120, 122, 125, 127, 30,
                                        28, 26, 238, 236, 235, 234, 233, 15};
    // Callers may pass sums outside the range, such as 256 for fresh fire or 276 at the foot of a
    // flame; the clamp here is what lets them do so.
    return DitherList(kHeat, std::clamp(heat, 0, 255), x, y);
}

// A ball of fire (and smoke as it cools) of `radius` at (cx, cy); heat 256 at the start of its life.
void Burst(Canvas& c, int cx, int cy, int radius, int heat, int seed) {
    // A shrinking or unborn ball may reach radius 0 and then leaves no pixel, unlike Puff, which
    // still sets its centre.
    if (radius <= 0) return;
    for (int y = cy - radius - 2; y <= cy + radius + 2; ++y)
        for (int x = cx - radius - 2; x <= cx + radius + 2; ++x) {
            // Stretching dy by 4/3 before the distance test flattens the ball to about three
            // quarters of its width.
            const int dx = x - cx, dy = (y - cy) * 4 / 3;
            const int r2 = dx * dx + dy * dy;
            // Noise shifts the limit from pixel to pixel, which makes the outline ragged. At
            // radius 1 the division can give 0; the centre still passes the test and is drawn, and
            // the max below then prevents a division by zero.
            const int edge = radius * radius * (160 + ValueNoise(x, y, 3, seed) / 2) / 256;
            if (r2 > edge) continue;
            const int inner = 256 - r2 * 256 / std::max(1, edge);
            // At heat 256 the centre (inner 256) gets 256 * 352 / 352 = 256 and the rim (inner
            // near 0) about 256 * 96 / 352 = 69, before the noise is added.
            c.Set(x, y, FireColour(heat * (96 + inner) / 352 + ValueNoise(x, y, 2, seed + 1) / 8, x, y));
        }
}

// A puff of smoke: grey, lit on its upper left; translucent values when `ghost`.
void Puff(Canvas& c, int cx, int cy, int radius, int shade, int seed, bool ghost) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius * (180 + ValueNoise(x, y, 3, seed) / 3) / 256) continue;
            // The shade value falls toward the upper left and rises toward the lower right. The
            // max covers radius 0, where the loops visit just the centre pixel.
            const int light = std::clamp(shade + (dx + dy) * 40 / std::max(1, radius), 0, 255);
            // The light value is scaled down to one of the translucent levels, without dithering,
            // because these pixel values are levels of translucency and not colours of a ramp.
            if (ghost)
                c.Set(x, y,
                      static_cast<uint8_t>(kTranslucentFirst + std::clamp(light * kTranslucentLevels / 256, 0,
                                                                          kTranslucentLevels - 1)));
            else
                c.Set(x, y, DitherRamp(ramps::kGrey, light, x, y));
        }
}

// Sparks and debris thrown out from the centre.
void Debris(Canvas& c, int cx, int cy, int reach, int count, int seed, bool hot) {
    for (int i = 0; i < count; ++i) {
        // Direction and speed depend on the particle's index and the seed alone. A caller that
        // keeps the seed and raises `reach` from frame to frame therefore sees the same pieces fly
        // outward along fixed paths.
        const int angle = HashByte(i, seed, 1);
        const int r = reach * (128 + HashByte(i, seed, 2) / 2) / 256;
        // The vertical part is cut to 3/4 to match the flattened fireball, and r / 4 lifts the
        // pieces more the farther they have flown.
        const int x = cx + CosTurn(angle) * r / 4096, y = cy + SinTurn(angle) * r * 3 / 4 / 4096 - r / 4;
        c.Set(x, y, hot ? (i % 2 ? 235 : 30) : (i % 2 ? 46 : 57));
    }
}

// The age of frame n: 0 for the first and 256 for the last. With 18 frames, frame 9 gives 9 * 256
// / 17 = 135. The max keeps a single-frame effect from dividing by zero; its age is 0.
int Life(int n, int count) { return n * 256 / std::max(1, count - 1); }

// An explosion of a given size: the fireball grows, then breaks into smoke and falling debris.
std::vector<Canvas> Explosion(int size, int count, int seed, bool debris, bool ground) {
    std::vector<Canvas> frames;
    const int cx = size / 2, cy = size / 2;
    for (int n = 0; n < count; ++n) {
        Canvas c(size, size);
        const int t = Life(n, count);
        // Growth finishes about a third of the way through, at t = 86, and the radius then stays 3
        // pixels short of the canvas edge.
        const int grow = std::min(256, t * 3);
        const int radius = (size / 2 - 3) * grow / 256;
        // Smoke goes down before the fire so that the shrinking fireball stays in front of it. For
        // size 48 the last frame has a puff of radius 21 * 384 / 512 = 15, risen by 6 pixels.
        if (t > 96) Puff(c, cx, cy - t * size / 2048, radius * (128 + t) / 512, 90 + t / 2, seed, false);
        // The ball shrinks as it cools: a radius of 21 ends at 21 * 44 / 300 = 3 with heat 0.
        // Adding n to the seed changes the outline per frame, while the smoke keeps one seed and
        // so a steady texture. Ground bursts do not rise.
        Burst(c, cx, cy - (ground ? 0 : t * size / 4096), radius * (300 - t) / 300, 256 - t, seed + n);
        if (debris) Debris(c, cx, cy, size / 2 * grow / 256, 10, seed, t < 128);
        // A ground burst also flashes a white ring in its first three frames.
        if (ground && n < 3) c.Circle(cx, cy + 1, radius / 2 + 1, 15, false);
        frames.push_back(std::move(c));
    }
    return frames;
}

// A flame or a cloud thrown toward one of the eight directions (north first, clockwise, as named).
std::vector<Canvas> Jet(int direction, bool chemical) {
    std::vector<Canvas> frames;
    const int angle = direction * 32;  // 0 north, clockwise
    for (int n = 0; n < 20; ++n) {
        Canvas c(48, 48);
        const int t = Life(n, 20);
        // The jet has its full length of 20 from frame 7 on, where t = 94 and t * 3 passes 256.
        const int reach = 20 * std::min(256, t * 3) / 256;
        for (int k = 0; k <= reach; k += 2) {
            const int x = 24 + SinTurn(angle) * k / 4096, y = 24 - CosTurn(angle) * k * 3 / 4 / 4096;
            // The radius widens from 1 at the mouth to 5 at k = 20, which gives the jet its cone
            // shape.
            const int radius = 1 + k / 5;
            const int heat = (256 - k * 6) * (300 - t) / 300;
            if (chemical) {
                // Pixels whose hash is 200 or more are left out, so the cloud looks thin; n is
                // part of the hash, so the holes move from frame to frame.
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        if (dx * dx + dy * dy <= radius * radius && HashByte(x + dx, y + dy, n) < 200)
                            c.Set(x + dx, y + dy, DitherRamp(kOlive, 40 + k * 6 + t / 3, x + dx, y + dy));
            } else {
                Burst(c, x, y, radius, std::max(0, heat) + 40, n * 7 + k);
            }
        }
        frames.push_back(std::move(c));
    }
    return frames;
}

// A fire burning in place: tongues of flame that flicker through the frames.
std::vector<Canvas> Flames(int size, int count, int height, int seed) {
    std::vector<Canvas> frames;
    for (int n = 0; n < count; ++n) {
        Canvas c(size, size);
        const int base = size * 3 / 4;
        for (int x = 2; x < size - 2; ++x) {
            // Distance from the middle column, 0 there and 256 at the canvas edge, so the tongues
            // are tallest in the centre and taper to nothing at the sides.
            const int across = std::abs(x - size / 2) * 256 / (size / 2);
            // The noise is sampled 5 rows further on for each frame, which makes the tongues
            // flicker. With a count of 1, n stays 0, so callers that want flicker across separate
            // calls must vary the seed.
            const int top = height * (256 - across) / 256 * (160 + ValueNoise(x, n * 5, 3, seed) / 3) / 256;
            // Heat runs from 276 at the foot, clamped to the hottest colour, down to a little over
            // 20 at the tip.
            for (int y = 0; y < top; ++y)
                c.Set(x, base - y, FireColour(256 - y * 256 / std::max(1, top) + 20, x, y + n));
        }
        frames.push_back(std::move(c));
    }
    return frames;
}

// A wreck's fire: it takes hold (0 to 29), burns in a loop (30 to 61), then dies down to smoke.
std::vector<Canvas> Burning(int size, int seed) {
    std::vector<Canvas> frames;
    for (int n = 0; n < 72; ++n) {
        // Frame 15 gives 15 * 256 / 30 = 128, half strength; the last frame, 71, gives 256 - 9 *
        // 25 = 31, so the fire never quite vanishes.
        const int strength = n < 30 ? n * 256 / 30 : n < 62 ? 256 : 256 - (n - 62) * 25;
        Canvas c(size, size);
        const int height = size * 5 / 8 * strength / 256;
        // In the loop the seed depends on n % 8 alone, so the flame repeats every 8 frames; the 32
        // loop frames hold four whole cycles and frame 61 leads back into frame 30. Outside it n
        // is added so that the pattern does not repeat. Changing the loop's length to something
        // not divisible by 8 would make the flame jump.
        const std::vector<Canvas> flame =
            Flames(size, 1, std::max(2, height), seed + n % 8 + (n >= 30 && n < 62 ? 0 : n));
        if (n >= 20) Puff(c, size / 2 + (n % 4) / 2, size / 4 - (n % 6) / 2, size / 6, 120, seed + n, false);
        // Stamped after the puff so that the flame lies in front of the smoke.
        c.Stamp(flame[0], 0, 0);
        frames.push_back(std::move(c));
    }
    return frames;
}

// Rising smoke: puffs that climb, spread and fade; `loopFrom` on the column keeps rising.
std::vector<Canvas> Smoke(int size, int count, int seed, bool ghost) {
    std::vector<Canvas> frames;
    for (int n = 0; n < count; ++n) {
        Canvas c(size, size);
        for (int p = 0; p < 4; ++p) {
            // The four puffs are a quarter cycle apart, and each starts again at the bottom when
            // its age wraps at 64. At size 32 a puff climbs from row 28 to row 5 while its radius
            // grows from 1 to 8.
            const int age = (n * 3 + p * 16) % 64;
            const int y = size - 4 - age * (size - 8) / 64;
            const int x = size / 2 + SinTurn(age * 4 + p * 60) * 3 / 4096;
            const int r = 1 + age * size / 256;
            Puff(c, x, y, r, 80 + age * 2, seed + p, ghost);
        }
        frames.push_back(std::move(c));
    }
    return frames;
}

// Muzzle flashes by direction: `perDirection` frames for each of the eight directions.
std::vector<Canvas> Flashes(int size, int perDirection, int reach, bool smoke) {
    std::vector<Canvas> frames;
    // Frames are grouped by direction, so a frame's index is d * perDirection + n. With 6 per
    // direction, index 13 is the second frame of direction 2, west.
    for (int d = 0; d < 8; ++d)
        for (int n = 0; n < perDirection; ++n) {
            Canvas c(size, size);
            const int angle = d * 32;  // counter-clockwise from north
            const int t = Life(n, perDirection);
            // With smoke the plume grows to full reach by half its life; without it the flash
            // alternates between long and short, 8 and 5 pixels for a reach of 8.
            const int k = reach * (smoke ? std::min(256, t * 2) : (n % 2 ? 160 : 256)) / 256;
            for (int i = 0; i <= k; ++i) {
                const int x = size / 2 - SinTurn(angle) * i / 4096,
                          y = size / 2 - CosTurn(angle) * i * 3 / 4 / 4096;
                // The last four points of the plume are its burning head, which goes out at t =
                // 128; the points behind it are smoke.
                if (smoke && i < k - 3)
                    Puff(c, x, y, 1 + i / 6, 100 + t / 2, n + i, false);
                else if (!smoke || t < 128)
                    Burst(c, x, y, 1 + (smoke ? 2 : (reach - i) / 4), 256 - i * 8, n + d);
            }
            frames.push_back(std::move(c));
        }
    return frames;
}

// The ion cannon's strike: a beam of light, then rings and a blast.
std::vector<Canvas> IonStrike() {
    std::vector<Canvas> frames;
    for (int n = 0; n < 16; ++n) {
        Canvas c(48, 48);
        if (n < 11) {
            // The beam widens from 1 to 4 pixels on either side of column 24, with a white core
            // and blue edges once it is wide enough.
            const int width = 1 + n / 3;
            for (int y = 0; y < 40; ++y)
                for (int x = 24 - width; x <= 24 + width; ++x)
                    c.Set(x, y,
                          std::abs(x - 24) < width / 2 + 1 ? 15 : DitherRamp(ramps::kBlue, 40 + y, x, y));
        } else {
            Burst(c, 24, 36, 6 + (n - 11) * 3, 256 - (n - 11) * 40, n);
        }
        // The ring reaches radius 32 in the last frame and runs off the 48-pixel canvas; nothing
        // here checks bounds, so clipping is left to Canvas.
        c.Circle(24, 40, 2 + n * 2, n < 8 ? 161 : 202, false);
        frames.push_back(std::move(c));
    }
    return frames;
}

// The nuclear blast: a flash, the fireball and the mushroom cloud rising on its stem.
std::vector<Canvas> AtomBlast(int size, int count, int seed) {
    std::vector<Canvas> frames;
    for (int n = 0; n < count; ++n) {
        Canvas c(size, size);
        const int t = Life(n, count);
        const int cx = size / 2, ground = size - 8;
        // The cap climbs by half the canvas: at size 72 it goes from row 56 to row 20, while the
        // ground line stays at row 64.
        const int cap = ground - 8 - t * (size / 2) / 256;
        // The stem is a column of small bursts, one per row. Its seed follows the row and not the
        // frame, so the texture holds still while the stem grows.
        for (int y = cap; y < ground; ++y) Burst(c, cx, y, 2 + t / 64, 200 - t / 2, seed + y);
        Puff(c, cx, cap, 4 + t * size / 900, 60 + t / 3, seed, false);
        Burst(c, cx, cap, 3 + t * size / 1400, 256 - t / 2, seed + n);
        // Drawn last, in front of the stem. The limit matters for the 48-pixel blast, where 3 + 20
        // = 23 is cut to 22; at 72 the ball ends at 33, below its limit of 34.
        Burst(c, cx, ground, std::min(size / 2 - 2, 3 + t * size / 600), 256 - t * 3 / 4, seed + 1);
        frames.push_back(std::move(c));
    }
    return frames;
}

// The crate surprises: a symbol turning round above the crate.
std::vector<Canvas> CrateIcon(const std::string& name) {
    std::vector<Canvas> frames;
    for (int n = 0; n < 8; ++n) {
        Canvas symbol(24, 24);
        if (name == "DOLLAR") {
            symbol.Circle(12, 12, 7, 166, true);
            symbol.Line(12, 6, 12, 18, 140);
            symbol.Line(9, 9, 15, 9, 140), symbol.Line(9, 15, 15, 15, 140);
        } else if (name == "EARTH") {
            symbol.Circle(12, 12, 8, 202, true);
            for (int i = 0; i < 6; ++i) symbol.Circle(8 + i * 2, 9 + (i * 5) % 7, 2, 90, true);
        } else if (name == "INVUN") {
            symbol.Circle(12, 12, 8, 35, false), symbol.Circle(12, 12, 6, 34, false);
        } else if (name == "MINE") {
            symbol.Circle(12, 13, 5, 45, true);
            for (int i = 0; i < 8; ++i)
                symbol.Set(12 + CosTurn(i * 32) * 7 / 4096, 13 + SinTurn(i * 32) * 7 / 4096, 127);
        } else if (name == "RAPID") {
            for (int i = 0; i < 3; ++i) symbol.FillRect(6 + i * 5, 6, 3, 12, 236);
        } else if (name == "STEALTH2") {
            symbol.Circle(12, 12, 7, static_cast<uint8_t>(kTranslucentFirst + 6), true);
        } else if (name == "EMPULSE") {
            for (int r = 2; r < 10; r += 3) symbol.Circle(12, 12, r, 161, false);
        } else if (name == "DEVIATOR") {
            symbol.Circle(12, 12, 7, 167, true), symbol.Circle(12, 12, 3, 127, true);
        } else {  // MISSILE2
            symbol.FillRect(11, 4, 3, 14, 144), symbol.FillRect(9, 15, 7, 3, 127);
        }
        // Turning: the symbol narrows and widens.
        const int squeeze = std::abs(CosTurn(n * 32)) * 256 / 4096;
        Canvas c(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Works backward from the target pixel to the symbol's column, so narrowing leaves
                // no holes. The floor of 32 prevents a division by zero and keeps an eighth of the
                // width edge-on: x = 13 reads column 20, x = 14 would read 28 and is skipped.
                const int sx = 12 + (x - 12) * 256 / std::max(32, squeeze);
                // The symbol sits two rows higher than it was drawn, and one more when edge-on,
                // which gives a slight bob.
                if (sx >= 0 && sx < 24 && symbol.At(sx, y)) c.Set(x, y - 2 - (n % 4 == 2), symbol.At(sx, y));
            }
        frames.push_back(std::move(c));
    }
    return frames;
}

// The flame spout: the jet climbs (0 to 32), roars in a loop (33 to 99) and dies.
std::vector<Canvas> FlameSpout() {
    std::vector<Canvas> frames;
    for (int n = 0; n < 100; ++n) {
        const int strength = n < 33 ? n * 256 / 33 : 256;
        // Flames is asked for a single frame at a time, so the flicker comes from the seed, which
        // cycles through 12 patterns.
        const std::vector<Canvas> one = Flames(48, 1, std::max(2, 30 * strength / 256), 5 + n % 12);
        frames.push_back(one[0]);
    }
    return frames;
}

// A white ring of radius 2 to 10 spreads from the centre, filled in the first two frames.
std::vector<Canvas> MoveFlash() {
    std::vector<Canvas> frames;
    for (int n = 0; n < 5; ++n) {
        Canvas c(24, 24);
        c.Circle(12, 12, 2 + n * 2, 15, false);
        if (n < 2) c.Circle(12, 12, 1 + n, 15, true);
        frames.push_back(std::move(c));
    }
    return frames;
}

// Projectiles at 32 facings counter-clockwise from north: a rocket body with its exhaust.
std::vector<Canvas> Rocket(int length, uint8_t body) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 32; ++f) {
        Canvas c(16, 16);
        const int angle = f * 8;
        // The unit vector of the facing, scaled by 4096, with its vertical part cut to 3/4 for the
        // tilted view.
        const int dx = -SinTurn(angle), dy = -CosTurn(angle) * 3 / 4;
        // Steps are half a pixel, so `length` is the body's whole length in pixels. For length 6
        // facing west (f = 8, dx = -4096) the nose lands at x = 5 and the exhaust behind the tail
        // at x = 12.
        for (int i = -length; i <= length; ++i)
            c.Set(8 + dx * i / 4096 / 2, 8 + dy * i / 4096 / 2, i > 0 ? body : 131);
        c.Set(8 - dx * (length + 2) / 8192, 8 - dy * (length + 2) / 8192, 235);
        c.Set(8 - dx * (length + 3) / 8192, 8 - dy * (length + 3) / 8192, 30);
        frames.push_back(std::move(c));
    }
    return frames;
}

// A short bar turning through one full circle in `count` frames, with a second line one column to
// the right that gives it thickness.
std::vector<Canvas> Tumbling(int count, int size, uint8_t colour) {
    std::vector<Canvas> frames;
    for (int n = 0; n < count; ++n) {
        Canvas c(size, size);
        const int angle = n * 256 / count;
        const int dx = CosTurn(angle) * (size / 4) / 4096, dy = SinTurn(angle) * (size / 4) / 4096;
        c.Line(size / 2 - dx, size / 2 - dy, size / 2 + dx, size / 2 + dy, colour);
        c.Line(size / 2 - dx + 1, size / 2 - dy, size / 2 + dx + 1, size / 2 + dy, 131);
        frames.push_back(std::move(c));
    }
    return frames;
}

// A 2 × 2 dot that looks alike from all sides, so one frame without facings is enough.
Canvas Shell() {
    Canvas c(8, 8);
    c.Set(3, 3, 15), c.Set(4, 3, 234), c.Set(3, 4, 234), c.Set(4, 4, 236);
    return c;
}

// Two columns of different shade make the body round. Rising, the nose is at row 2 with six rows
// of cooling flame from row 24; falling, the picture is turned over, nose at row 29, without
// flame.
Canvas NuclearMissile(bool up) {
    Canvas c(16, 32);
    const int nose = up ? 2 : 29, tail = up ? 24 : 7;
    c.Line(7, nose, 7, tail, 144), c.Line(8, nose, 8, tail, 146);
    c.Set(7, nose, 127), c.Set(8, nose, 127);
    if (up)
        for (int y = tail; y < tail + 6; ++y) c.Set(7 + (y & 1), y, FireColour(256 - (y - tail) * 40, 7, y));
    return c;
}

// Compares everything from the first dash on, so "FLAME-NE" gives 1 and is not taken for "-N",
// while "ART-EXP1" gives -1.
int Direction(const std::string& name) {
    static constexpr const char* kSuffix[] = {"-N", "-NE", "-E", "-SE", "-S", "-SW", "-W", "-NW"};
    const size_t dash = name.find('-');
    if (dash == std::string::npos) return -1;
    for (int d = 0; d < 8; ++d)
        if (name.substr(dash) == kSuffix[d]) return d;
    return -1;
}

// EffectFrames has no pictures for these names, so EffectShapeNames uses this test to leave them
// out.
bool IsDinosaur(const std::string& name) {
    return name == "TRIC" || name == "TREX" || name == "STEG" || name == "RAPT";
}

}  // namespace

std::vector<Canvas> EffectFrames(const std::string& name) {
    // The seed depends on the name's length and first character, so output is repeatable. Names
    // may share one: FIRE1, FIRE2 and FIRE3 all get 5 * 37 + 70 = 255 and differ by height alone.
    const int seed = static_cast<int>(name.size()) * 37 + name[0];
    if (name == "FBALL1") return Explosion(48, 18, seed, true, false);
    if (name == "VEH-HIT1") return Explosion(32, 17, seed, true, false);
    if (name == "VEH-HIT2") return Explosion(24, 10, seed, true, true);
    if (name == "VEH-HIT3") return Explosion(24, 14, seed, false, false);
    if (name == "FRAG1") return Explosion(48, 14, seed, true, true);
    if (name == "FRAG3") return Explosion(40, 22, seed, true, true);
    if (name == "ART-EXP1") return Explosion(40, 19, seed, true, true);
    if (name == "NAPALM1") return Explosion(24, 14, seed, false, true);
    if (name == "NAPALM2") return Explosion(40, 14, seed, false, true);
    if (name == "NAPALM3") return Explosion(72, 14, seed, false, true);
    if (name == "CHEMBALL") {
        std::vector<Canvas> frames = Explosion(24, 14, seed, false, true);
        // Recolours the finished fire into the sixteen entries from 80, keeping the low four bits:
        // 234 becomes 80 + 10 = 90. Pixels of 0 must stay 0, as they are the blank background.
        for (Canvas& c : frames)
            for (uint8_t& p : c.Pixels())
                if (p != 0) p = static_cast<uint8_t>(80 + (p % 16));
        return frames;
    }
    if (name == "PIFF") return Explosion(16, 4, seed, false, false);
    if (name == "PIFFPIFF") return Explosion(24, 8, seed, true, false);
    if (name == "SMOKEY") return Smoke(24, 7, seed, true);
    if (name.rfind("FLAME-", 0) == 0 && Direction(name) >= 0) return Jet(Direction(name), false);
    if (name.rfind("CHEM-", 0) == 0 && Direction(name) >= 0) return Jet(Direction(name), true);
    if (name == "FIRE1") return Flames(24, 14, 16, seed);
    if (name == "FIRE2") return Flames(24, 14, 12, seed);
    if (name == "FIRE3") return Flames(24, 14, 8, seed);
    if (name == "FIRE4") return Flames(12, 14, 6, seed);
    if (name == "GUNFIRE") {
        Canvas c(16, 16);
        Puff(c, 8, 8, 4, 200, seed, true);
        return {c};
    }
    if (name == "SMOKE_M") return Smoke(32, 91, seed, false);
    if (name == "BURN-S") return Burning(16, seed);
    if (name == "BURN-M") return Burning(24, seed);
    if (name == "BURN-L") return Burning(32, seed);
    if (name == "SAMFIRE") return Flashes(56, 18, 22, true);
    if (name == "MINIGUN") return Flashes(24, 6, 8, false);
    if (name == "SMOKLAND") return Smoke(32, 92, seed, false);
    if (name == "IONSFX") return IonStrike();
    if (name == "ATOMSFX") return AtomBlast(72, 27, seed);
    if (name == "ATOMDOOR") return AtomBlast(48, 24, seed);
    if (name == "MOVEFLSH") return MoveFlash();
    if (name == "FLMSPT") return FlameSpout();
    // CrateIcon draws the missile for a name it does not know, so this list decides what reaches
    // it; a new symbol needs an entry here as well as a branch there.
    for (const char* crate :
         {"DEVIATOR", "DOLLAR", "EARTH", "EMPULSE", "INVUN", "MINE", "RAPID", "STEALTH2", "MISSILE2"})
        if (name == crate) return CrateIcon(name);
    // Projectiles.
    if (name == "120mm") return {Shell()};
    if (name == "DRAGON") return Rocket(4, 146);
    if (name == "MISSILE") return Rocket(6, 144);
    if (name == "BOMBLET") return Tumbling(6, 8, 45);
    if (name == "BOMB") return Tumbling(8, 12, 44);
    if (name == "ATOMICUP") return {NuclearMissile(true)};
    if (name == "ATOMICDN") return {NuclearMissile(false)};
    return {};
}

std::vector<std::string> EffectShapeNames() {
    std::vector<std::string> names;
    // Keeps the first appearance of a name, so one used by both a projectile and an animation
    // yields a single member, at the projectile's place.
    auto add = [&names](const std::string& name) {
        if (IsDinosaur(name) || std::find(names.begin(), names.end(), name) != names.end()) return;
        names.push_back(name);
    };
    for (int id = 0; id < kBulletTypeCount; ++id)
        if (!BulletTypeAt(id)->HasBulletFlag(BulletFlag::kInvisible)) add(BulletTypeAt(id)->IniName());
    for (int id = 0; id < kAnimTypeCount; ++id) add(AnimTypeAt(id)->IniName());
    return names;
}

namespace {

// Cuts the four characters of ".SHP", so the member name must end in it, as EffectShapeMembers
// ensures.
bool MakeEffect(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    return FramesMember(EffectFrames(member.substr(0, member.size() - 4)), out, error);
}

}  // namespace

std::vector<DemoMember> EffectShapeMembers() {
    std::vector<DemoMember> members;
    for (const std::string& name : EffectShapeNames()) members.push_back({name + ".SHP", MakeEffect});
    return members;
}
