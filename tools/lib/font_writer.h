#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png_file.h"

// The font writer and reader of the tools.
//
// A font design holds, for each of the 256 character codes, a width and a cell of width × height
// pixel values 0 to 15. The font file is built from it with the blank rows above and below each
// glyph trimmed into its extent; every code has a width table entry, an extent and a glyph offset.
struct FontDesign {
    int height = 0;
    std::array<int, 256> widths = {};
    std::array<std::vector<uint8_t>, 256> cells;  // widths[c] × height values, row after row
};

// The font file of a design. False with a message when the height is outside 1 to 255, a width
// outside 0 to 255, a cell of the wrong size or a value above 15, or the file would pass 64 KiB.
bool BuildFontFile(const FontDesign& design, std::vector<uint8_t>& font, std::string& error);

// The design of a font file. False with a message when the header or a table or glyph lies outside
// the file.
bool ReadFontFile(std::span<const uint8_t> font, FontDesign& design, std::string& error);

// Glyph sheets: an indexed picture of 16 × 16 equal cells, code 16 × row + column in each. Pixel
// values 0 to 15 are glyph pixels; columns of a cell from the character's width on are filled with
// a gutter value (16 or more). The cell height is the font height.
constexpr uint8_t kGlyphSheetGutter = 16;
constexpr int kGlyphSheetCells = 16;

bool FontDesignFromSheet(const platform::IndexedImage& sheet, FontDesign& design, std::string& error);
// Cells as wide as the widest character (at least 1 pixel) and as high as the font.
platform::IndexedImage SheetFromFontDesign(const FontDesign& design);

// Text descriptions: lines "height H" (once, first) and "glyph CODE WIDTH", CODE decimal or a
// character in single quotes, each glyph line followed by at most H rows of WIDTH characters ('.'
// or '0' for 0, '#' for 1, hexadecimal digits for 1 to 15; rows not given are blank). Lines
// starting with ';' and empty lines are skipped; codes not given have width 0.
bool ParseFontDescription(std::string_view text, FontDesign& design, std::string& error);
