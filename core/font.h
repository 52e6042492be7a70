#pragma once

#include <cstdint>

#include "core/surface.h"

// Bitmap fonts with 4-bit pixels and the text blitter.
//
// A font file gives each character code a width, a vertical extent and a small 16-colour glyph;
// a 16-entry colour map turns glyph pixel values into screen colours, colour 0 meaning transparent.
// A loaded font is the whole file in memory; its first u16 is its size, and every table and glyph
// is checked against that size: a character whose entries lie outside the font has width 0 and
// draws nothing.

// The font file header (little-endian; offsets count from the start of the file).
struct FontHeader {
    uint16_t size;          // file size in bytes
    uint8_t zero;           // 0
    uint8_t blockCount;     // 5
    uint16_t infoOffset;    // info block: byte 4 the font height in rows, byte 5 the widest character
    uint16_t glyphOffsets;  // u16 per character code: the glyph's offset from the start of the file
    uint16_t widths;        // u8 per character code: the width in pixels
    uint16_t spareOffset;   // a further block, not used
    uint16_t extents;       // two u8 per character code: blank rows above the glyph, glyph rows
};
constexpr uint32_t kFontHeaderSize = 14;
constexpr uint8_t kFontBlockCount = 5;
constexpr uint32_t kFontInfoHeight = 4;
constexpr uint32_t kFontInfoMaxWidth = 5;
constexpr int kFontCharacterCount = 256;

// Reads the header from the first kFontHeaderSize bytes.
FontHeader ReadFontHeader(const uint8_t* bytes);

// A glyph is rows × ceil(width / 2) bytes, row after row, two pixels a byte: the low nibble is the
// left pixel. The character cell is width × font height: blank rows, glyph rows, blank rows below.
constexpr uint32_t GlyphRowBytes(uint32_t width) { return (width + 1) / 2; }

// One character of a font, checked against the font's size: width 0 when the width entry lies
// outside the font, glyph rows 0 (a blank cell) when the extent or the glyph bytes do; glyph rows
// are cut at the font height.
struct FontGlyph {
    uint8_t width = 0;
    uint8_t blankRows = 0;
    uint8_t glyphRows = 0;
    const uint8_t* data = nullptr;
};

// The font height and widest character of a font's info block (0 when it lies outside the font).
uint8_t FontInfoHeight(const uint8_t* font);
uint8_t FontInfoMaxWidth(const uint8_t* font);

// Character ch of a font.
FontGlyph FontGetGlyph(const uint8_t* font, uint8_t ch);

// Text state of the library (main loop only).
extern const uint8_t* CurrentFont;  // null at start
extern uint8_t FontHeight;          // from the current font's info block
extern uint8_t FontMaxWidth;        // from the current font's info block
extern int16_t FontCharSpacing;     // extra pixels after every character
extern int16_t FontLineSpacing;     // extra rows between lines

// Reads a font file into a newly allocated block (MemAllocate; the caller releases it). Null when
// the file does not exist, its first two bytes cannot be read, or bytes 2 and 3 are not 0 and 5.
uint8_t* LoadFont(const char* name);

// Makes font current and returns the previously current font; null changes nothing and returns the
// current font.
const uint8_t* FontSelect(const uint8_t* font);

// Leaves no font current, as at start: the current font, its height and widest character are cleared
// and nothing of the font is read again. Whoever frees a font that may be current calls this first.
void FontForget();

// The width of ch in the current font plus the character spacing.
int32_t FontCharWidth(uint8_t ch);

// The width of the widest line of text (lines end at carriage returns, 13); 0 for null.
int32_t FontTextWidth(const char* text);

// The colour map: entry 0 the background (0 transparent), entry 1 the foreground, 2 to 15 set
// here. Entry k is stored at k and at 16 × k of a 256-byte table, so either nibble of a glyph byte
// looks its colour up directly.
constexpr int kFontColorMapSize = 256;

// Copies colours[0..] into entries first to last (both modulo 16); nothing when last < first.
void SetFontColorMap(const uint8_t* colours, int32_t first, int32_t last);

// The 256-byte colour map.
uint8_t* FontColorMap();

// Draws text into a linear view with its first cell's top-left at (x, y); foreground becomes map
// entry 1 and background entry 0. Line feed (10) starts the next line at x 0, carriage return (13)
// at the start x; a character that would pass the right edge goes to the next line at the start x.
// Returns the address just behind the last character drawn; null when there is no current font,
// when the first line does not fit above the view's bottom edge, or when a later line would not fit
// (the lines before it stay drawn). Cells are clipped to the view.
uint8_t* TextBlitter(PixelView& view, const char* text, int32_t x, int32_t y, uint8_t foreground,
                     uint8_t background);
