/*
 * Manages text pages in the memory of a monochrome adapter, where slot 0 is the page on display.
 * `MonoPageSlots` maps a slot to its page and the page's `slot_` points back; the two must change
 * together, as they do in Show, which moves cell contents along with the slots. Output and cursor
 * calls do nothing while `MonoEnabled` is 0 or the page has no slot. The free functions work on
 * the page in slot 0 and create it on first use.
 */
#include "core/mono_screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/mono_adapter.h"

int MonoEnabled = 0;
MonoPage* MonoPageSlots[kMonoSlotCount] = {};

namespace {

constexpr uint8_t kBlank = ' ';
constexpr int kLastRow = kMonoRows - 1;

// value mod count, from 0 to count − 1 also for a negative value.
int Wrap(int value, int count) {
    // The remainder takes the sign of `value`: -1 with a count of 25 gives -1, which the next line
    // turns into 24.
    const int rest = value % count;
    return rest < 0 ? rest + count : rest;
}

uint8_t* SlotMemory(int slot) { return platform::MonoAdapterMemory() + slot * kMonoPageBytes; }

void FillBlank(uint8_t* cells, int count, uint8_t attribute) {
    for (int i = 0; i < count; ++i) {
        cells[2 * i] = kBlank;
        cells[2 * i + 1] = attribute;
    }
}

MonoPage& VisiblePage() {
    if (!MonoPageSlots[0]) {
        // The page made here stays for the rest of the run.
        MonoPage* page = new MonoPage;
        // Slot 0 is free here, so the constructor has already taken it and Show returns at once.
        page->Show();
    }
    return *MonoPageSlots[0];
}

}  // namespace

MonoPage::MonoPage() {
    // Takes the lowest free slot and leaves its cells as they are; when all are taken, `slot_`
    // keeps its initial value.
    for (int slot = 0; slot < kMonoSlotCount; ++slot) {
        if (!MonoPageSlots[slot]) {
            MonoPageSlots[slot] = this;
            slot_ = static_cast<uint8_t>(slot);
            return;
        }
    }
}

MonoPage::~MonoPage() {
    if (slot_ != kMonoNoSlot) MonoPageSlots[slot_] = nullptr;
}

uint8_t* MonoPage::Cells() const { return SlotMemory(slot_); }

void MonoPage::SetCursor(int column, int row) {
    if (!MonoEnabled || slot_ == kMonoNoSlot) return;
    column_ = static_cast<uint8_t>(Wrap(column, kMonoColumns));
    row_ = static_cast<uint8_t>(Wrap(row, kMonoRows));
    if (slot_ == 0) platform::SetMonoCursorRegister(static_cast<uint16_t>(row_ * kMonoColumns + column_));
}

void MonoPage::Clear() {
    if (!MonoEnabled || slot_ == kMonoNoSlot) return;
    SetCursor(0, 0);
    FillBlank(Cells(), kMonoColumns * kMonoRows, attribute_);
}

void MonoPage::Scroll(int lines) {
    if (!MonoEnabled || slot_ == kMonoNoSlot || lines <= 0) return;
    if (lines > kMonoRows) lines = kMonoRows;
    constexpr int kRowBytes = kMonoColumns * 2;
    uint8_t* cells = Cells();
    std::memmove(cells, cells + lines * kRowBytes, (kMonoRows - lines) * kRowBytes);
    FillBlank(cells + (kMonoRows - lines) * kRowBytes, lines * kMonoColumns, attribute_);
    // The cursor row follows the text up: from row 10, scrolling 3 lines gives row 7, and it stops
    // at row 0.
    row_ = static_cast<uint8_t>(row_ > lines ? row_ - lines : 0);
}

void MonoPage::NextRow() {
    if (row_ == kLastRow) {
        Scroll(1);
        // Scroll has moved the row up by one; output must go on in the blanked last row.
        row_ = kLastRow;
    } else {
        ++row_;
    }
}

void MonoPage::PutCharacter(char character) {
    uint8_t* cell = Cells() + (row_ * kMonoColumns + column_) * 2;
    cell[0] = static_cast<uint8_t>(character);
    cell[1] = attribute_;
    // Wraps as soon as the last column is filled, so a character in the bottom right cell scrolls
    // the page at once.
    if (++column_ == kMonoColumns) {
        column_ = 0;
        NextRow();
    }
}

void MonoPage::Print(const char* text) {
    if (!MonoEnabled || slot_ == kMonoNoSlot || !text) return;
    const uint8_t start_column = column_;
    for (; *text; ++text) {
        switch (*text) {
            case '\n':
                column_ = 0;
                NextRow();
                break;
            case '\r':
                // Unlike '\n', this returns to the column where this Print began, which keeps
                // indented text aligned.
                column_ = start_column;
                NextRow();
                break;
            default: PutCharacter(*text); break;
        }
    }
    SetCursor(column_, row_);
}

void MonoPage::Show() {
    if (!MonoEnabled || slot_ == kMonoNoSlot || slot_ == 0) return;
    if (MonoPage* shown = MonoPageSlots[0]) {
        // Must run before the slots change, since Cells depends on `slot_`. The displaced page
        // keeps its text and takes over this page's old slot.
        SwapBytes(SlotMemory(0), 0, Cells(), 0, kMonoPageBytes);
        shown->slot_ = slot_;
        MonoPageSlots[slot_] = shown;
    } else {
        std::memcpy(SlotMemory(0), Cells(), kMonoPageBytes);
        MonoPageSlots[slot_] = nullptr;
    }
    slot_ = 0;
    MonoPageSlots[0] = this;
    SetCursor(column_, row_);
}

void MonoSetCursor(int column, int row) {
    if (MonoEnabled) VisiblePage().SetCursor(column, row);
}

void MonoClear() {
    if (MonoEnabled) VisiblePage().Clear();
}

int MonoPrintf(const char* format, ...) {
    if (!MonoEnabled || !format) return 0;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    VisiblePage().Print(text);
    if (length < 0) return 0;
    // vsnprintf answers the untruncated length: for a text of 2000 characters the result is 1023,
    // the number that fitted.
    return length < static_cast<int>(sizeof text) ? length : static_cast<int>(sizeof text) - 1;
}

void SwapBytes(void* a, int32_t offset_a, void* b, int32_t offset_b, int32_t length) {
    auto* left = static_cast<uint8_t*>(a) + offset_a;
    auto* right = static_cast<uint8_t*>(b) + offset_b;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t byte = left[i];
        left[i] = right[i];
        right[i] = byte;
    }
}
