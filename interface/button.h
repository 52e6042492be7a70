#pragma once

#include <cstdint>

#include "interface/widget.h"

// The push buttons of every dialog. A ToggleButton takes the mouse on a left press, shows itself
// pressed while the mouse stays over it and reports its id when the left button is released over it.
// ShapeButton draws itself from the three frames of a shape (normal, pressed, disabled); TextButton is
// a bevelled box with a label printed in a style.

class ToggleButton : public ControlWidget {
  public:
    ToggleButton() = default;
    ToggleButton(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

    bool Action(uint32_t flags, uint16_t& key) override;
    // The dialog's selection mark.
    void TurnOn();
    void TurnOff();

    bool IsPressed() const { return pressed_; }
    bool IsOn() const { return on_; }

  protected:
    bool pressed_ = false;
    bool on_ = false;
};

class ShapeButton : public ToggleButton {
  public:
    ShapeButton() = default;
    // The button is the shape's size.
    ShapeButton(int32_t id, const uint8_t* shape, int32_t x, int32_t y);

    bool Draw(bool forced) override;
    void SetShape(const uint8_t* shape);
    const uint8_t* Shape() const { return shape_; }

  private:
    const uint8_t* shape_ = nullptr;
};

// A width or height of kSizeFromLabel takes that size from the label.
constexpr int32_t kSizeFromLabel = -1;

class TextButton : public ToggleButton {
  public:
    TextButton() = default;
    // The label is not owned; it is printed as it stands.
    TextButton(int32_t id, const char* label, uint32_t style, int32_t x, int32_t y, int32_t width,
               int32_t height);
    // The label is text `textNumber` of the strings file.
    TextButton(int32_t id, int32_t textNumber, uint32_t style, int32_t x, int32_t y, int32_t width,
               int32_t height);

    bool Draw(bool forced) override;
    enum class Resize { kNo, kYes };
    void SetText(const char* label, Resize resize);
    // Nothing for text number 0.
    void SetTextById(int32_t textNumber, Resize resize);
    void SetStyle(uint32_t style) { style_ = style; }
    void DrawBackground();
    void DrawText(const char* label);

    const char* Label() const { return label_; }
    uint32_t Style() const { return style_; }
    // The box style the button is drawn with in its present state.
    int32_t BoxStyleNow() const;

  private:
    void SizeFromLabel(bool width, bool height);

    const char* label_ = nullptr;
    uint32_t style_ = 2;
};
