#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/text_style.h"

// The text printer of every caption, label and message: one style word (TextPrintFlags) chooses the
// font, how glyph outlines are coloured, the alignment and the colour remaps, and the printer draws on
// the current drawing surface.

// The fonts, taken once at start-up from the archives held in memory; a slot is null while its font is
// missing, and printing in it keeps the current font.
struct GameFontSlots {
    const uint8_t* point6 = nullptr;  // "6point.fnt", style font 1
    const uint8_t* point8 = nullptr;  // "8point.fnt", style font 2, the default font
    const uint8_t* point3 = nullptr;  // "3point.fnt", style font 3
    const uint8_t* led = nullptr;     // "LED.FNT", style font 4
    const uint8_t* vcr = nullptr;     // "VCR.FNT", style font 5
    const uint8_t* grad6 = nullptr;   // "GRAD6FNT.FNT", style font 6
    const uint8_t* score = nullptr;   // "SCOREFNT.FNT", not reachable through the style word
};
extern GameFontSlots GameFonts;

// Fills GameFonts from the archives held in memory and makes "8point.fnt" current; false when any of
// the seven fonts is missing (the others are still taken).
bool LoadGameFonts();

// Empties GameFonts and, when one of them is current, forgets the current font: for whoever frees the
// archives they lie in.
void ForgetGameFonts();

// The font of a style word's font bits, null for a value that names no slot.
const uint8_t* StyleFont(uint32_t style);

// The colour map, the font and the spacings that a style word gives, without printing.
struct PrintSetup {
    uint8_t colours[16];
    const uint8_t* font;  // null: the current font stays
    int16_t charSpacing;
    int16_t lineSpacing;
};
PrintSetup MakePrintSetup(int32_t foreground, int32_t background, uint32_t style);

// Sets up font, spacings and colour map by the style word and prints the text at (x, y). A null or
// empty text only sets up. A text whose aligned start lies left of or above the 320 x 200 screen is not
// drawn.
void PrintText(const char* text, int32_t x, int32_t y, int32_t foreground, int32_t background,
               uint32_t style);

// The size of the formatting printers' buffer: a formatted text holds at most kPrintBufferSize - 1
// characters and is cut there.
constexpr size_t kPrintBufferSize = 512;

// Text number 0 only sets up; otherwise the text of that number of the strings file is formatted with
// the arguments and printed.
void PrintTextId(int32_t textNumber, int32_t x, int32_t y, int32_t foreground, int32_t background,
                 uint32_t style, ...);

// A null format only sets up; otherwise the formatted text is printed.
void PrintFormatted(const char* format, int32_t x, int32_t y, int32_t foreground, int32_t background,
                    uint32_t style, ...) __attribute__((format(printf, 1, 7)));

// Prints the tab-separated columns of a text at tab stops (pixel offsets from x, ascending), clipped to
// `clipWidth` pixels from x: the character that reaches the clip width and all after it are dropped.
// Printing ends at a tab with no stop left. Without stops the columns begin at every 50 pixels.
void PrintTabbed(const char* text, int32_t x, int32_t y, int32_t foreground, int32_t background,
                 uint32_t style, int32_t clipWidth, std::span<const int32_t> stops = {});

// Breaks the text in place into lines no wider than `width` in the current font (a word ending exactly
// at the width stays on its line): the blank at each break becomes a carriage return. A word wider than
// a line breaks after its last character that fits; the carriage return is then inserted, and when the
// buffer of `capacity` bytes is full its last character makes room. Returns the number of lines and
// gives the widest line's width and the total height (font height plus line spacing a line); 0 lines
// for a null text.
int32_t WrapText(char* text, size_t capacity, int32_t width, int32_t& widest, int32_t& height);
