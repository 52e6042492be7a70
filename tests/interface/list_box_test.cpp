#include "interface/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "tests/interface/interface_fixture.h"

namespace {

constexpr uint16_t kPadUp = 96, kPadDown = 98;

class ListBoxTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        for (int i = 0; i < 12; ++i) names_.push_back("Row " + std::to_string(i));
    }
    std::unique_ptr<ListBox> Make(int32_t height, uint32_t style = 0x0001) {
        return std::make_unique<ListBox>(7, 20, 20, 160, height, style, RetrieveMixData("BTN-UP.SHP"),
                                         RetrieveMixData("BTN-DN.SHP"));
    }
    // One pass of a dialog's loop over the list `head` starts.
    static uint16_t Pass(Widget& head) { return head.DispatchInput(); }
    static void Click(Widget& head, int32_t x, int32_t y) {
        ClickLeft(x, y);
        Pass(head);
        Pass(head);
    }
    std::vector<std::string> names_;
};

TEST_F(ListBoxTest, ScrollPartsComeWithTheRowThatDoesNotFitAndGoWhenTheRowsFit) {
    auto list = Make(40);
    const int32_t visible = list->VisibleRows();
    ASSERT_GT(visible, 1);
    ASSERT_LT(visible, 12);
    Widget head(0, 0, 1, 1, 0, Sticky::kNo);
    list->AddTail(head);
    for (int i = 0; i < visible; ++i) list->AddRow(names_[i].c_str());
    EXPECT_FALSE(list->ScrollAttached());
    EXPECT_EQ(list->NextWidget(), nullptr);
    EXPECT_EQ(list->AddRow(names_[visible].c_str()), visible);
    EXPECT_TRUE(list->ScrollAttached());
    EXPECT_EQ(list->Width(), 160 - list->ScrollBar().Width());
    // The parts follow the list box as up arrow, down arrow, slider.
    EXPECT_EQ(list->NextWidget(), &list->UpArrow());
    EXPECT_EQ(list->UpArrow().NextWidget(), &list->DownArrow());
    EXPECT_EQ(list->DownArrow().NextWidget(), &list->ScrollBar());
    EXPECT_EQ(list->ScrollBar().Maximum(), visible + 1);
    EXPECT_EQ(list->ScrollBar().ThumbSize(), visible);
    list->RemoveRow(names_[0].c_str());
    EXPECT_FALSE(list->ScrollAttached());
    EXPECT_EQ(list->Width(), 160);
    EXPECT_EQ(list->NextWidget(), nullptr);
    list->AddRow(nullptr);
    list->RemoveRow(nullptr);
    EXPECT_EQ(list->RowCount(), visible);
}

TEST_F(ListBoxTest, KeysAndArrowsAndTheSliderMoveTheRows) {
    auto list = Make(40);
    for (const std::string& name : names_) list->AddRow(name.c_str());
    const int32_t visible = list->VisibleRows();
    // Keys move the current row and report the list box, also where the row cannot move.
    struct KeyCase {
        uint16_t key;
        int32_t current, first;
    } const keys[] = {{kPadUp, 0, 0}, {kPadDown, 1, 0}, {kPadDown, 2, 0}, {kPadUp, 1, 0}};
    for (const KeyCase& c : keys) {
        Key(c.key);
        EXPECT_EQ(Pass(*list), 0x8007);
        EXPECT_EQ(list->CurrentRow(), c.current);
        EXPECT_EQ(list->FirstRow(), c.first);
    }
    // Stepping below the last visible row scrolls it into view.
    for (int i = 0; i < visible; ++i) {
        Key(kPadDown);
        Pass(*list);
    }
    EXPECT_EQ(list->CurrentRow(), visible + 1);
    EXPECT_EQ(list->FirstRow(), 2);
    EXPECT_EQ(list->ScrollBar().Value(), 2);
    // The arrows scroll one row on release over them.
    ShapeButton& down = list->DownArrow();
    Click(*list, down.X() + 1, down.Y() + 1);
    EXPECT_EQ(list->FirstRow(), 3);
    ShapeButton& up = list->UpArrow();
    Click(*list, up.X() + 1, up.Y() + 1);
    Click(*list, up.X() + 1, up.Y() + 1);
    EXPECT_EQ(list->FirstRow(), 1);
    // A press on the slider below its thumb pages the rows.
    Slider& bar = list->ScrollBar();
    Click(*list, bar.X() + 1, bar.Y() + bar.Height() - 2);
    EXPECT_EQ(list->FirstRow(), std::min(1 + visible, 12 - visible));
    // Other keys are not the list box's.
    Key(20);
    EXPECT_EQ(Pass(*list), 20);
    // A press on a row makes it current.
    Click(*list, 30, 20 + 1 + list->RowHeight() + 1);
    EXPECT_EQ(list->CurrentRow(), list->FirstRow() + 1);
    // Past the end shows the last page.
    EXPECT_TRUE(list->SetFirstRow(0));
    EXPECT_TRUE(list->SetFirstRow(100));
    EXPECT_EQ(list->FirstRow(), 12 - visible);
}

TEST_F(ListBoxTest, RemovingTheLastRowAndEmptyLists) {
    auto list = Make(40);
    for (int i = 0; i < 3; ++i) list->AddRow(names_[i].c_str());
    list->SetCurrentRow(2);
    list->RemoveRow(names_[2].c_str());
    EXPECT_EQ(list->CurrentRow(), 1);
    EXPECT_STREQ(list->CurrentRowText(), "Row 1");
    EXPECT_STREQ(list->RowText(50), "Row 1");  // past the end: the last row
    list->SetCurrentRow(7);                    // ignored
    EXPECT_EQ(list->CurrentRow(), 1);
    list->RemoveRow(names_[0].c_str());
    list->RemoveRow(names_[1].c_str());
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(list->RowText(0), nullptr);
    EXPECT_EQ(list->CurrentRowText(), nullptr);
    // A press on an empty list chooses no row, but still reports the list box.
    ClickLeft(30, 30);
    EXPECT_EQ(Pass(*list), 0x8007);
    EXPECT_EQ(list->CurrentRowText(), nullptr);
    Pass(*list);
}

// Neighbouring rows never ink the same pixel: drawn with only the even rows and with only the odd rows,
// no pixel differs from the blank list in both pictures (the whole lists of two styles as golden pictures).
// In the dialogs' list style and in the 8-point font, with the letters that reach below the line and the tall
// signs.
TEST_F(ListBoxTest, NeighbouringRowsDoNotRunIntoEachOther) {
    const std::vector<std::string> texts = {"Mission 5 Yaqpj", "gypsy QUERY 150", "(jump) [Bag]",
                                            "Zygote @ 9 {$}",  "quay glyph Ag",   "Jig 1,200; pray|"};
    for (const uint32_t style : {uint32_t{0x0016}, uint32_t{0x0012}, uint32_t{0x0002}, uint32_t{0x0011}}) {
        SCOPED_TRACE(style);
        auto capture = [&](int parity) {  // 0 even rows, 1 odd rows, 2 none, 3 all
            auto list = Make(60, style);
            for (size_t i = 0; i < texts.size(); ++i)
                list->AddRow(parity == 3 || static_cast<int>(i % 2) == parity ? texts[i].c_str() : " ");
            list->DrawAll(true);
            return Capture(20, 20, 160, 60);
        };
        const platform::IndexedImage even = capture(0);
        const platform::IndexedImage odd = capture(1);
        const platform::IndexedImage blank = capture(2);
        int shared = 0;
        for (size_t i = 0; i < blank.pixels.size(); ++i)
            if (even.pixels[i] != blank.pixels[i] && odd.pixels[i] != blank.pixels[i]) ++shared;
        EXPECT_NE(even.pixels, blank.pixels);
        EXPECT_NE(odd.pixels, blank.pixels);
        EXPECT_EQ(shared, 0) << "pixels inked by two neighbouring rows";
        if (style == 0x0016 || style == 0x0012)
            ExpectGolden(capture(3), "list_rows_" + std::to_string(style));
    }
}

TEST_F(ListBoxTest, AScrolledListAndColourRowsMatchTheirGoldenPicture) {
    const std::vector<int32_t> stops = {60};
    std::vector<std::string> tabbed;
    for (int i = 0; i < 12; ++i)
        tabbed.push_back("Mission " + std::to_string(i) + "\t" + std::to_string(i * 150));
    auto list = Make(50, 0x0016);
    list->SetTabStops(stops);
    for (const std::string& row : tabbed) list->AddRow(row.c_str());
    list->SetCurrentRow(5);
    list->SetFirstRow(3);
    list->DrawAll(true);

    const uint8_t colours[] = {135, 159, 179, 123, 203};
    int32_t x = 2;
    for (uint8_t style = 0; style <= 4; ++style) {
        auto colour = std::make_unique<ColorListBox>(1, x, 80, 62, 40, 0x0001, RetrieveMixData("BTN-UP.SHP"),
                                                     RetrieveMixData("BTN-DN.SHP"));
        colour->SetSelectionStyle(style, style == 3 ? 13 : -1);
        for (int i = 0; i < 3; ++i) colour->AddColoredRow(names_[i].c_str(), colours[(i + style) % 5]);
        colour->SetCurrentRow(1);
        colour->DrawAll(true);
        x += 64;
    }
    ExpectGolden(Capture(0, 0, 320, 124), "list_boxes");
}

}  // namespace
