#pragma once

#include <cstdint>

// The monochrome debug screen: a second text display of 80 by 25 cells beside the game's picture.
// Up to 16 text pages live in the adapter's memory, 4,000 bytes each (slot s at s * 4,000); slot 0 is
// the one the adapter shows. Every operation does nothing unless `MonoEnabled` is set.

extern int MonoEnabled;

constexpr int kMonoColumns = 80;
constexpr int kMonoRows = 25;
constexpr int kMonoPageBytes = kMonoColumns * kMonoRows * 2;
constexpr int kMonoSlotCount = 16;
constexpr uint8_t kMonoNoSlot = 0xFF;

class MonoPage {
  public:
    // Cursor at 0, 0, attribute 2, in the first free slot. When all 16 slots are taken the page gets
    // none (`Slot` answers kMonoNoSlot) and every operation on it does nothing.
    MonoPage();
    ~MonoPage();  // frees the slot
    MonoPage(const MonoPage&) = delete;
    MonoPage& operator=(const MonoPage&) = delete;

    // Column mod 80, row mod 25; the visible page also moves the adapter's cursor.
    void SetCursor(int column, int row);
    // Cursor to 0, 0 and every cell a blank in the page's attribute.
    void Clear();
    // Moves the text up `lines` rows, blanks the rows freed at the bottom, moves the cursor up with it.
    void Scroll(int lines);
    // Writes text at the cursor: a line feed goes to column 0 of the next row, a carriage return to
    // the column the call started at on the next row; the page scrolls when the text passes row 24.
    void Print(const char* text);
    // Makes this page the visible one; the page shown until now takes this page's former slot.
    void Show();

    int Column() const { return column_; }
    int Row() const { return row_; }
    uint8_t Attribute() const { return attribute_; }
    uint8_t Slot() const { return slot_; }

  private:
    uint8_t* Cells() const;
    void PutCharacter(char character);
    void NextRow();

    uint8_t column_ = 0;
    uint8_t row_ = 0;
    uint8_t attribute_ = 2;
    uint8_t slot_ = kMonoNoSlot;
};

// The pages by slot; slot 0 holds the visible page, null when none.
extern MonoPage* MonoPageSlots[kMonoSlotCount];

// These act on the visible page, first creating a page and showing it when there is none.
void MonoSetCursor(int column, int row);
void MonoClear();
// Formats with the standard rules and prints; returns the length of the text, 0 when not enabled.
int MonoPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Exchanges `length` bytes at a + offset_a with those at b + offset_b.
void SwapBytes(void* a, int32_t offset_a, void* b, int32_t offset_b, int32_t length);
