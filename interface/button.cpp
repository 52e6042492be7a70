/*
 * Turns mouse events into a button's state and draws the button to match. Action changes pressed_
 * and flags a redraw; Draw asks the base class whether drawing is due, then picks the shape frame,
 * or the box style and label colour, from the state. Reporting is left to ControlWidget::Action,
 * which is handed a left release only if the button accepts it.
 */
#include "interface/button.h"

#include "core/font.h"
#include "core/keyboard.h"
#include "core/keyframe_shape.h"
#include "core/mouse.h"
#include "interface/box_drawing.h"
#include "interface/game_text.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"

ToggleButton::ToggleButton(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : ControlWidget(id, x, y, width, height, kInputLeftPress | kInputLeftRelease, Sticky::kYes) {}

bool ToggleButton::Action(uint32_t flags, uint16_t& key) {
    const auto over = [this](int32_t x, int32_t y) {
        // One unsigned comparison covers both edges of an axis: with x_ 10 and width_ 20, x 29
        // gives 19 and passes, while x 9 gives -1, which wraps to 4294967295 and fails.
        return static_cast<uint32_t>(x - x_) < static_cast<uint32_t>(width_) &&
               static_cast<uint32_t>(y - y_) < static_cast<uint32_t>(height_);
    };
    if (flags == 0) {
        // Held while captured: the pressed look follows the mouse.
        if (over(MouseX(), MouseY()) != pressed_) {
            pressed_ = !pressed_;
            FlagToRedraw();
        }
    }
    // Given the flags before any bit is removed below, so it sees the release even when that goes
    // unreported.
    UpdateCapture(flags);
    if (flags & kInputLeftPress) {
        pressed_ = true;
        FlagToRedraw();
        // The base class runs without the press bit and key is then zeroed, so a press changes the
        // look but reports nothing; the id waits for the release.
        ControlWidget::Action(flags & ~kInputLeftPress, key);
        key = 0;
        return true;
    }
    if (flags & kInputLeftRelease) {
        // The release carries its own position: a button left between two passes of the dialog's
        // loop is not pressed any more.
        if (pressed_ && !over(MouseClickX, MouseClickY)) pressed_ = false;
        if (pressed_) {
            pressed_ = false;
        } else {
            // Released after the mouse left the button: no report.
            flags &= ~kInputLeftRelease;
        }
    }
    return ControlWidget::Action(flags, key);
}

void ToggleButton::TurnOn() {
    on_ = true;
    FlagToRedraw();
}

void ToggleButton::TurnOff() {
    on_ = false;
    FlagToRedraw();
}

ShapeButton::ShapeButton(int32_t id, const uint8_t* shape, int32_t x, int32_t y)
    : ToggleButton(id, x, y, 0, 0) {
    SetShape(shape);
}

void ShapeButton::SetShape(const uint8_t* shape) {
    // Only the pointer is kept, so the shape data must stay in place while the button uses it. A
    // null shape leaves the size unchanged and makes Draw return false.
    shape_ = shape;
    if (shape_ == nullptr) return;
    width_ = KeyframeWidth(shape_);
    height_ = KeyframeHeight(shape_);
}

bool ShapeButton::Draw(bool forced) {
    if (!ControlWidget::Draw(forced) || shape_ == nullptr) return false;
    // Named so that it lives until the function returns: the cursor comes back only after the
    // shape is drawn.
    const CursorHiddenIn cursor(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    const int32_t frame = disabled_ ? 2 : pressed_ ? 1 : 0;
    DrawShapeFrame(shape_, frame, x_, y_, 0, 0, nullptr, nullptr);
    return true;
}

TextButton::TextButton(int32_t id, const char* label, uint32_t style, int32_t x, int32_t y, int32_t width,
                       int32_t height)
    : ToggleButton(id, x, y, width, height), label_(label), style_(style) {
    SizeFromLabel(width == kSizeFromLabel, height == kSizeFromLabel);
}

TextButton::TextButton(int32_t id, int32_t textNumber, uint32_t style, int32_t x, int32_t y, int32_t width,
                       int32_t height)
    : ToggleButton(id, x, y, width, height), style_(style) {
    // No resizing here, as that would replace both sizes; the next call measures only those asked
    // for.
    SetTextById(textNumber, Resize::kNo);
    SizeFromLabel(width == kSizeFromLabel, height == kSizeFromLabel);
}

void TextButton::SizeFromLabel(bool width, bool height) {
    if (label_ == nullptr || !(width || height)) return;
    // Called without a text for the sake of the style alone: the measurements below depend on the
    // font settings it leaves.
    PrintText(nullptr, 0, 0, 0, 0, style_);
    // A label 50 pixels wide makes a button of 58.
    if (width) width_ = FontTextWidth(label_) + 8;
    if (height) height_ = FontHeight + FontLineSpacing + 2;
}

void TextButton::SetText(const char* label, Resize resize) {
    label_ = label;
    FlagToRedraw();
    if (resize == Resize::kYes) SizeFromLabel(true, true);
}

void TextButton::SetTextById(int32_t textNumber, Resize resize) {
    if (textNumber == 0) return;
    SetText(GameText(textNumber), resize);
}

int32_t TextButton::BoxStyleNow() const {
    // Either of the bits 2 and 4 selects the large look, so the default style of 2 is a large
    // button. Disabled is tested before pressed and wins; on_ shows in the label, not in the box.
    const bool large = (style_ & 6) != 0;
    if (disabled_) return large ? 9 : 4;
    if (pressed_) return large ? 6 : 0;
    return large ? 7 : 1;
}

bool TextButton::Draw(bool forced) {
    if (!ControlWidget::Draw(forced)) return false;
    const CursorHiddenIn cursor(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    DrawBackground();
    DrawText(label_);
    return true;
}

void TextButton::DrawBackground() { DrawBox(x_, y_, width_, height_, BoxStyleNow(), BoxFill::kFilled); }

void TextButton::DrawText(const char* label) {
    if (label == nullptr) return;
    uint32_t style = style_ | kPrintCentre;
    int32_t colour = 15;
    if (style_ & 6) {
        colour = 3;
        if (!disabled_)
            style |= (pressed_ || on_) ? kPrintGradient | kPrintRemap2 : kPrintGradient | kPrintRemap1;
    } else {
        // Each later test overrides the earlier ones, so a small button that is both pressed and
        // on prints in colour 8.
        if (disabled_) colour = 14;
        if (pressed_) colour = (style_ & kPrintEdgeFull) ? 13 : 14;
        if (on_) colour = 8;
    }
    // A label is printed as it stands, never as a format: a player's text may hold a percent sign.
    PrintFormatted("%s", x_ + width_ / 2 - 1, y_ + 1, colour, 0, style, label);
}
