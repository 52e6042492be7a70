/*
 * Designs 256 glyphs in memory and has the font writer encode them, so tests can decode drawn text
 * from pixels.
 */
#include "tests/core/binary_font.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/lib/font_writer.h"

std::vector<uint8_t> BinaryFont() {
    FontDesign design;
    design.height = 8;
    for (int code = 0; code < 256; ++code) {
        design.widths[code] = 8;
        design.cells[code].assign(64, 0);
        // Only cells 0 to 7, the top row, are set: code 0x41 gives 0 1 0 0 0 0 0 1.
        for (int bit = 0; bit < 8; ++bit) design.cells[code][bit] = (code >> (7 - bit)) & 1;
    }
    std::vector<uint8_t> font;
    std::string error;
    EXPECT_TRUE(BuildFontFile(design, font, error)) << error;
    return font;
}
