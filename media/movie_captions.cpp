/*
 * Shows a movie's captions frame by frame, drawing straight into video memory. MovieDrawCaptions
 * first goes through the active slots to erase, type on or flash them, then starts the records
 * that have come due. The slot order keeps the newest caption in front, so the last place holds a
 * free slot or the oldest caption. A slot keeps only offsets into the text and the rectangle it
 * covers, and its record is read again each frame.
 */
#include "media/movie_captions.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/font.h"
#include "core/memory.h"
#include "platform/vga.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

// A record unpacked from its bytes; `text` points into the list's own text and is valid only as
// long as the list.
struct Record {
    uint16_t size, first, last;
    uint8_t flags, letters;
    int32_t x, y;
    uint8_t background, foreground;
    const char* text;
};

// The record at `offset`, when it is whole: at least 15 bytes, inside the text, its text terminated.
bool ReadRecord(const MovieCaptionList* list, uint32_t offset, Record* r) {
    // Compares against the bytes remaining and not `offset + size`, which could wrap. The first
    // test keeps the subtraction from going below zero.
    if (offset >= list->textSize || list->textSize - offset < kCaptionRecordHeader + 1) return false;
    const uint8_t* b = list->text + offset;
    r->size = ReadLittle16(b);
    if (r->size < kCaptionRecordHeader + 1 || r->size > list->textSize - offset) return false;
    // The terminator has to lie within the record, since the printing and typing code runs until
    // it meets one.
    if (!std::memchr(b + kCaptionRecordHeader, 0, r->size - kCaptionRecordHeader)) return false;
    r->first = ReadLittle16(b + 2);
    r->last = ReadLittle16(b + 4);
    r->flags = b[6];
    r->letters = b[7];
    r->x = ReadLittle16(b + 8);
    r->y = ReadLittle16(b + 10);
    r->background = b[12];
    r->foreground = b[13];
    r->text = reinterpret_cast<const char*>(b + kCaptionRecordHeader);
    return true;
}

// Puts a freed slot last and keeps the order of the others: {2, 0, 1} with position 0 becomes {0,
// 1, 2}.
void MoveToBack(MovieCaptionList* list, int position) {
    const uint8_t slot = list->order[position];
    std::memmove(list->order + position, list->order + position + 1, kCaptionSlots - 1 - position);
    list->order[kCaptionSlots - 1] = slot;
}

void MoveToFront(MovieCaptionList* list, int position) {
    const uint8_t slot = list->order[position];
    std::memmove(list->order + 1, list->order, position);
    list->order[0] = slot;
}

// Looks a slot up by its address; -1 for a pointer that is not one of the list's slots.
int PositionOf(const MovieCaptionList* list, const MovieCaptionSlot* slot) {
    for (int i = 0; i < kCaptionSlots; ++i) {
        if (&list->slots[list->order[i]] == slot) return i;
    }
    return -1;
}

// Blanks the caption's rectangle with colour 0; the picture that was under it is not restored. A
// slot without a size yet is passed over.
void Erase(const MovieCaptionSlot& slot) {
    if (slot.width > 0 && slot.height > 0)
        McgaFillRect(slot.x, slot.y, slot.x + slot.width - 1, slot.y + slot.height - 1, 0);
}

void TypeLetters(MovieCaptionList* list, MovieCaptionSlot& slot, const Record& r) {
    const char* text = reinterpret_cast<const char*>(list->text);
    for (int n = 0; n < slot.letters; ++n) {
        const uint8_t c = static_cast<uint8_t>(text[slot.typing]);
        // The offset stays on the terminator, and a letter count of 0 marks the typing as done for
        // the frames to come.
        if (c == 0) {
            slot.letters = 0;
            return;
        }
        ++slot.typing;
        if (c == '\r') {
            slot.typeX = r.x;
            slot.typeY += list->fontHeight;
            // The rectangle grows with each line, so that erasing covers the lines typed so far.
            slot.height += list->fontHeight;
        } else {
            McgaDrawChar(c, slot.typeX, slot.typeY, r.background, r.foreground);
            slot.typeX += McgaCharWidth(c);
        }
    }
}

// Both corners are included and may come in either order. A rectangle with a corner off the screen
// is not clipped but left out altogether. In exclusive mode a second identical call restores the
// pixels.
void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour, bool exclusive) {
    if (x1 > kWidth - 1 || x2 > kWidth - 1 || y1 > kHeight - 1 || y2 > kHeight - 1 || x1 < 0 || x2 < 0 ||
        y1 < 0 || y2 < 0) {
        return;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    uint8_t* screen = platform::VideoMemory();
    for (int32_t y = y1; y <= y2; ++y) {
        uint8_t* row = screen + y * kWidth;
        for (int32_t x = x1; x <= x2; ++x)
            row[x] = exclusive ? static_cast<uint8_t>(row[x] ^ colour) : colour;
    }
}

}  // namespace

MovieCaptionList* MovieCaptionListCreate(uint8_t* text, uint32_t size, const uint8_t* font) {
    auto* list = static_cast<MovieCaptionList*>(MemAllocate(sizeof(MovieCaptionList), kMemClear));
    if (!list) return nullptr;
    list->text = text;
    list->textSize = size;
    list->font = font;
    list->fontHeight = font ? FontInfoHeight(font) : 0;
    // The cleared memory would make every position name slot 0, so the order has to start as 0, 1,
    // 2.
    for (int i = 0; i < kCaptionSlots; ++i) list->order[i] = static_cast<uint8_t>(i);
    return list;
}

// Releases the text with the list; the font was only borrowed and is left alone.
void MovieCaptionListFree(MovieCaptionList* list) {
    if (!list) return;
    MemRelease(list->text);
    MemRelease(list);
}

// Width and height are left at 0 for the caller to fill in after drawing; until then Erase has
// nothing to do for the slot.
MovieCaptionSlot* MovieCaptionTake(MovieCaptionList* list, uint32_t record) {
    MovieCaptionSlot& slot = list->slots[list->order[kCaptionSlots - 1]];
    if (slot.active) Erase(slot);
    Record r;
    if (!ReadRecord(list, record, &r)) return nullptr;
    slot = MovieCaptionSlot{};
    slot.active = true;
    slot.record = record;
    slot.typing = record + kCaptionRecordHeader;
    slot.letters = r.letters;
    slot.x = slot.typeX = r.x;
    slot.y = slot.typeY = r.y;
    MoveToFront(list, kCaptionSlots - 1);
    return &slot;
}

// Frees the slot without erasing its caption from the screen.
void MovieCaptionRelease(MovieCaptionList* list, MovieCaptionSlot* slot) {
    const int position = PositionOf(list, slot);
    if (position < 0) return;
    slot->active = false;
    MoveToBack(list, position);
}

void MovieDrawCaptions(MovieCaptionList* list, int32_t frame) {
    if (!list) return;
    const uint8_t* previous = FontSelect(list->font);
    for (int position = 0; position < kCaptionSlots;) {
        MovieCaptionSlot& slot = list->slots[list->order[position]];
        Record r;
        if (!slot.active || !ReadRecord(list, slot.record, &r)) {
            ++position;
            continue;
        }
        // The last frame is exclusive: a record from 10 to 20 is visible on frames 10 to 19.
        if (frame >= r.last) {
            Erase(slot);
            slot.active = false;
            MoveToBack(list, position);
            // The position is not advanced, because the next slot has just moved into it. The
            // freed slot is met again at the back and skipped as inactive.
            continue;
        }
        if (slot.letters > 0) TypeLetters(list, slot, r);
        if (r.flags & 0x10) {
            // Eight-frame cycle: drawn on frames 8 to 11, erased on 12 to 15.
            if (frame & 4) {
                Erase(slot);
            } else {
                McgaPrint(r.text, slot.x, slot.y, r.foreground, r.background);
            }
        }
        ++position;
    }
    Record r;
    // New captions come after the expired ones are erased, so they find the freed slots and are
    // not blanked by an old rectangle. The loop also catches up on records whose first frame was
    // skipped.
    while (ReadRecord(list, list->next, &r) && r.first <= frame) {
        const int32_t width = FontTextWidth(r.text);
        int32_t x = r.x;
        switch (r.flags & 3) {
            // A text 100 pixels wide starts at 160 - 50 = 110.
            case 1: x = 160 - width / 2; break;
            case 2: x = 0; break;
            case 3: x = 319 - width; break;
            default: break;
        }
        const uint32_t record = list->next;
        // Advanced before the slot is taken, so a record that gets none is passed over and not
        // tried again.
        list->next += r.size;
        MovieCaptionSlot* slot = MovieCaptionTake(list, record);
        if (!slot) continue;
        // Replaces the record's x with the placed one, which erasing and flashing go by.
        slot->x = slot->typeX = x;
        slot->width = width;
        if (r.letters > 0) {
            slot->height = list->fontHeight;
            TypeLetters(list, *slot, r);
        } else {
            slot->height = McgaPrint(r.text, x, r.y, r.foreground, r.background) * list->fontHeight;
        }
    }
    // Puts back the font that was current before the call, or none when there was none.
    if (previous) {
        FontSelect(previous);
    } else {
        FontForget();
    }
}

void McgaFillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    FillRect(x1, y1, x2, y2, colour, false);
}

void McgaXorRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    FillRect(x1, y1, x2, y2, colour, true);
}

void McgaDrawChar(uint8_t character, int32_t x, int32_t y, uint8_t background, uint8_t foreground) {
    if (!CurrentFont || x < 0 || y < 0) return;
    const FontGlyph glyph = FontGetGlyph(CurrentFont, character);
    const int32_t height = FontHeight;
    // A character that does not fit the screen whole is not drawn at all.
    if (glyph.width == 0 || x >= kWidth || x + glyph.width > kWidth || y > kHeight - 1 ||
        y + height > kHeight)
        return;
    uint8_t* cell = platform::VideoMemory() + y * kWidth + x;
    const uint32_t rowBytes = GlyphRowBytes(glyph.width);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = cell + row * kWidth;
        // With a font height of 10, 2 blank rows and 6 glyph rows, rows 2 to 7 take pixels and the
        // others are background.
        const int32_t dataRow = row - glyph.blankRows;
        if (dataRow < 0 || dataRow >= glyph.glyphRows || !glyph.data) {
            if (background) std::memset(line, background, glyph.width);
            continue;
        }
        const uint8_t* data = glyph.data + dataRow * rowBytes;
        for (int32_t px = 0; px < glyph.width; ++px) {
            // Two pixels to a byte, the low half first: 0x10 holds a background pixel followed by
            // a foreground one.
            const uint8_t value = (px & 1) ? data[px / 2] >> 4 : data[px / 2] & 0x0F;
            const uint8_t colour = value == 0 ? background : value == 1 ? foreground : 0;
            if (colour) line[px] = colour;
        }
    }
}

int32_t McgaCharWidth(uint8_t character) { return FontCharWidth(character); }

// Returns 0 when nothing could be printed, which gives a caption no height and so nothing to
// erase.
int32_t McgaPrint(const char* text, int32_t x, int32_t y, uint8_t foreground, uint8_t background) {
    if (!CurrentFont || !text || x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    const int32_t startX = x;
    int32_t lines = 1;
    for (const char* p = text; *p; ++p) {
        const uint8_t c = static_cast<uint8_t>(*p);
        const int32_t width = McgaCharWidth(c);
        if (c == '\r' || x + width > kWidth) {
            x = startX;
            y += FontHeight + FontLineSpacing;
            // A line that would start below the screen ends the text and is not counted.
            if (y > kHeight - 1) break;
            ++lines;
            continue;
        }
        McgaDrawChar(c, x, y, background, foreground);
        x += width;
    }
    return lines;
}
