#pragma once

#include <cstdint>
#include <span>

#include "core/vector.h"
#include "interface/button.h"
#include "interface/gauge.h"

// A scrolling list of text rows with one current row. Two arrow buttons and a slider are shown beside
// the rows while they do not fit; the list box keeps them directly after itself in whatever widget list
// it is linked into.
class ListBox : public ControlWidget {
  public:
    // The arrows take the right edge, the slider the space between them, as wide as the wider arrow.
    ListBox(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
            const uint8_t* upShape, const uint8_t* downShape);
    ~ListBox() override;

    void PeerChanged(uint32_t flags, uint16_t& key, Widget& source) override;
    bool Draw(bool forced) override;
    bool Action(uint32_t flags, uint16_t& key) override;

    // The row's text is not owned. A null text adds nothing. Returns the row count - 1.
    int32_t AddRow(const char* text);
    // Text number 0 adds nothing.
    int32_t AddRowById(int32_t textNumber);
    // Removes the first row with this text (the pointer, not its characters).
    virtual void RemoveRow(const char* text);
    void AttachScrollParts();
    void DetachScrollParts();
    bool ScrollAttached() const { return attached_; }
    enum class Toward { kEarlier, kLater };
    void ScrollOneRow(Toward toward);
    void StepScroll(Toward toward) { ScrollOneRow(toward); }
    int32_t RowCount() const { return rows_.Count(); }
    // 0 at the start; an empty list has no current row to give a text for.
    int32_t CurrentRow() const { return current_; }
    // Null when there is no such row; an index past the last row gives the last row's text.
    const char* RowText(int32_t row) const;
    const char* CurrentRowText() const { return RowText(current_); }
    // Returns the previous current row.
    int32_t MoveCurrentRow(int32_t delta);
    void SetCurrentRow(int32_t row);
    void SetTabStops(std::span<const int32_t> stops) { stops_ = stops; }
    // Clamped to the last page; true when it changed.
    bool SetFirstRow(int32_t row);
    int32_t FirstRow() const { return first_; }
    int32_t RowHeight() const { return rowHeight_; }
    int32_t VisibleRows() const { return visibleRows_; }

    ShapeButton& UpArrow() { return up_; }
    ShapeButton& DownArrow() { return down_; }
    Slider& ScrollBar() { return slider_; }

  protected:
    // The scroll parts while they are attached.
    std::span<Widget* const> TrailingParts() const override;
    virtual void DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current);
    // A row's text as DrawRow prints it: the current row marked, in the list's style and tab stops.
    void DrawRowText(const char* text, int32_t x, int32_t y, int32_t width, bool current);
    int32_t IndexOf(const char* text) const;

    uint32_t style_;
    std::span<const int32_t> stops_;
    GrowingVector<const char*> rows_;
    int32_t rowHeight_ = 1;
    int32_t visibleRows_ = 0;
    bool attached_ = false;
    ShapeButton up_;
    ShapeButton down_;
    Slider slider_;
    int32_t current_ = 0;
    int32_t first_ = 0;

  private:
    Widget* parts_[3];  // in list order after the list box: up, down, slider
};

// A list box whose rows each have a colour, and a choice of how the current row is marked.
class ColorListBox : public ListBox {
  public:
    using ListBox::ListBox;

    // The colour is kept only for a row that is added.
    int32_t AddColoredRow(const char* text, uint8_t colour);
    int32_t AddColoredRowById(int32_t textNumber, uint8_t colour);
    void RemoveRow(const char* text) override;
    // Style 0 plain, 1 in the selection colour, 2 outlined, 3 on a bar of the selection colour, 4 on a
    // bar of the row's colour; colour -1 is the row's own colour.
    void SetSelectionStyle(uint8_t style, int32_t colour);

  protected:
    void DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current) override;

  private:
    GrowingVector<uint8_t> colours_;
    uint8_t selectionStyle_ = 1;
    int32_t selectionColour_ = -1;
};
