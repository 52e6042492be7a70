/*
 * Keeps the display's colours in step with palettes in memory and works out colour changes. What
 * goes to the DAC passes through WritePaletteChanges, which compares a palette with the shared
 * shadow and brings the shadow up to date. Fades build on this: a plan made from the shadow gives
 * the size and pace of the steps, and each step starts from the shadow the last one left, so
 * another palette write during a fade alters its course. The remap builders and the hue
 * conversions work only on their arguments and leave the display alone.
 */
#include "core/palette.h"

#include <cstring>

#include "core/timer.h"
#include "core/video_state.h"
#include "platform/timer_service.h"
#include "platform/vga.h"

Palette PaletteShadow;
uint32_t PaletteChangeList[kPaletteEntries];
int32_t PaletteChangeCount = 0;

namespace {

constexpr uint8_t kRetraceBit = 0x08;

// Waits until a retrace begins and then ends (the normal sense of the status bit).
void WaitRetraceBeginAndEnd() {
    // When a retrace is already under way this loop ends at once, and only the end of that retrace
    // is awaited.
    while (!(platform::InputStatus() & kRetraceBit)) {
    }
    while (platform::InputStatus() & kRetraceBit) {
    }
}

// Moves one component `step` units toward `target` without passing it.
uint8_t MoveToward(uint8_t value, uint8_t target, int32_t step) {
    // The sum or difference is limited by the target before narrowing to a byte. From 10 toward 12
    // by 5, 15 becomes 12; from 3 toward 0 by 5, -2 becomes 0, which needs the signed comparison.
    if (value < target) return static_cast<uint8_t>(Min16(value + step, target));
    if (value > target) return static_cast<uint8_t>(Max16(value - step, target));
    return value;
}

// One component moved toward t by f / 128: the top byte of the 16-bit product of the signed
// difference and f, doubled (so the division rounds toward minus infinity before the doubling).
int32_t FadeComponent(int32_t c, int32_t t, int32_t f) {
    // With f = 64, moving 40 toward 10 gives 30 * 64 = 1920, top byte 7, result 40 - 14 = 26.
    // Moving 10 toward 40 gives -1920, top byte -8, result 10 + 16 = 26.
    const int16_t product = static_cast<int16_t>(static_cast<int8_t>(c - t) * f);
    const int32_t topByte = product >> 8;
    return c - topByte * 2;
}

struct FadeColour {
    int32_t r, g, b;
};

FadeColour FadedEntry(const uint8_t* palette, int32_t index, const uint8_t* toward, int32_t f) {
    const uint8_t* e = palette + index * 3;
    return {FadeComponent(e[0], toward[0], f), FadeComponent(e[1], toward[1], f),
            FadeComponent(e[2], toward[2], f)};
}

// The squared distance is enough, since only the order matters. Differences of six-bit components
// fit the signed byte.
int32_t Distance(const FadeColour& c, const uint8_t* entry) {
    const int32_t dr = static_cast<int8_t>(c.r - entry[0]);
    const int32_t dg = static_cast<int8_t>(c.g - entry[1]);
    const int32_t db = static_cast<int8_t>(c.b - entry[2]);
    return dr * dr + dg * dg + db * db;
}

// The entry nearest to `c`, searched from `first` in steps of `step` up to (not including) `end`,
// skipping `skip`: the first one met wins among equals, and an exact match ends the search.
uint8_t NearestEntry(const uint8_t* palette, const FadeColour& c, int32_t first, int32_t end, int32_t step,
                     int32_t skip) {
    int32_t best = first;
    int32_t bestDistance = 0x7FFFFFFF;
    // The end is tested for equality so that the search can run either way; the steps must
    // therefore land on it exactly.
    for (int32_t j = first; j != end; j += step) {
        if (j == skip) continue;
        const int32_t d = Distance(c, palette + j * 3);
        if (d < bestDistance) {
            bestDistance = d;
            best = j;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

// Turns a fraction of 256 into the factor of 128 that FadeComponent takes: 128 gives 64, and 256
// or more gives 127.
int32_t FadeFactor(int32_t fraction) { return (fraction >= 256 ? 255 : fraction) / 2; }

}  // namespace

void ResetPaletteShadow() {
    std::memset(PaletteShadow, 255, sizeof PaletteShadow);
    std::memset(PaletteChangeList, 0, sizeof PaletteChangeList);
    PaletteChangeCount = 0;
}

const uint8_t* SetDisplayPalette(const uint8_t* palette) {
    WritePaletteChanges(palette);
    return palette;
}

// The whole palette is compared with the shadow afterwards, so other entries that differ are sent
// along with this one.
void SetPaletteColour(uint8_t* palette, int16_t index, const uint8_t* rgb) {
    if (!palette) return;
    std::memcpy(palette + index * 3, rgb, 3);
    WritePaletteChanges(palette);
}

// Works in two passes: the changes are gathered first, so that after the retrace only the DAC
// writes remain. The palette must not be null; callers that accept null test for it themselves.
void WritePaletteChanges(const uint8_t* palette) {
    PaletteChangeCount = 0;
    for (int i = 0; i < kPaletteEntries; ++i) {
        const uint8_t* entry = palette + i * 3;
        uint8_t* shadow = PaletteShadow + i * 3;
        if (std::memcmp(entry, shadow, 3) == 0) continue;
        PaletteChangeList[PaletteChangeCount++] = static_cast<uint32_t>(i) | (uint32_t{entry[0]} << 8) |
                                                  (uint32_t{entry[1]} << 16) | (uint32_t{entry[2]} << 24);
        std::memcpy(shadow, entry, 3);
    }
    // An unchanged palette returns here without waiting for a retrace.
    if (PaletteChangeCount == 0) return;
    int32_t previous = PaletteChangeList[0] & 0xFF;
    platform::DacSetWriteIndex(static_cast<uint8_t>(previous));
    WaitRetraceBeginAndEnd();
    // For changed entries 5, 6 and 9 the index is set to 5 before the wait and to 9 at the gap;
    // entry 6 needs none.
    for (int32_t n = 0; n < PaletteChangeCount; ++n) {
        const uint32_t record = PaletteChangeList[n];
        const int32_t index = record & 0xFF;
        // The DAC advances its index by itself: only a gap needs the index again.
        if (n > 0 && index != previous + 1) platform::DacSetWriteIndex(static_cast<uint8_t>(index));
        // The casts keep the low byte of each shift: record 0x03020105 is entry 5 with red 1,
        // green 2 and blue 3.
        platform::DacWriteData(static_cast<uint8_t>(record >> 8));
        platform::DacWriteData(static_cast<uint8_t>(record >> 16));
        platform::DacWriteData(static_cast<uint8_t>(record >> 24));
        previous = index;
    }
}

void FadePlan(const uint8_t* target, int32_t ticks, int32_t& tickStep, int32_t& colourStep) {
    int32_t largest = 0;
    for (int i = 0; i < kPaletteBytes; ++i) {
        const int32_t d = Abs(target[i] - PaletteShadow[i]);
        if (d > largest) largest = d;
    }
    // Ticks per colour unit, times 256, for the component with the furthest to go. The test for 0
    // avoids dividing by zero when the display already matches.
    const int32_t base = Min(largest ? ticks * 256 / largest : ticks * 256, 32767);
    tickStep = base;
    colourStep = 1;
    // Steps shorter than one tick are merged. For 60 ticks and a difference of 63 the base is 243,
    // so one round gives 486 and 2 units: 32 steps of about 1.9 ticks. With 0 ticks the base is 0,
    // and the limit on colourStep ends the loop with a single step that covers the whole
    // difference.
    while (colourStep <= largest && tickStep < 256) {
        tickStep += base;
        ++colourStep;
    }
}

bool FadeStep(const uint8_t* target, int32_t colourStep) {
    if (!target) return false;
    if (VideoModeGet() != 0x13) {
        SetDisplayPalette(target);
        return false;
    }
    Palette next;
    bool changed = false;
    for (int i = 0; i < kPaletteBytes; ++i) {
        // Starts from the shadow, which SetDisplayPalette updates below, so repeated calls move on
        // until the target is reached and the result is false.
        next[i] = MoveToward(PaletteShadow[i], target[i], colourStep);
        changed |= next[i] != PaletteShadow[i];
    }
    if (changed) SetDisplayPalette(next);
    return changed;
}

void FadeToPalette(const uint8_t* target, int32_t ticks, FadeCallback callback) {
    if (!target) return;
    if (VideoModeGet() != 0x13) {
        SetDisplayPalette(target);
        return;
    }
    int32_t tickStep = 0;
    int32_t colourStep = 0;
    FadePlan(target, ticks, tickStep, colourStep);
    // The fraction is kept in 32 bits: as a 16-bit value a long fade's steps would wrap negative.
    int32_t fraction = 0;
    int32_t due = TickClock.Time();
    for (;;) {
        // Carries the part of a tick that is left over. With tickStep 486 the first step adds 1
        // tick and keeps 230; the second has 716, adding 2 and keeping 204.
        fraction += tickStep;
        // Due times add up from the start of the fade rather than from the end of each step, so a
        // late step shortens the next wait.
        due += fraction / 256;
        fraction &= 0xFF;
        const bool changed = FadeStep(target, colourStep);
        // A stopped tick clock would never reach the due time.
        if (changed && TickClock.Running()) {
            while (TickClock.Time() - due < 0) {
                if (callback) callback();
                platform::IdleWait();
            }
        }
        // Runs at least once per pass, even when there was no waiting. The last pass is the one
        // that finds nothing left to change.
        if (callback) callback();
        if (!changed) return;
    }
}

bool StepPaletteEntry(uint8_t* palette, int32_t index, int32_t toward) {
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        uint8_t& c = palette[index * 3 + k];
        const uint8_t t = palette[toward * 3 + k];
        if (c == t) continue;
        // No limit is needed: equal components were skipped, so one unit cannot pass the target.
        // Only the given palette changes; the display follows when it is next written.
        c = c < t ? static_cast<uint8_t>(c + 1) : static_cast<uint8_t>(c - 1);
        changed = true;
    }
    return changed;
}

uint8_t* MakeFadeRemap(const uint8_t* palette, uint8_t* table, int32_t colour, int32_t fraction) {
    if (!palette || !table) return table;
    const int32_t f = FadeFactor(fraction);
    const uint8_t* toward = palette + (colour & 0xFF) * 3;
    table[0] = 0;
    // Neither entry 0 nor the entry itself is a candidate, so even a fraction of 0 maps a colour
    // to a different entry.
    for (int32_t i = 1; i < kPaletteEntries; ++i) {
        const FadeColour c = FadedEntry(palette, i, toward, f);
        // From the top down, so that the highest of equally near entries wins.
        table[i] = NearestEntry(palette, c, kPaletteEntries - 1, 0, -1, i);
    }
    return table;
}

uint8_t* BuildFadeTable(const uint8_t* palette, uint8_t* table, int32_t colour, int32_t fraction) {
    if (!palette || !table) return table;
    constexpr int32_t kFirstShade = 240;
    const int32_t f = FadeFactor(fraction);
    const uint8_t* toward = palette + (colour & 0xFF) * 3;
    table[0] = 0;
    for (int32_t i = 1; i < kFirstShade; ++i) {
        const FadeColour c = FadedEntry(palette, i, toward, f);
        // Searched upward, so the lowest of equally near entries wins, unlike in MakeFadeRemap.
        // The skip value -1 matches no entry.
        table[i] = NearestEntry(palette, c, kFirstShade, kPaletteEntries, 1, -1);
    }
    for (int32_t i = kFirstShade; i < kPaletteEntries; ++i) table[i] = static_cast<uint8_t>(i);
    return table;
}

uint32_t RoundDiv(uint32_t a, uint32_t b) {
    const uint32_t quotient = a / b;
    // The remainder is compared with half of b, rounded up: 10 / 4 leaves 2, which reaches 2 and
    // gives 3; 4 / 3 leaves 1, which is below 2 and gives 1. b must not be 0.
    return (a % b >= (b + 1) / 2) ? quotient + 1 : quotient;
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Min16(int32_t a, int32_t b) { return static_cast<int16_t>(a) < static_cast<int16_t>(b) ? a : b; }
int32_t Max16(int32_t a, int32_t b) { return static_cast<int16_t>(a) > static_cast<int16_t>(b) ? a : b; }
int32_t Abs(int32_t a) { return a < 0 ? -a : a; }

void RgbToHsv(int32_t red, int32_t green, int32_t blue, int32_t& hue, int32_t& saturation, int32_t& value) {
    const uint32_t r = RoundDiv(static_cast<uint32_t>(red) * 255, 63);
    const uint32_t g = RoundDiv(static_cast<uint32_t>(green) * 255, 63);
    const uint32_t b = RoundDiv(static_cast<uint32_t>(blue) * 255, 63);
    const uint32_t max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const uint32_t min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    value = static_cast<int32_t>(max);
    saturation = max == 0 ? 0 : static_cast<int32_t>(RoundDiv((max - min) * 255, max));
    // For components in range this happens only when all three are equal; returning here keeps the
    // divisions by d below from dividing by zero.
    if (saturation == 0) {
        hue = 0;
        return;
    }
    const uint32_t d = max - min;
    const uint32_t rr = RoundDiv((max - r) * 255, d);
    const uint32_t gg = RoundDiv((max - g) * 255, d);
    const uint32_t bb = RoundDiv((max - b) * 255, d);
    // The hue in units where each sixth of the circle spans 255, up to 1530. Pure green gives 255
    // + 255 = 510, hue 85; pure blue gives 1020, hue 170; pure red gives 1530, hue 255.
    uint32_t h;
    if (r == max) {
        h = g == min ? bb + 1275 : 255 - gg;
    } else if (g == max) {
        h = b == min ? rr + 255 : 765 - bb;
    } else {
        h = r == min ? gg + 765 : 1275 - rr;
    }
    hue = static_cast<int32_t>(RoundDiv(h, 6));
}

void HsvToRgb(int32_t hue, int32_t saturation, int32_t value, int32_t& red, int32_t& green, int32_t& blue) {
    // Undoes the division by 6: hue 85 gives 510, sextant 2 with f = 0. Hue 255 gives sextant 6,
    // which shares the default case with sextant 0, so both ends of the range are red.
    const uint32_t h6 = static_cast<uint32_t>(hue) * 6;
    const uint32_t sextant = h6 / 255;
    const uint32_t f = h6 % 255;
    const uint32_t s = static_cast<uint32_t>(saturation);
    const uint32_t v = static_cast<uint32_t>(value);
    // p is the weakest component, q falls as f grows and t rises. Saturation and value must not
    // exceed 255, because the subtractions are unsigned.
    const uint32_t p = RoundDiv((255 - s) * v, 255);
    const uint32_t q = RoundDiv((255 - RoundDiv(s * f, 255)) * v, 255);
    const uint32_t t = RoundDiv((255 - RoundDiv((255 - f) * s, 255)) * v, 255);
    uint32_t r, g, b;
    switch (sextant) {
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: r = v, g = t, b = p; break;  // sextants 0 and 6
    }
    red = static_cast<int32_t>(RoundDiv(r * 63, 255));
    green = static_cast<int32_t>(RoundDiv(g * 63, 255));
    blue = static_cast<int32_t>(RoundDiv(b * 63, 255));
}
