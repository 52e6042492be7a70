#pragma once

#include <cstdint>

#include "interface/widget.h"

// A one-line text that takes no input; the message list shows its messages as labels.
class TextLabel : public Widget {
  public:
    // The text is not owned; it is printed as it stands.
    TextLabel(const char* text, int32_t x, int32_t y, int32_t colour, uint32_t style);

    bool Draw(bool forced) override;
    // No redraw is asked for.
    void SetText(const char* text) { text_ = text; }
    const char* Text() const { return text_; }

    // -1: no clip.
    int32_t clipWidth = -1;
    // The owner's to use (the message list keeps a message's expiry time here).
    int32_t userData = 0;
    int32_t colour;
    uint32_t style;

  private:
    const char* text_;
};
