/*
 * Keeps a list of borrowed text pointers and draws the part of it that starts at first_. Once the
 * rows outgrow the height, two arrows and a slider are linked in behind the list and the rows
 * become narrower; when the rows fit again, the parts are taken out. Arrow and slider input
 * arrives through PeerChanged, while keyboard moves go through SetCurrentRow, which scrolls the
 * chosen row into view. While the parts are attached, first_ and the slider's value have to agree.
 * The coloured variant adds a second vector that runs parallel to the rows.
 */
#include "interface/list_box.h"

#include <algorithm>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/keyframe_shape.h"
#include "core/surface.h"
#include "interface/box_drawing.h"
#include "interface/game_text.h"
#include "interface/text_print.h"

namespace {

constexpr uint8_t kBarColour = 140;

// A missing shape counts as size 0, so a list without arrow shapes gives the slider its whole
// height.
int32_t ShapeWidth(const uint8_t* shape) { return shape != nullptr ? KeyframeWidth(shape) : 0; }
int32_t ShapeHeight(const uint8_t* shape) { return shape != nullptr ? KeyframeHeight(shape) : 0; }

}  // namespace

// The slider fills what the arrows leave: in a list 100 high with arrows of 10, it starts at y +
// 10 and is 80 high.
ListBox::ListBox(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                 const uint8_t* upShape, const uint8_t* downShape)
    : ControlWidget(id, x, y, width, height, kInputLeftPress | kInputLeftRelease | kInputKeyboard,
                    Sticky::kNo),
      style_(style),
      up_(0, upShape, x + width - ShapeWidth(upShape), y),
      down_(0, downShape, x + width - ShapeWidth(downShape), y + height - ShapeHeight(downShape)),
      slider_(0, x + width - std::max(ShapeWidth(upShape), ShapeWidth(downShape)), y + ShapeHeight(upShape),
              std::max(ShapeWidth(upShape), ShapeWidth(downShape)),
              height - ShapeHeight(upShape) - ShapeHeight(downShape), Slider::Buttons::kNone),
      parts_{&up_, &down_, &slider_} {
    // Printing null selects the font of this style. It has to come first, because the row height
    // below is read from the font's globals.
    PrintText(nullptr, 0, 0, 0, 0, style_);
    // The minimum of 1 keeps the divisions by the row height, here and in Action, from dividing by
    // zero.
    rowHeight_ = std::max(FontHeight + FontLineSpacing - 1, 1);
    // Only whole rows count: height 62 with rows of 8 gives 61 / 8 = 7.
    visibleRows_ = (height - 1) / rowHeight_;
}

// The parts are members, so they have to leave the widget list before they are destroyed with this
// object.
ListBox::~ListBox() { DetachScrollParts(); }

std::span<Widget* const> ListBox::TrailingParts() const {
    return attached_ ? std::span<Widget* const>(parts_) : std::span<Widget* const>();
}

void ListBox::AttachScrollParts() {
    // Without this test a second call would take the slider's width off again.
    if (attached_) return;
    attached_ = true;
    width_ -= slider_.Width();
    for (ControlWidget* part : {static_cast<ControlWidget*>(&up_), static_cast<ControlWidget*>(&down_),
                                static_cast<ControlWidget*>(&slider_)}) {
        part->SetPeer(this);
        part->FlagToRedraw();
    }
    LinkPartsAfter(*this, parts_);
    // SetFirstRow leaves the slider alone while it is detached, so its range, thumb and position
    // are all brought up to date here.
    slider_.SetMaximum(RowCount());
    slider_.SetThumbSize(visibleRows_);
    slider_.SetValue(first_);
}

void ListBox::DetachScrollParts() {
    if (!attached_) return;
    attached_ = false;
    width_ += slider_.Width();
    UnlinkParts(parts_);
}

void ListBox::PeerChanged(uint32_t flags, uint16_t&, Widget& source) {
    if (&source == &slider_) {
        // The slider already holds its new position, so the list follows it. The arrows below act
        // on the release, not on the press.
        SetFirstRow(slider_.Value());
        return;
    }
    if (!(flags & kInputLeftRelease)) return;
    if (&source == &up_) ScrollOneRow(Toward::kEarlier);
    if (&source == &down_) ScrollOneRow(Toward::kLater);
}

void ListBox::ScrollOneRow(Toward toward) {
    if (!attached_) return;
    // The slider moves first and first_ is copied from it, so its limits serve for both. When it
    // cannot step, nothing is redrawn.
    if (!slider_.Step(toward == Toward::kEarlier ? Slider::Toward::kSmaller : Slider::Toward::kLarger))
        return;
    first_ = slider_.Value();
    FlagToRedraw();
}

bool ListBox::Action(uint32_t flags, uint16_t& key) {
    // A release is used up here: the key is cleared, and the base class sees the call without the
    // release flag.
    if (flags & kInputLeftRelease) {
        key = 0;
        ControlWidget::Action(flags & ~kInputLeftRelease, key);
        return true;
    }
    if (flags & kInputKeyboard) {
        if (key == kKeyKeypadUp || key == kKeyKeypadDown) {
            MoveCurrentRow(key == kKeyKeypadUp ? -1 : 1);
            key = 0;
        } else {
            // Other keys lose only the keyboard flag for the base class; the key value itself
            // stays untouched.
            flags &= ~kInputKeyboard;
        }
    }
    if ((flags & kInputLeftPress) && RowCount() > 0) {
        // The row under the press; a list without rows has none to choose.
        const int32_t row = (MouseClickY - (y_ + 1)) / rowHeight_ + first_;
        // With y_ 50, rows of 8 and first_ 3, a press at 75 gives (75 - 51) / 8 + 3 = row 6. A
        // press below the last row chooses the last row.
        current_ = std::clamp(row, 0, RowCount() - 1);
        FlagToRedraw();
    }
    return ControlWidget::Action(flags, key);
}

int32_t ListBox::AddRow(const char* text) {
    if (text == nullptr) return RowCount() - 1;
    rows_.Add(text);
    FlagToRedraw();
    // With 7 visible rows, the eighth brings in the scroll parts; later additions only raise the
    // slider's maximum.
    if (RowCount() > visibleRows_) AttachScrollParts();
    if (attached_) slider_.SetMaximum(RowCount());
    return RowCount() - 1;
}

int32_t ListBox::AddRowById(int32_t textNumber) {
    if (textNumber == 0) return RowCount() - 1;
    return AddRow(GameText(textNumber));
}

int32_t ListBox::IndexOf(const char* text) const {
    for (int32_t i = 0; i < RowCount(); ++i)
        if (rows_[i] == text) return i;
    return -1;
}

void ListBox::RemoveRow(const char* text) {
    const int32_t index = text != nullptr ? IndexOf(text) : -1;
    if (index < 0) return;
    rows_.DeleteAt(index);
    FlagToRedraw();
    if (RowCount() <= visibleRows_) DetachScrollParts();
    if (attached_) slider_.SetMaximum(RowCount());
    // Keeps the index inside the shorter list: with current row 4 of five, a removal leaves four
    // rows and the index becomes 3. An emptied list ends at 0.
    if (current_ >= RowCount()) current_ = std::max(current_ - 1, 0);
    if (first_ >= RowCount()) {
        first_ = std::max(first_ - 1, 0);
        slider_.Step(Slider::Toward::kSmaller);
    }
}

const char* ListBox::RowText(int32_t row) const {
    // An empty list needs its own test, because the min below would give index -1.
    if (row < 0 || RowCount() == 0) return nullptr;
    return rows_[std::min(row, RowCount() - 1)];
}

int32_t ListBox::MoveCurrentRow(int32_t delta) {
    const int32_t previous = current_;
    // A target outside the list is refused, not clamped, so moving down from the last row changes
    // nothing.
    SetCurrentRow(current_ + delta);
    return previous;
}

void ListBox::SetCurrentRow(int32_t row) {
    if (row < 0 || row >= RowCount()) return;
    current_ = row;
    FlagToRedraw();
    if (row < first_) {
        SetFirstRow(row);
    } else if (row > first_ + visibleRows_ - 1) {
        // Scrolls just far enough to make the row the bottom one: row 9 with 7 visible rows gives
        // first row 3.
        SetFirstRow(row - visibleRows_ + 1);
    }
}

bool ListBox::SetFirstRow(int32_t row) {
    // Ten rows with 7 visible allow a first row of 0 to 3. The inner max keeps the upper limit at
    // 0 when there are fewer rows than places.
    row = std::clamp(row, 0, std::max(0, RowCount() - visibleRows_));
    if (row == first_) return false;
    first_ = row;
    FlagToRedraw();
    // first_ is already set at this point, so if the slider reports the change back through
    // PeerChanged, that call finds nothing new and ends.
    if (attached_) slider_.SetValue(row);
    return true;
}

bool ListBox::Draw(bool forced) {
    if (!ControlWidget::Draw(forced)) return false;
    const CursorHiddenIn cursor(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    DrawBox(x_, y_, width_, height_, kBoxPlainFrame, BoxFill::kFilled);
    for (int32_t line = 0; line < visibleRows_ && first_ + line < RowCount(); ++line) {
        const int32_t row = first_ + line;
        DrawRow(row, x_ + 1, y_ + 1 + line * rowHeight_, width_ - 2, row == current_);
    }
    return true;
}

void ListBox::DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current) {
    DrawRowText(RowText(row), x, y, width, current);
}

void ListBox::DrawRowText(const char* text, int32_t x, int32_t y, int32_t width, bool current) {
    uint32_t style = style_;
    int32_t colour = current ? 11 : 15;
    // Without the style bits tested below, only the text colour marks the current row. With them
    // the colour is 3 for every row, and a bar and the remap flag mark it instead.
    if (style_ & 6) {
        colour = 3;
        if (current) {
            if (CurrentDrawSurface != nullptr)
                ViewFillBox(*CurrentDrawSurface, x, y, x + width - 1, y + rowHeight_ - 1, kBarColour);
            style |= kPrintRemap2;
        } else if (!(style_ & kPrintGradient)) {
            style |= kPrintRemap1;
        }
    }
    PrintTabbed(text, x, y, colour, 0, style, width, stops_);
}

int32_t ColorListBox::AddColoredRow(const char* text, uint8_t colour) {
    // Colour n belongs to row n, so the null test matches the one in AddRow, and a list should be
    // filled through the coloured calls from its first row on.
    if (text != nullptr) colours_.Add(colour);
    return AddRow(text);
}

int32_t ColorListBox::AddColoredRowById(int32_t textNumber, uint8_t colour) {
    return textNumber != 0 ? AddColoredRow(GameText(textNumber), colour) : RowCount() - 1;
}

void ColorListBox::RemoveRow(const char* text) {
    // The index has to be found before the base class deletes the row; afterwards the text could
    // no longer be located and its colour would stay behind.
    const int32_t index = text != nullptr ? IndexOf(text) : -1;
    if (index >= 0) colours_.DeleteAt(index);
    ListBox::RemoveRow(text);
}

void ColorListBox::SetSelectionStyle(uint8_t style, int32_t colour) {
    selectionStyle_ = style;
    selectionColour_ = colour;
}

void ColorListBox::DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current) {
    const uint8_t own = row < colours_.Count() ? colours_[row] : 15;
    const bool large = (style_ & 6) != 0;
    PixelView* const surface = CurrentDrawSurface;
    const auto bar = [&](uint8_t colour) {
        if (surface == nullptr) return;
        // A large style fills the full row; otherwise one pixel stays free at the right and
        // bottom. For width 100 the bar ends at x + 99 or x + 98.
        const int32_t inset = large ? 1 : 2;
        ViewFillBox(*surface, x, y, x + width - inset, y + rowHeight_ - inset, colour);
    };
    const auto print = [&](int32_t colour, uint32_t style) {
        PrintTabbed(RowText(row), x, y, colour, 0, style, width, stops_);
    };
    if (!current) return print(own, style_);
    const int32_t chosen = selectionColour_ != -1 ? selectionColour_ : own;
    switch (selectionStyle_) {
        case 0: return print(own, style_);
        case 1: return print(chosen, large ? style_ | kPrintRemap2 : style_);
        case 2:
            if (surface != nullptr)
                ViewDrawBox(*surface, x, y, x + width - 2, y + rowHeight_ - 2, static_cast<uint8_t>(chosen));
            return print(own, style_);
        case 3:
            bar(static_cast<uint8_t>(selectionColour_));
            return print(own, large ? style_ | kPrintRemap2 : style_);
        // The row's own colour goes to the bar here, so the text takes a fixed colour to stand out
        // from it.
        case 4: bar(own); return print(large ? 12 : 14, style_);
        default: return;
    }
}
