#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/demo_palette.h"
#include "tools/lib/draw_canvas.h"
#include "tools/lib/glyph_design.h"

// What every generator of the demo set works from, and the pixel conventions its art shares with the
// colour tables made from the palette.

struct DemoContext {
    DemoPalette palette{};
    LetterDesign smallLetters;
    LetterDesign largeLetters;
    std::vector<std::string> texts;  // the numbered texts in game codes, by number
    std::string sourceDir;           // the folder of the sources, for files read whole (scenarios)
};

// Pixel values that are drawn through a ghost table rather than shown as they are: the theater's
// SHADOW table must index the four shroud levels (lightest first) and its CLOCK table the clock
// shading, each toward a darkening table. As plain colours they are dark greys of the neutral ramp.
constexpr uint8_t kShroudLevels[4] = {241, 242, 243, 244};
constexpr uint8_t kShroudSolid = 12;
constexpr uint8_t kClockShade = 245;

// Interface colours of the palette layout.
namespace colours {
constexpr uint8_t kBlack = 12;
constexpr uint8_t kDarkGrey = 13;
constexpr uint8_t kGrey = 14;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kText = 3;
constexpr uint8_t kButtonDark = 140;
constexpr uint8_t kButtonFill = 141;
constexpr uint8_t kButtonLight = 159;
constexpr uint8_t kRed = 8;
constexpr uint8_t kYellow = 5;
constexpr uint8_t kTeal = 2;
}  // namespace colours

// Draws text (game codes) in a letter design with its top left at (x, y), each pixel a scale × scale
// block; one blank column between letters. Returns the width drawn.
int DrawLetters(Canvas& canvas, const LetterDesign& design, std::string_view text, int x, int y,
                uint8_t colour, int scale = 1);
int LettersWidth(const LetterDesign& design, std::string_view text, int scale = 1);

// The radar's colour of clear land, zoomed out: each theater's palette gives this entry that theater's
// ground, so no shape or tile takes it (a pixel drawn in it becomes its neighbour of the sand ramp).
constexpr uint8_t kRadarClearLand = 66;
constexpr uint8_t kRadarClearLandStandIn = 67;
void KeepOffRadarClearLand(Canvas& canvas);

// The keyframe shape file of equal-sized canvases (empty when they differ in size or none is given),
// kept off the radar's clear-land entry.
std::vector<uint8_t> KeyframeFile(const std::vector<Canvas>& frames);
