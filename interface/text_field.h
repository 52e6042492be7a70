#pragma once

#include <cstdint>

#include "interface/widget.h"

// A one-line entry field over a character buffer of the dialog's. It takes the keyboard focus when
// clicked, accepts only the characters its filter allows and gives the focus back on Esc or Enter.

// Filter flags.
constexpr uint8_t kFieldLowerAndDigits = 0x01;
constexpr uint8_t kFieldUpper = 0x02;
constexpr uint8_t kFieldOther = 0x04;
constexpr uint8_t kFieldMakeUpper = 0x08;

constexpr int32_t kSizeFromFont = -1;

class TextField : public ControlWidget {
  public:
    // A width or height of kSizeFromFont is measured from the style's font: the text's width + 6 (or the
    // widest length of 'X's + 2 for an empty buffer), the font's height + 2.
    TextField(int32_t id, char* buffer, int32_t bufferSize, uint32_t style, int32_t x, int32_t y,
              int32_t width, int32_t height, uint8_t filter);

    bool Draw(bool forced) override;
    bool Action(uint32_t flags, uint16_t& key) override;
    void SetText(char* buffer, int32_t bufferSize);
    void DrawBackground();
    void DrawText(const char* text);
    // True when the character was the field's (appended, refused or a control it handles).
    bool HandleKey(uint8_t character);

    int32_t Length() const { return length_; }
    int32_t MaxLength() const { return maxLength_; }
    // The text colour for the gradient font.
    int32_t colour = 3;

  private:
    bool Accepts(uint8_t& character) const;

    uint32_t style_;
    uint8_t filter_;
    char* buffer_ = nullptr;
    int32_t maxLength_ = 0;
    int32_t length_ = 0;
};
