#pragma once

#include <cstdint>

#include "interface/widget.h"

class ShapeButton;

// A value from 0 to a maximum shown as a bar across a box, set by dragging a small thumb: the speed,
// scroll-rate, brightness and volume settings.
class Gauge : public ControlWidget {
  public:
    // Horizontal when wider than high; maximum 255, value 0, filled bar and thumb on.
    Gauge(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

    bool Draw(bool forced) override;
    bool Action(uint32_t flags, uint16_t& key) override;
    // False when nothing changed.
    virtual bool SetMaximum(int32_t maximum);
    // The value is clamped to 0 ... maximum; false when nothing changed.
    virtual bool SetValue(int32_t value);
    int32_t Value() const { return value_; }
    int32_t Maximum() const { return maximum_; }
    void EnableThumb(bool on) { thumb_ = on; }
    virtual int32_t ThumbPixels() const { return 4; }
    virtual void DrawThumb();
    int32_t PixelToValue(int32_t pixel) const;
    int32_t ValueToPixel(int32_t value) const;

  protected:
    bool IsHorizontal() const { return horizontal_; }
    // The gauge's extent along its axis and where it starts.
    int32_t Length() const { return horizontal_ ? width_ : height_; }
    int32_t Start() const { return horizontal_ ? x_ : y_; }
    // A mouse position along the axis.
    int32_t Along(int32_t x, int32_t y) const { return horizontal_ ? x : y; }

    bool bar_ = true;
    bool thumb_ = true;
    bool horizontal_;
    int32_t maximum_ = 255;
    int32_t value_ = 0;
    int32_t grip_ = 0;
};

// A gauge whose thumb spans a window of several values: a press beside the thumb pages, and unless
// embedded, a plus and a minus button beside it step the value. The list box's scroll bar is one.
class Slider : public Gauge {
  public:
    enum class Buttons { kWith, kNone };
    // With buttons, BTN-PLUS.SHP right of the slider and BTN-MINS.SHP left of it, reporting the
    // slider's id and kept directly after it in its list.
    Slider(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, Buttons buttons);
    ~Slider() override;

    void PeerChanged(uint32_t flags, uint16_t& key, Widget& source) override;
    bool Action(uint32_t flags, uint16_t& key) override;
    bool SetMaximum(int32_t maximum) override;
    // The value is clamped to 0 ... maximum - thumb size.
    bool SetValue(int32_t value) override;
    int32_t ThumbPixels() const override { return thumbPixels_; }
    void DrawThumb() override;
    // Thumb size in values: at most the maximum, at least 1.
    void SetThumbSize(int32_t size);
    int32_t ThumbSize() const { return thumbSize_; }
    int32_t ThumbOffset() const { return thumbOffset_; }
    enum class Toward { kSmaller, kLarger };
    // Moves the value by the thumb size or by one; true when it changed.
    bool PageStep(Toward toward);
    bool Step(Toward toward);

    ShapeButton* PlusButton() const { return plus_; }
    ShapeButton* MinusButton() const { return minus_; }

  protected:
    std::span<Widget* const> TrailingParts() const override;

  private:
    void ComputeThumb();

    ShapeButton* plus_ = nullptr;
    ShapeButton* minus_ = nullptr;
    Widget* parts_[2] = {};  // the plus and minus buttons, when there are any
    int32_t thumbSize_ = 1;
    int32_t thumbPixels_ = 4;
    int32_t thumbOffset_ = 0;
};
