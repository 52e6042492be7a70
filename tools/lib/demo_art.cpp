/*
 * Measures and draws scaled lettering, and packs equal-sized canvases into one keyframe shape file
 * after replacing the reserved radar colour.
 */
#include "tools/lib/demo_art.h"

#include "tools/lib/keyframe_shape_writer.h"

int LettersWidth(const LetterDesign& design, std::string_view text, int scale) {
    int width = 0;
    for (const char c : text) width += (design.glyphs[static_cast<uint8_t>(c)].width + 1) * scale;
    // The gap after the last letter is dropped: glyphs 5 and 3 wide at scale 2 give 12 + 8 - 2 =
    // 18.
    return width > 0 ? width - scale : 0;
}

int DrawLetters(Canvas& canvas, const LetterDesign& design, std::string_view text, int x, int y,
                uint8_t colour, int scale) {
    const int start = x;
    for (const char c : text) {
        const LetterGlyph& glyph = design.glyphs[static_cast<uint8_t>(c)];
        for (int row = 0; row < design.rows * scale; ++row)
            for (int column = 0; column < glyph.width * scale; ++column)
                if (glyph.At(column / scale, row / scale)) canvas.Set(x + column, y + row, colour);
        x += (glyph.width + 1) * scale;
    }
    // This advance keeps the last gap, 20 for the same two glyphs, so following text can start at
    // x plus the result.
    return x - start;
}

void KeepOffRadarClearLand(Canvas& canvas) {
    for (uint8_t& pixel : canvas.Pixels())
        if (pixel == kRadarClearLand) pixel = kRadarClearLandStandIn;
}

std::vector<uint8_t> KeyframeFile(const std::vector<Canvas>& frames) {
    if (frames.empty()) return {};
    std::vector<std::vector<uint8_t>> pixels;
    // Each frame is copied, so the colour replacement never reaches the caller's canvases.
    for (Canvas frame : frames) {
        if (frame.Width() != frames[0].Width() || frame.Height() != frames[0].Height()) return {};
        KeepOffRadarClearLand(frame);
        pixels.push_back(frame.Pixels());
    }
    return WriteKeyframeShape(pixels, frames[0].Width(), frames[0].Height(), PlanKeyframes(pixels));
}
