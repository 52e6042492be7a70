/*
 * Edits one line of text directly in a buffer that the caller supplies. Action is the way in: a
 * left press takes the focus, and a key that arrives while focused becomes a character for
 * HandleKey, which appends, deletes or ends the editing. Each change to the text writes its
 * terminator at once and flags a redraw, and Draw then repaints box and text. Widths depend on the
 * font in force, so an empty PrintText installs the style's font before anything is measured.
 */
#include "interface/text_field.h"

#include <cctype>
#include <cstring>

#include "core/font.h"
#include "core/keyboard.h"
#include "interface/box_drawing.h"
#include "interface/text_print.h"

TextField::TextField(int32_t id, char* buffer, int32_t bufferSize, uint32_t style, int32_t x, int32_t y,
                     int32_t width, int32_t height, uint8_t filter)
    : ControlWidget(id, x, y, width, height, kInputLeftPress, Sticky::kNo), style_(style), filter_(filter) {
    SetText(buffer, bufferSize);
    PrintText(nullptr, 0, 0, 0, 0, style_);
    if (height_ == kSizeFromFont) height_ = FontHeight + 2;
    if (width_ == kSizeFromFont) {
        width_ = length_ > 0 ? FontTextWidth(buffer_) + 6
                             : (FontCharWidth('X') + FontCharSpacing) * maxLength_ + 2;
    }
}

void TextField::SetText(char* buffer, int32_t bufferSize) {
    buffer_ = buffer;
    // One byte is kept for the terminator: a buffer of 16 takes 15 characters. A null buffer or a
    // size of 0 gives 0, and the field then takes no input.
    maxLength_ = buffer != nullptr && bufferSize > 0 ? bufferSize - 1 : 0;
    length_ = buffer != nullptr ? static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(maxLength_))) : 0;
    // strnlen stops at maxLength_, so a text that fills the buffer without a terminator is cut at
    // its last byte.
    if (buffer_ != nullptr && bufferSize > 0) buffer_[length_] = '\0';
    FlagToRedraw();
}

bool TextField::Action(uint32_t flags, uint16_t& key) {
    if (flags & kInputLeftPress) {
        SetFocus();
        FlagToRedraw();
        // The press ends here, so the base class does not replace the key with the field's report.
        flags &= ~kInputLeftPress;
        if (flags == 0) return false;
    }
    if ((flags & kInputKeyboard) && HasFocus()) {
        if (key == kKeyEscape) {
            ClearFocus();
            FlagToRedraw();
            // With no flags left the base class leaves the key alone, and the caller still sees
            // Esc.
            flags = 0;
        } else if (HandleKey(static_cast<uint8_t>(KeyToAscii(key)))) {
            // A consumed character must not be reported. Enter makes HandleKey return false, so
            // its flag stays and the base class turns the key into the field's report.
            key = 0;
            flags &= ~kInputKeyboard;
        }
    }
    return ControlWidget::Action(flags, key);
}

bool TextField::Accepts(uint8_t& character) const {
    // Changed before the class tests and through the reference: a typed 'a' becomes 'A', needs
    // kFieldUpper and is stored as 'A'.
    if (filter_ & kFieldMakeUpper) character = static_cast<uint8_t>(std::toupper(character));
    if (character == ' ') return length_ > 0;
    if (character >= 0x80 || !std::isgraph(character)) return false;
    if (std::isupper(character)) return (filter_ & kFieldUpper) != 0;
    if (std::islower(character) || std::isdigit(character)) return (filter_ & kFieldLowerAndDigits) != 0;
    return (filter_ & kFieldOther) != 0;
}

bool TextField::HandleKey(uint8_t character) {
    if (character == 0) return true;
    if (character == kCharBackspace) {
        if (length_ > 0) {
            buffer_[--length_] = '\0';
            FlagToRedraw();
        }
        return true;
    }
    if (character == kCharEnter) {
        ClearFocus();
        FlagToRedraw();
        return false;
    }
    if (buffer_ == nullptr || length_ >= maxLength_) return true;
    PrintText(nullptr, 0, 0, 0, 0, style_);
    // The limit is the clip width that DrawText passes on, so a character that would not be shown
    // is refused.
    if (FontTextWidth(buffer_) + FontCharWidth(character) >= width_ - 2) return true;
    if (!Accepts(character)) return true;
    buffer_[length_++] = static_cast<char>(character);
    buffer_[length_] = '\0';
    FlagToRedraw();
    return true;
}

bool TextField::Draw(bool forced) {
    if (!ControlWidget::Draw(forced)) return false;
    const CursorHiddenIn cursor(x_, y_, x_ + width_, y_ + height_);
    DrawBackground();
    DrawText(buffer_);
    return true;
}

void TextField::DrawBackground() { DrawBox(x_, y_, width_, height_, kBoxPlainFrame, BoxFill::kFilled); }

void TextField::DrawText(const char* text) {
    if (text == nullptr) return;
    const bool focused = HasFocus();
    int32_t textColour = focused ? 11 : 15;
    uint32_t style = style_;
    // The gradient font shades in the field's own colour, brighter while editing.
    PrintText(nullptr, 0, 0, 0, 0, style_);
    if (CurrentFont != nullptr && CurrentFont == GameFonts.grad6) {
        textColour = colour;
        if (focused) style |= kPrintRemap2;
    }
    PrintTabbed(text, x_ + 1, y_ + 1, textColour, 0, style, width_ - 2);
    // The underscore is only drawn, never stored, and disappears once the buffer is full.
    if (focused && length_ < maxLength_)
        PrintFormatted("%s", x_ + 1 + FontTextWidth(text), y_ + 1, textColour, 0, style, "_");
}
