/*
 * Reads bitmap fonts, measures text and draws it into a pixel view. FontSelect parses the font's
 * header once into a checked layout, and the width and drawing functions use that layout until
 * another font is selected or FontForget clears it. TextBlitter walks the string, keeps the pen
 * position and breaks lines, and hands each cell to DrawCell, which clips it and looks its pixels
 * up in the shared colour map. The map, the spacings and the current font are global state that
 * outlives a call, so a colour set for one text still holds for the next.
 */
#include "core/font.h"

#include <algorithm>
#include <cstring>

#include "core/game_file.h"
#include "core/memory.h"

const uint8_t* CurrentFont = nullptr;
uint8_t FontHeight = 0;
uint8_t FontMaxWidth = 0;
int16_t FontCharSpacing = 0;
int16_t FontLineSpacing = 0;

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// A font's tables, with the size every access is checked against.
struct FontLayout {
    const uint8_t* base = nullptr;
    uint32_t size = 0;  // 0 when the font cannot even hold its header
    FontHeader header{};
    uint8_t height = 0;
    uint8_t maxWidth = 0;

    // The sum cannot wrap: offsets come from 16-bit fields plus small indexes, and counts stay
    // below 64 KB. With size 0 a count of 1 or more fails, so an empty layout never has its null
    // base read.
    bool Holds(uint32_t offset, uint32_t count) const { return offset + count <= size; }
};

FontLayout MakeLayout(const uint8_t* font) {
    FontLayout layout;
    if (font == nullptr) return layout;
    const uint32_t size = ReadU16(font);
    // A block too small for the header keeps the empty layout. ReadFontHeader checks nothing
    // itself, so this test must come before it.
    if (size < kFontHeaderSize) return layout;
    layout.base = font;
    layout.size = size;
    layout.header = ReadFontHeader(font);
    if (layout.Holds(layout.header.infoOffset + kFontInfoHeight, 1)) {
        layout.height = font[layout.header.infoOffset + kFontInfoHeight];
    }
    if (layout.Holds(layout.header.infoOffset + kFontInfoMaxWidth, 1)) {
        layout.maxWidth = font[layout.header.infoOffset + kFontInfoMaxWidth];
    }
    return layout;
}

uint8_t CharWidth(const FontLayout& font, uint8_t ch) {
    const uint32_t at = font.header.widths + ch;
    return font.Holds(at, 1) ? font.base[at] : 0;
}

FontGlyph GetGlyph(const FontLayout& font, uint8_t ch) {
    FontGlyph glyph;
    glyph.width = CharWidth(font, ch);
    const uint32_t extent = font.header.extents + 2u * ch;
    const uint32_t slot = font.header.glyphOffsets + 2u * ch;
    // The extent and offset entries are two bytes each, so both bytes must lie inside the font
    // before either is read. The width is kept on this early return, so the pen still advances
    // over a blank cell.
    if (glyph.width == 0 || !font.Holds(extent, 2) || !font.Holds(slot, 2)) return glyph;
    const uint32_t offset = ReadU16(font.base + slot);
    const uint8_t rows = font.base[extent + 1];
    // The test uses the row count as stored, before the cut to the font height. A glyph 7 pixels
    // wide with 10 rows needs 10 × 4 = 40 bytes from its offset.
    if (!font.Holds(offset, rows * GlyphRowBytes(glyph.width))) return glyph;
    // Blank rows are cut first, so the subtraction on the next line cannot go below zero. With
    // height 8, 3 blank rows and 7 stored rows, 5 glyph rows remain.
    glyph.blankRows = std::min(font.base[extent], font.height);
    glyph.glyphRows = std::min<uint8_t>(rows, font.height - glyph.blankRows);
    glyph.data = font.base + offset;
    return glyph;
}

// The layout of the current font, kept with it by FontSelect and cleared by FontForget.
FontLayout current_layout;

// Entry k at k and at 16 × k.
uint8_t color_map[kFontColorMapSize] = {};

// Both places must change together, or a colour would differ between left and right pixels. Entry
// 3 goes to 3 and 48: in the byte 0x35 the left pixel looks up 0x05 and the right one 0x30.
void SetColorMapEntry(int entry, uint8_t colour) {
    color_map[entry] = colour;
    color_map[entry * 16] = colour;
}

// Draws one cell of glyph at (x, top), clipped to the view. Glyph pixels go through the colour map
// and transparent pixels (mapped colour 0) are skipped; blank rows are filled with the background
// unless it is 0.
void DrawCell(PixelView& view, const FontGlyph& glyph, int32_t x, int32_t top) {
    // Columns and rows count within the cell, not the view. At x -3 a cell 8 wide starts at column
    // 3; at x 315 in a view 320 wide it ends before column 5.
    const int32_t first_column = std::max(0, -x);
    const int32_t end_column = std::min<int32_t>(glyph.width, view.Width() - x);
    if (first_column >= end_column) return;
    const int32_t first_row = std::max(0, -top);
    const int32_t end_row = std::min<int32_t>(FontHeight, view.Height() - top);
    const int32_t pitch = view.Pitch();
    const uint8_t background = color_map[0];
    const int32_t glyph_top = glyph.blankRows;
    const int32_t glyph_end = glyph.blankRows + glyph.glyphRows;
    const uint32_t row_bytes = GlyphRowBytes(glyph.width);
    for (int32_t row = first_row; row < end_row; ++row) {
        // For a negative x this points left of the row's start; only columns from first_column on
        // are written through it.
        uint8_t* out = view.Offset() + (top + row) * pitch + x;
        if (row < glyph_top || row >= glyph_end) {
            if (background != 0) std::memset(out + first_column, background, end_column - first_column);
            continue;
        }
        const uint8_t* pixels = glyph.data + (row - glyph_top) * row_bytes;
        int32_t column = first_column;
        // An odd first column is the right pixel of its byte, so it is drawn alone to bring the
        // loop below to a byte boundary.
        if (column & 1) {
            const uint8_t right = color_map[pixels[column >> 1] & 0xF0];
            if (right != 0) out[column] = right;
            ++column;
        }
        for (; column + 1 < end_column; column += 2) {
            const uint8_t pair = pixels[column >> 1];
            const uint8_t left = color_map[pair & 0x0F];
            const uint8_t right = color_map[pair & 0xF0];
            if (left != 0) out[column] = left;
            if (right != 0) out[column + 1] = right;
        }
        // One left pixel remains when the end column is odd, through an odd width or the clip at
        // the right edge; its byte's high nibble is not drawn.
        if (column < end_column) {
            const uint8_t left = color_map[pixels[column >> 1] & 0x0F];
            if (left != 0) out[column] = left;
        }
    }
}

}  // namespace

FontHeader ReadFontHeader(const uint8_t* bytes) {
    FontHeader header;
    header.size = ReadU16(bytes + 0);
    header.zero = bytes[2];
    header.blockCount = bytes[3];
    header.infoOffset = ReadU16(bytes + 4);
    header.glyphOffsets = ReadU16(bytes + 6);
    header.widths = ReadU16(bytes + 8);
    header.spareOffset = ReadU16(bytes + 10);
    header.extents = ReadU16(bytes + 12);
    return header;
}

uint8_t FontInfoHeight(const uint8_t* font) { return MakeLayout(font).height; }
uint8_t FontInfoMaxWidth(const uint8_t* font) { return MakeLayout(font).maxWidth; }
FontGlyph FontGetGlyph(const uint8_t* font, uint8_t ch) { return GetGlyph(MakeLayout(font), ch); }

uint8_t* LoadFont(const char* name) {
    if (!FileExists(name)) return nullptr;
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return nullptr;
    uint8_t size_bytes[2];
    uint8_t* font = nullptr;
    if (HandleRead(handle, size_bytes, 2) == 2) {
        const uint16_t size = ReadU16(size_bytes);
        // The size comes from the file's own first two bytes. It must be at least 4 because bytes
        // 2 and 3 are tested below; a smaller size or a failed allocation gives null.
        font = size >= 4 ? static_cast<uint8_t*>(MemAllocate(size, kMemClear)) : nullptr;
        if (font != nullptr) {
            std::memcpy(font, size_bytes, 2);
            HandleRead(handle, font + 2, size - 2);  // a short read leaves the rest cleared
            if (font[2] != 0 || font[3] != kFontBlockCount) {
                MemRelease(font);
                font = nullptr;
            }
        }
    }
    HandleClose(handle);
    return font;
}

// Only the pointer and the parsed header are kept, not a copy of the font, so the block must stay
// in memory and unchanged while it is current. The colour map and the spacings are left alone.
const uint8_t* FontSelect(const uint8_t* font) {
    const uint8_t* previous = CurrentFont;
    if (font == nullptr) return previous;
    CurrentFont = font;
    current_layout = MakeLayout(font);
    FontHeight = current_layout.height;
    FontMaxWidth = current_layout.maxWidth;
    return previous;
}

void FontForget() {
    CurrentFont = nullptr;
    // The layout holds its own pointer to the font, so clearing CurrentFont alone would let
    // FontCharWidth go on reading the old block.
    current_layout = FontLayout{};
    FontHeight = 0;
    FontMaxWidth = 0;
}

int32_t FontCharWidth(uint8_t ch) { return CharWidth(current_layout, ch) + FontCharSpacing; }

// The spacing after a line's last character is counted too: widths 5 and 7 with spacing 1 give 14.
// A line feed is measured as a character here and does not end a line.
int32_t FontTextWidth(const char* text) {
    if (text == nullptr) return 0;
    int32_t widest = 0;
    int32_t line = 0;
    for (; *text != 0; ++text) {
        if (static_cast<uint8_t>(*text) == kCarriageReturn) {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += FontCharWidth(static_cast<uint8_t>(*text));
        }
    }
    return std::max(widest, line);
}

void SetFontColorMap(const uint8_t* colours, int32_t first, int32_t last) {
    first &= 15;
    last &= 15;
    // The colours are indexed from the first entry set: for entries 2 to 5, colours[0] goes to
    // entry 2 and colours[3] to entry 5.
    for (int32_t entry = first; entry <= last; ++entry) SetColorMapEntry(entry, colours[entry - first]);
}

uint8_t* FontColorMap() { return color_map; }

uint8_t* TextBlitter(PixelView& view, const char* text, int32_t x, int32_t y, uint8_t foreground,
                     uint8_t background) {
    if (CurrentFont == nullptr) return nullptr;
    if (y + FontHeight > view.Height()) return nullptr;
    // Set only after the two early returns, so a call refused there leaves the colour map as it
    // was.
    SetColorMapEntry(1, foreground);
    SetColorMapEntry(0, background);

    const int32_t start_x = x;
    int32_t top = y;
    // Moves the pen down a line and tells whether that line fits whole above the bottom edge; each
    // caller gives up with null when it does not.
    const auto next_line = [&](int32_t new_x) {
        top += FontHeight + FontLineSpacing;
        x = new_x;
        return top + FontHeight <= view.Height();
    };
    for (; *text != 0; ++text) {
        const uint8_t ch = static_cast<uint8_t>(*text);
        if (ch == kLineFeed) {
            if (!next_line(0)) return nullptr;
            continue;
        }
        if (ch == kCarriageReturn) {
            if (!next_line(start_x)) return nullptr;
            continue;
        }
        const FontGlyph glyph = GetGlyph(current_layout, ch);
        // The spacing counts towards the fit: in a view 320 wide, a character of 8 with spacing 2
        // fits at x 310 but wraps at 311. The test is made once, so a character wider than the
        // view is drawn clipped on the new line.
        if (x + glyph.width + FontCharSpacing > view.Width()) {
            if (!next_line(start_x)) return nullptr;
        }
        DrawCell(view, glyph, x, top);
        x += glyph.width + FontCharSpacing;
    }
    return view.Offset() + top * view.Pitch() + x;
}
