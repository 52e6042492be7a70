/*
 * Converts fonts between a packed font file, a glyph sheet image and a text description, with
 * FontDesign as the common form in the middle. A design's cells hold one byte per pixel, row by
 * row, width × height in size, and the writers index them on that basis. Packing drops blank rows
 * above and below each glyph and puts two pixels in a byte; reading restores both. The functions
 * that can fail return false with a message in `error`, and their output may then be partly
 * filled.
 */
#include "tools/lib/font_writer.h"

#include <algorithm>

#include "core/font.h"
#include "tools/lib/source_lines.h"

namespace {

// File layout of the fonts we write.
constexpr uint32_t kInfoOffset = kFontHeaderSize;
constexpr uint32_t kInfoSize = 6;
// The tables follow one another without gaps, each offset being the previous one plus that table's
// size: two bytes per character for glyph offsets, one for widths, two for extents.
constexpr uint32_t kGlyphOffsetsOffset = kInfoOffset + kInfoSize;
constexpr uint32_t kWidthsOffset = kGlyphOffsetsOffset + 2 * kFontCharacterCount;
constexpr uint32_t kExtentsOffset = kWidthsOffset + kFontCharacterCount;  // the spare block is empty
constexpr uint32_t kGlyphDataOffset = kExtentsOffset + 2 * kFontCharacterCount;

// Stores the low byte first, into room that must already exist. Higher bits are dropped, so the
// caller has to keep values within 16 bits.
void Put16(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::string CodeError(int code, const std::string& what) {
    return "character " + std::to_string(code) + ": " + what;
}

// A glyph of width 0 has empty rows, which count as blank, so it ends up with no stored rows.
bool RowIsBlank(const std::vector<uint8_t>& cell, int width, int row) {
    return std::all_of(cell.begin() + row * width, cell.begin() + (row + 1) * width,
                       [](uint8_t v) { return v == 0; });
}

}  // namespace

// Header and tables are laid out first at their fixed size and filled in place, while glyph rows
// are appended behind them. The current size of `font` is therefore the offset of the next glyph.
bool BuildFontFile(const FontDesign& design, std::vector<uint8_t>& font, std::string& error) {
    // Height, blank rows and stored rows each go into one byte.
    if (design.height < 1 || design.height > 255) {
        error = "the font height must be 1 to 255";
        return false;
    }
    font.assign(kGlyphDataOffset, 0);
    font[3] = kFontBlockCount;
    Put16(font, 4, kInfoOffset);
    Put16(font, 6, kGlyphOffsetsOffset);
    Put16(font, 8, kWidthsOffset);
    Put16(font, 10, kExtentsOffset);
    // Two header fields hold the same offset because the spare block between them has no bytes.
    Put16(font, 12, kExtentsOffset);
    int widest = 0;
    for (int code = 0; code < kFontCharacterCount; ++code) {
        const int width = design.widths[code];
        const std::vector<uint8_t>& cell = design.cells[code];
        if (width < 0 || width > 255) {
            error = CodeError(code, "the width must be 0 to 255");
            return false;
        }
        // This has to come before the rows are scanned, since RowIsBlank and the packing index the
        // cell without checking.
        if (cell.size() != static_cast<size_t>(width * design.height)) {
            error = CodeError(code, "the cell is not width × height pixels");
            return false;
        }
        // A pixel gets four bits; a larger value would spill into its neighbour.
        if (std::any_of(cell.begin(), cell.end(), [](uint8_t v) { return v > 15; })) {
            error = CodeError(code, "a pixel value above 15");
            return false;
        }
        widest = std::max(widest, width);
        // Trims from both ends. With height 8 and ink in rows 2 to 5, blank stops at 2 and end at
        // 6, so the extents store 2 blank rows and 4 glyph rows.
        int blank = 0;
        int end = design.height;
        while (blank < end && RowIsBlank(cell, width, blank)) ++blank;
        while (end > blank && RowIsBlank(cell, width, end - 1)) --end;
        if (blank == end) blank = end = 0;  // an empty glyph has no rows at all

        font[kWidthsOffset + code] = static_cast<uint8_t>(width);
        font[kExtentsOffset + 2 * code] = static_cast<uint8_t>(blank);
        font[kExtentsOffset + 2 * code + 1] = static_cast<uint8_t>(end - blank);
        // An offset beyond 16 bits cannot be stored. The check after the loop reports this and
        // also catches a last glyph that runs over the limit.
        if (font.size() > 0xFFFF) break;  // reported below
        Put16(font, kGlyphOffsetsOffset + 2 * code, static_cast<uint32_t>(font.size()));
        for (int row = blank; row < end; ++row) {
            for (int column = 0; column < width; column += 2) {
                const uint8_t left = cell[row * width + column];
                // The left pixel takes the low four bits and the right one the high four: 3 and 10
                // pack to 0xA3. Rows start on a whole byte, so an odd width leaves the last high
                // half 0, and width 5 takes 3 bytes.
                const uint8_t right = column + 1 < width ? cell[row * width + column + 1] : 0;
                font.push_back(static_cast<uint8_t>(left | (right << 4)));
            }
        }
    }
    if (font.size() > 0xFFFF) {
        error = "the font does not fit in 64 KiB";
        return false;
    }
    font[kInfoOffset + kFontInfoHeight] = static_cast<uint8_t>(design.height);
    font[kInfoOffset + kFontInfoMaxWidth] = static_cast<uint8_t>(widest);
    // The total is known only once the last glyph has been appended.
    Put16(font, 0, static_cast<uint32_t>(font.size()));
    return true;
}

// Works from the outside in: header, then tables, then each glyph's extent, each checked before
// anything it points to is read.
bool ReadFontFile(std::span<const uint8_t> font, FontDesign& design, std::string& error) {
    design = FontDesign();
    if (font.size() < kFontHeaderSize) {
        error = "too short for a font header";
        return false;
    }
    const FontHeader header = ReadFontHeader(font.data());
    if (header.zero != 0 || header.blockCount != kFontBlockCount) {
        error = "bytes 2 and 3 are not 0 and 5: not a font";
        return false;
    }
    // The data may be longer than the size field says. Later bounds use the field, so trailing
    // bytes are ignored.
    if (header.size < kFontHeaderSize || header.size > font.size()) {
        error = "the size field does not match the file";
        return false;
    }
    const auto inside = [&](uint32_t offset, uint32_t count) { return offset + count <= header.size; };
    if (!inside(header.infoOffset, kFontInfoMaxWidth + 1) ||
        !inside(header.glyphOffsets, 2 * kFontCharacterCount) ||
        !inside(header.widths, kFontCharacterCount) || !inside(header.extents, 2 * kFontCharacterCount)) {
        error = "a table lies outside the font";
        return false;
    }
    design.height = FontInfoHeight(font.data());
    for (int code = 0; code < kFontCharacterCount; ++code) {
        const int width = font[header.widths + code];
        const int blank = font[header.extents + 2 * code];
        const int rows = font[header.extents + 2 * code + 1];
        const uint32_t offset =
            font[header.glyphOffsets + 2 * code] | (font[header.glyphOffsets + 2 * code + 1] << 8);
        // A glyph of width 0 skips the test because no pixel of it is read; its offset and extents
        // may hold anything.
        if (width > 0 && (blank + rows > design.height || !inside(offset, rows * GlyphRowBytes(width)))) {
            error = CodeError(code, "the glyph lies outside its cell or the font");
            return false;
        }
        const FontGlyph glyph = FontGetGlyph(font.data(), static_cast<uint8_t>(code));
        design.widths[code] = width;
        std::vector<uint8_t>& cell = design.cells[code];
        // The cell starts out all 0, so only stored rows need writing, and the trimmed rows above
        // and below come back as blank.
        cell.assign(width * design.height, 0);
        for (int row = 0; row < glyph.glyphRows; ++row) {
            for (int column = 0; column < width; ++column) {
                const uint8_t pair = glyph.data[row * GlyphRowBytes(width) + column / 2];
                // Mirrors the packing in BuildFontFile: even columns from the low half, odd ones
                // from the high half.
                cell[(glyph.blankRows + row) * width + column] = (column & 1) ? pair >> 4 : pair & 0x0F;
            }
        }
    }
    return true;
}

// Takes each glyph's width from the gutter pixels filling the right of its cell, so a sheet needs
// no separate list of widths.
bool FontDesignFromSheet(const platform::IndexedImage& sheet, FontDesign& design, std::string& error) {
    design = FontDesign();
    if (sheet.width % kGlyphSheetCells != 0 || sheet.height % kGlyphSheetCells != 0 || sheet.width == 0 ||
        sheet.height == 0) {
        error = "the sheet is not 16 × 16 equal cells";
        return false;
    }
    const int cell_width = sheet.width / kGlyphSheetCells;
    design.height = sheet.height / kGlyphSheetCells;
    for (int code = 0; code < kFontCharacterCount; ++code) {
        // Codes run left to right, then down: code 65 sits in column 1 of row 4.
        const int left = (code % kGlyphSheetCells) * cell_width;
        const int top = (code / kGlyphSheetCells) * design.height;
        const auto pixel = [&](int x, int y) { return sheet.pixels[(top + y) * sheet.width + left + x]; };
        // The first row alone sets the width. With no gutter pixel in it, the glyph is as wide as
        // the cell.
        int width = 0;
        while (width < cell_width && pixel(width, 0) < kGlyphSheetGutter) ++width;
        std::vector<uint8_t>& cell = design.cells[code];
        for (int y = 0; y < design.height; ++y) {
            for (int x = 0; x < cell_width; ++x) {
                const bool gutter = pixel(x, y) >= kGlyphSheetGutter;
                // A pixel must be gutter exactly when it lies right of the width, so a ragged edge
                // or a gutter pixel inside the glyph is refused.
                if (gutter != (x >= width)) {
                    error = CodeError(code, "the gutter does not mark the same width in every row");
                    return false;
                }
                if (!gutter) cell.push_back(pixel(x, y));
            }
        }
        design.widths[code] = width;
    }
    return true;
}

// The reverse of FontDesignFromSheet. Cells are as wide as the widest glyph and at least one pixel
// each way, so an empty design still gives a sheet with a size.
platform::IndexedImage SheetFromFontDesign(const FontDesign& design) {
    int cell_width = 1;
    for (const int width : design.widths) cell_width = std::max(cell_width, width);
    const int cell_height = std::max(design.height, 1);
    platform::IndexedImage sheet;
    sheet.width = cell_width * kGlyphSheetCells;
    sheet.height = cell_height * kGlyphSheetCells;
    // Everything starts as gutter and only glyph pixels are written over it; what remains marks
    // the widths for reading the sheet back.
    sheet.pixels.assign(sheet.width * sheet.height, kGlyphSheetGutter);
    for (int code = 0; code < kFontCharacterCount; ++code) {
        const int left = (code % kGlyphSheetCells) * cell_width;
        const int top = (code / kGlyphSheetCells) * cell_height;
        const int width = design.widths[code];
        for (int y = 0; y < design.height; ++y) {
            for (int x = 0; x < width; ++x) {
                sheet.pixels[(top + y) * sheet.width + left + x] = design.cells[code][y * width + x];
            }
        }
    }
    // Value 0 black, 1 white, 2 to 15 a ramp of greens, the gutter magenta.
    sheet.paletteCount = kGlyphSheetGutter + 1;
    for (int value = 0; value < 16; ++value) {
        // Value 5 becomes level 80 and the colour (40, 80, 40).
        const uint8_t level = value == 1 ? 255 : static_cast<uint8_t>(value * 16);
        sheet.palette[3 * value + 0] = value == 1 ? 255 : level / 2;
        sheet.palette[3 * value + 1] = level;
        sheet.palette[3 * value + 2] = value == 1 ? 255 : level / 2;
    }
    sheet.palette[3 * kGlyphSheetGutter + 0] = 255;
    sheet.palette[3 * kGlyphSheetGutter + 1] = 0;
    sheet.palette[3 * kGlyphSheetGutter + 2] = 255;
    return sheet;
}

// Reads line by line, with `code` and `rows` remembering which glyph is open and how many of its
// rows have come. The height must be first because cells are sized from it. Empty lines and those
// starting with a semicolon are skipped, even between rows.
bool ParseFontDescription(std::string_view text, FontDesign& design, std::string& error) {
    design = FontDesign();
    std::array<bool, 256> given = {};
    int code = -1;  // the glyph whose rows follow
    int rows = 0;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::string_view line = TakeLine(text);
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty() || words[0][0] == ';') continue;

        if (words[0] == "height") {
            // A height other than 0 means one was already given. The parsed number goes straight
            // into the design, so the range is tested after it.
            if (design.height != 0 || words.size() != 2 || !ParseDecimal(words[1], design.height) ||
                design.height < 1 || design.height > 255) {
                error = SourceLineError(line_number,
                                        "expected one \"height H\" with H from 1 to 255, before the glyphs");
                return false;
            }
            continue;
        }
        if (words[0] == "glyph") {
            int width = 0;
            // A code may be a number or one character in quotes: 'A' and 65 name the same glyph.
            const bool quoted =
                words.size() == 3 && words[1].size() == 3 && words[1][0] == '\'' && words[1][2] == '\'';
            if (design.height == 0 || words.size() != 3 || (!quoted && !ParseDecimal(words[1], code)) ||
                !ParseDecimal(words[2], width) || width > 255) {
                error = SourceLineError(line_number, "expected \"glyph CODE WIDTH\" after the height");
                return false;
            }
            // The cast keeps bytes above 127 from turning negative where char is signed, since the
            // code is used as an index.
            if (quoted) code = static_cast<uint8_t>(words[1][1]);
            if (code > 255 || given[code]) {
                error = SourceLineError(line_number, "the code is above 255 or given twice");
                return false;
            }
            given[code] = true;
            design.widths[code] = width;
            // Cleared in advance, so a glyph with fewer rows than the height is blank at the
            // bottom.
            design.cells[code].assign(width * design.height, 0);
            rows = 0;
            continue;
        }
        // A code of −1 means no glyph line has come yet. The length tested is the line's, not the
        // word's, because the loop below indexes the line.
        if (code < 0 || words.size() != 1 || static_cast<int>(line.size()) != design.widths[code] ||
            rows >= design.height) {
            error = SourceLineError(line_number,
                                    "a glyph row must follow its glyph line, as wide as the glyph, and at "
                                    "most height rows");
            return false;
        }
        for (int x = 0; x < design.widths[code]; ++x) {
            const char c = line[x];
            const int value = c == '.' ? 0 : c == '#' ? 1 : HexDigitValue(c);
            if (value < 0) {
                error = SourceLineError(line_number, std::string("'") + c + "' is no pixel value");
                return false;
            }
            design.cells[code][rows * design.widths[code] + x] = static_cast<uint8_t>(value);
        }
        ++rows;
    }
    if (design.height == 0) {
        error = "no height given";
        return false;
    }
    // Gives every code a cell of width × height, including those the text never mentions, as
    // BuildFontFile requires.
    for (int c = 0; c < kFontCharacterCount; ++c) design.cells[c].resize(design.widths[c] * design.height, 0);
    return true;
}
