#pragma once

#include <cstdint>

// Palettes and fades. The DAC maps each pixel value to one of 2^18 colours; a shadow of what it holds
// lets only the changed entries be written, just after a vertical retrace. Fades move the display from
// the shadow toward another palette over a number of ticks; remap tables move every colour toward one
// colour (for fading, shading and highlighting pictures).

constexpr int kPaletteEntries = 256;
constexpr int kPaletteBytes = 768;

// 256 entries of red, green, blue, each 0 to 63.
using Palette = uint8_t[kPaletteBytes];
// Entry c is the colour that colour c becomes.
using RemapTable = uint8_t[kPaletteEntries];

// The palette as last written to the DAC; a video mode change fills it with 255, which no entry can
// equal, so that the next write sends every entry.
extern Palette PaletteShadow;
// One record per entry that differed at the last write: index in bits 0 to 7, red, green and blue in
// bits 8 to 15, 16 to 23 and 24 to 31.
extern uint32_t PaletteChangeList[kPaletteEntries];
extern int32_t PaletteChangeCount;

// Fills the shadow with 255 and clears the change list (every video mode change does this).
void ResetPaletteShadow();

// Writes the changed entries of `palette` to the DAC after a retrace; returns the palette.
const uint8_t* SetDisplayPalette(const uint8_t* palette);
// Copies `rgb` into entry `index` of `palette` and writes the palette's changes; null does nothing.
void SetPaletteColour(uint8_t* palette, int16_t index, const uint8_t* rgb);
void WritePaletteChanges(const uint8_t* palette);

// Fades from the shadow to `target` over about `ticks` ticks, calling `callback` (when given) while it
// waits. Outside mode 13h the target is set at once.
using FadeCallback = void (*)();
void FadeToPalette(const uint8_t* target, int32_t ticks, FadeCallback callback);
// The plan of a fade: ticks per step in 8.8 fixed point, and the colour units a step moves.
void FadePlan(const uint8_t* target, int32_t ticks, int32_t& tickStep, int32_t& colourStep);
// Moves the display one step toward the target; true when anything changed.
bool FadeStep(const uint8_t* target, int32_t colourStep);

// Moves each component of entry `index` one unit toward entry `toward` of the same palette; true
// when anything changed.
bool StepPaletteEntry(uint8_t* palette, int32_t index, int32_t toward);

// A table that moves every colour `fraction` / 256 of the way toward `colour` and maps it to the
// nearest other entry of the palette (entry 0 stays 0). Returns the table; nothing for null.
uint8_t* MakeFadeRemap(const uint8_t* palette, uint8_t* table, int32_t colour, int32_t fraction);
// The same for entries 1 to 239, matched against entries 240 to 255 only; 240 to 255 stay themselves.
uint8_t* BuildFadeTable(const uint8_t* palette, uint8_t* table, int32_t colour, int32_t fraction);

// Six-bit RGB to hue, saturation and value of 0 to 255 and back.
void RgbToHsv(int32_t red, int32_t green, int32_t blue, int32_t& hue, int32_t& saturation, int32_t& value);
void HsvToRgb(int32_t hue, int32_t saturation, int32_t value, int32_t& red, int32_t& green, int32_t& blue);

// Unsigned a / b rounded half up.
uint32_t RoundDiv(uint32_t a, uint32_t b);
int32_t Min(int32_t a, int32_t b);
// Compare the low 16 bits as signed values and return the chosen argument.
int32_t Min16(int32_t a, int32_t b);
int32_t Max16(int32_t a, int32_t b);
int32_t Abs(int32_t a);
