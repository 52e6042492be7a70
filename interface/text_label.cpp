#include "interface/text_label.h"

#include "interface/text_print.h"

TextLabel::TextLabel(const char* text, int32_t x, int32_t y, int32_t colour, uint32_t style)
    : Widget(x, y, 1, 1, 0, Sticky::kNo), colour(colour), style(style), text_(text) {}

bool TextLabel::Draw(bool forced) {
    if (!Widget::Draw(forced)) return false;
    // Printed as it stands: a chat line from a peer is never a format.
    if (clipWidth == -1) {
        if (text_ != nullptr) PrintFormatted("%s", x_, y_, colour, 0, style, text_);
    } else {
        PrintTabbed(text_, x_, y_, colour, 0, style, clipWidth);
    }
    return true;
}
