/*
 * Draws a dialog's title: the caption's text number selects a pair of neighbouring ornament frames
 * for the box's upper corners, and the caption is centred between them over a line of its own
 * width.
 */
#include "interface/dialog_caption.h"

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/mix_archive.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "interface/game_text.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"

namespace {

struct CaptionOrnaments {
    int32_t textNumber;
    int32_t frame;
};

constexpr CaptionOrnaments kOrnaments[] = {
    {53, 4},   {54, 4},   {55, 4},  {59, 2},  {65, 2},  {60, 16}, {62, 10},
    {254, 14}, {279, 12}, {307, 8}, {319, 8}, {326, 8}, {315, 6}, {318, 6},
};

constexpr uint8_t kCaptionColour = 3;

}  // namespace

// A caption without a row gets 0, so its ornaments are frames 0 and 1; caption 53 gets 4 and 5.
int32_t CaptionOrnamentFrame(int32_t textNumber) {
    for (const CaptionOrnaments& row : kOrnaments)
        if (row.textNumber == textNumber) return row.frame;
    return 0;
}

void DrawDialogCaption(int32_t textNumber, int32_t x, int32_t y, int32_t width) {
    const uint8_t* const shape = RetrieveMixData("OPTIONS.SHP");
    const int32_t frame = CaptionOrnamentFrame(textNumber);
    DrawShapeFrame(shape, frame, x + 12, y + 11, 0, kFrameCentre, nullptr, nullptr);
    DrawShapeFrame(shape, frame + 1, x + width - 14, y + 11, 0, kFrameCentre, nullptr, nullptr);
    if (textNumber == 0) return;
    // In a box at x 42, 236 wide, the middle is 160; a caption 80 wide is then underlined from 120
    // to 200.
    const int32_t middle = x + width / 2;
    PrintTextId(textNumber, middle, y + 5, kCaptionColour, 0, kPrintDialogCentred);
    const int32_t half = FontTextWidth(GameText(textNumber)) / 2;
    if (CurrentDrawSurface != nullptr)
        ViewDrawLine(*CurrentDrawSurface, middle - half, y + 12, middle + half, y + 12, kCaptionColour);
}
