/*
 * Converts a value to a position along a box and a mouse position back to a value, in 8.8 fixed
 * point. Gauge::Action passes the converted mouse position to the virtual SetValue, so Slider's
 * tighter limit and thumb update apply to drags too. Slider draws and tests presses from a cached
 * thumb offset and size, so ComputeThumb has to follow a change of value, maximum or thumb size.
 */
#include "interface/gauge.h"

#include <algorithm>

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/box_drawing.h"
#include "interface/button.h"

namespace {

constexpr uint32_t kScaleCap = 0xFFFFFF;
constexpr uint8_t kBarColour = 167;
constexpr int32_t kBodyStyle = 6;
constexpr int32_t kThumbStyle = 7;

// (length × fraction + 128) / 256 with the sum capped, the gauges' 8.8 scaling.
int32_t Scale(uint32_t length, uint32_t fraction) {
    return static_cast<int32_t>(std::min<uint32_t>(length * fraction + 128, kScaleCap) / 256);
}

// n / maximum as a 8.8 fraction, n taken whole for a maximum of 0.
uint32_t Fraction(int32_t n, int32_t maximum) {
    const uint32_t value = static_cast<uint32_t>(n);
    return maximum != 0 ? value * 256 / static_cast<uint32_t>(maximum) : value;
}

}  // namespace

Gauge::Gauge(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : ControlWidget(id, x, y, width, height, kInputLeftPress | kInputLeftHeld | kInputLeftRelease,
                    Sticky::kYes),
      horizontal_(width > height) {}

bool Gauge::SetMaximum(int32_t maximum) {
    if (maximum == maximum_) return false;
    maximum_ = maximum;
    FlagToRedraw();
    return true;
}

bool Gauge::SetValue(int32_t value) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    value = std::clamp(value, 0, std::max(maximum_, 0));
    if (value == value_) return false;
    value_ = value;
    FlagToRedraw();
    return true;
}

// The two border pixels are left out of the length. With start 10, length 102 and maximum 255,
// value 128 has fraction 128 and lands on 10 + 50 = 60, and value 255 lands on 110, the last pixel
// inside the border.
int32_t Gauge::ValueToPixel(int32_t value) const {
    const uint32_t fraction =
        maximum_ != 0 ? static_cast<uint32_t>(value) * 256 / static_cast<uint32_t>(maximum_) : 0;
    return Start() + Scale(static_cast<uint32_t>(Length() - 2), fraction);
}

// Not an exact inverse of ValueToPixel: offsets count from one pixel further in and the division
// drops its remainder. In the same gauge pixel 60 is offset 49, fraction 125 and value 125, not
// 128.
int32_t Gauge::PixelToValue(int32_t pixel) const {
    const int32_t span = Length() - 2;
    int32_t offset = std::clamp(pixel - (Start() + 1), 0, std::max(span, 0));
    if (span > 0) offset = offset * 256 / span;
    return Scale(static_cast<uint32_t>(offset), static_cast<uint32_t>(maximum_));
}

bool Gauge::Draw(bool forced) {
    if (!ControlWidget::Draw(forced)) return false;
    const CursorHiddenIn cursor(x_, y_, x_ + width_, y_ + height_);
    DrawBox(x_, y_, width_, height_, kBodyStyle, BoxFill::kFilled);
    if (bar_ && CurrentDrawSurface != nullptr) {
        const int32_t pixel = ValueToPixel(value_);
        if (pixel > Start()) {
            if (horizontal_) {
                ViewFillBox(*CurrentDrawSurface, x_ + 1, y_ + 1, pixel, y_ + height_ - 2, kBarColour);
            } else {
                ViewFillBox(*CurrentDrawSurface, x_ + 1, y_ + 1, x_ + width_ - 2, pixel, kBarColour);
            }
        }
    }
    if (thumb_) DrawThumb();
    return true;
}

void Gauge::DrawThumb() {
    int32_t pixel = ValueToPixel(value_);
    const int32_t end = ValueToPixel(maximum_);
    // Near the maximum the thumb is pinned to end on the far border: with end at 110 it covers 108
    // to 111.
    if (end < pixel + 4) pixel = end - 2;
    if (horizontal_) {
        DrawBox(pixel, y_, 4, height_, kThumbStyle, BoxFill::kFilled);
    } else {
        DrawBox(x_, pixel, width_, 4, kThumbStyle, BoxFill::kFilled);
    }
}

bool Gauge::Action(uint32_t flags, uint16_t& key) {
    if (!thumb_) {
        key = 0;
        return true;
    }
    UpdateCapture(flags);
    const bool press = flags & kInputLeftPress;
    if (press || ((flags & kInputLeftHeld) && CapturedWidget == this)) {
        // A press uses the position its entry carries, a drag the mouse's.
        const int32_t mouse = press ? Along(MouseClickX, MouseClickY) : Along(MouseX(), MouseY());
        if (press) {
            // grip_ is how far into the thumb the press fell, and a drag keeps that distance;
            // outside the thumb it is 0. The loop shrinks it while the press would lower the
            // value: with value 128 at pixel 60, a press at 62 starts with grip 2, which reads
            // 125, and settles at 1, which reads 128.
            const int32_t into = mouse - ValueToPixel(value_);
            grip_ = into > 0 && into < ThumbPixels() ? into : 0;
            while (grip_ > 0 && PixelToValue(mouse - grip_) < value_) --grip_;
        }
        // An unchanged value ends here: the peer is told with flags 0 and ControlWidget::Action is
        // not reached.
        if (!SetValue(PixelToValue(mouse - grip_))) {
            if (peer_ != nullptr) peer_->PeerChanged(0, key, *this);
            key = 0;
            return true;
        }
    } else {
        flags &= ~kInputLeftHeld;
    }
    return ControlWidget::Action(flags, key);
}

Slider::Slider(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, Buttons buttons)
    : Gauge(id, x, y, width, height) {
    if (buttons == Buttons::kWith) {
        plus_ = new ShapeButton(id, RetrieveMixData("BTN-PLUS.SHP"), x + width + 2, y);
        minus_ = new ShapeButton(id, RetrieveMixData("BTN-MINS.SHP"), x - 6, y);
        parts_[0] = plus_;
        parts_[1] = minus_;
        for (ShapeButton* button : {plus_, minus_}) {
            button->SetPeer(this);
            button->FlagToRedraw();
        }
        LinkPartsAfter(*this, parts_);
    }
    thumbSize_ = 1;
    bar_ = false;
    ComputeThumb();
}

Slider::~Slider() {
    // The buttons leave the list before they are freed, or it would point at dead widgets.
    UnlinkParts(parts_);
    delete plus_;
    delete minus_;
}

std::span<Widget* const> Slider::TrailingParts() const {
    return plus_ != nullptr ? std::span<Widget* const>(parts_) : std::span<Widget* const>();
}

void Slider::PeerChanged(uint32_t flags, uint16_t&, Widget& source) {
    if (!(flags & kInputLeftRelease)) return;
    if (&source == plus_) Step(Toward::kLarger);
    if (&source == minus_) Step(Toward::kSmaller);
}

bool Slider::Action(uint32_t flags, uint16_t& key) {
    if (flags & kInputLeftPress) {
        const int32_t mouse = Along(MouseClickX, MouseClickY);
        const int32_t thumb = Start() + thumbOffset_ + 1;
        if (mouse < thumb || mouse > thumb + thumbPixels_) {
            PageStep(mouse < thumb ? Toward::kSmaller : Toward::kLarger);
        } else {
            Gauge::Action(flags, key);
        }
        key = 0;
        return true;
    }
    return Gauge::Action(flags, key);
}

bool Slider::SetMaximum(int32_t maximum) {
    if (!Gauge::SetMaximum(maximum)) return false;
    // A lower maximum can push the value down. ComputeThumb still has to follow, since SetValue
    // returns early when the value stands.
    SetValue(value_);
    ComputeThumb();
    return true;
}

bool Slider::SetValue(int32_t value) {
    if (!Gauge::SetValue(std::min(value, maximum_ - thumbSize_))) return false;
    ComputeThumb();
    return true;
}

void Slider::SetThumbSize(int32_t size) {
    thumbSize_ = std::max(std::min(size, maximum_), 1);
    FlagToRedraw();
    ComputeThumb();
}

bool Slider::PageStep(Toward toward) {
    return SetValue(toward == Toward::kSmaller ? value_ - thumbSize_ : value_ + thumbSize_);
}

bool Slider::Step(Toward toward) { return SetValue(toward == Toward::kSmaller ? value_ - 1 : value_ + 1); }

void Slider::ComputeThumb() {
    const uint32_t length = static_cast<uint32_t>(Length());
    // A sum up to 1023 would give under 4 pixels, so the thumb gets 4. Length 100, maximum 20 and
    // thumb size 5 give 6528, which is 25 pixels.
    const uint32_t sum = length * Fraction(thumbSize_, maximum_) + 128;
    thumbPixels_ = sum <= 1023 ? 4 : Scale(length, Fraction(thumbSize_, maximum_));
    // The limit keeps a thumb widened to 4 pixels inside the box: with length 100, maximum 255 and
    // value 254 it starts at 96 instead of 99.
    thumbOffset_ = std::min(Length() - thumbPixels_, Scale(length, Fraction(value_, maximum_)));
}

void Slider::DrawThumb() {
    if (horizontal_) {
        DrawBox(Start() + thumbOffset_, y_, thumbPixels_, height_, kThumbStyle, BoxFill::kFilled);
    } else {
        DrawBox(x_, Start() + thumbOffset_, width_, thumbPixels_, kThumbStyle, BoxFill::kFilled);
    }
}
