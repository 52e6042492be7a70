#pragma once

#include <cstddef>
#include <cstdint>

// Caption tracks: timed texts from a movie's CAP0 and EVA0 chunks, printed over the picture on the
// 320 × 200 screen in the track's font, at once or typed a few letters a frame, steady or flashing.
//
// Caption record, one after another in the unpacked text, little-endian:
//   0 u16 size of the record      2 u16 first frame       4 u16 last frame (erased when reached)
//   6 u8 flags: bits 0-1 placement (0 at x, 1 centred on column 160, 2 at column 0, 3 ending at
//     column 319), bit 4 flashing
//   7 u8 letters per frame (0 prints at once)   8 u16 x   10 u16 y   12 u8 background (0 leaves it)
//   13 u8 foreground   14 NUL-terminated text, a carriage return starting a new line
// Records are ordered by first frame; the last lies beyond the movie. The walk stops at a record
// shorter than 15 bytes, one that runs past the text, or one whose text has no terminator.

constexpr int kCaptionRecordHeader = 14;
constexpr int kCaptionSlots = 3;

struct MovieCaptionSlot {
    bool active;
    uint32_t record;  // offset of its record in the text
    uint32_t typing;  // offset of the next letter to type
    uint8_t letters;  // letters per frame still typing; 0 when done
    int32_t x, y;     // where the caption was placed
    int32_t typeX, typeY;
    int32_t width, height;
};

struct MovieCaptionList {
    uint32_t next;  // offset of the next record to show
    uint8_t* text;  // the unpacked records, freed with the list
    uint32_t textSize;
    const uint8_t* font;
    uint8_t fontHeight;
    MovieCaptionSlot slots[kCaptionSlots];
    uint8_t order[kCaptionSlots];  // slot indexes: active ones at the front, free ones behind
};

// A new list over the unpacked text (which the list then owns), or null when memory is short.
MovieCaptionList* MovieCaptionListCreate(uint8_t* text, uint32_t size, const uint8_t* font);
void MovieCaptionListFree(MovieCaptionList* list);

// Erases, types, flashes and starts the captions of frame f.
void MovieDrawCaptions(MovieCaptionList* list, int32_t frame);
// A slot for the record at `record`: the last slot of the list when it is free; when all three are
// tracked, the oldest caption is erased and its slot taken over.
MovieCaptionSlot* MovieCaptionTake(MovieCaptionList* list, uint32_t record);
void MovieCaptionRelease(MovieCaptionList* list, MovieCaptionSlot* slot);

// Primitives on the 320 × 200 screen of mode 13h, in the current font (core/font.h).
void McgaFillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
void McgaXorRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// Draws a character at (x, y): the glyph's pixels of value 1 in the foreground colour, those of value 0
// (and its blank rows) in the background colour; colour 0 leaves the screen's pixel as it is.
void McgaDrawChar(uint8_t character, int32_t x, int32_t y, uint8_t background, uint8_t foreground);
int32_t McgaCharWidth(uint8_t character);
// Prints text, breaking lines at carriage returns and at the screen's right edge; the lines begun.
int32_t McgaPrint(const char* text, int32_t x, int32_t y, uint8_t foreground, uint8_t background);
