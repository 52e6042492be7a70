/*
 * Tests how buttons draw, size themselves and answer input, and how text labels print. The picture
 * test lays out a fresh button for each look, lets the fixture's Show helper bring it into that
 * look and draw it, then compares the whole screen area with one golden picture. The other tests
 * check sizes, box styles and single pixels directly. Widget list and mouse capture are shared
 * static state, so they are reset between buttons.
 */
#include "interface/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/font.h"
#include "core/mix_archive.h"
#include "interface/text_label.h"
#include "tests/interface/interface_fixture.h"

namespace {

class Buttons : public InterfaceTest {
  protected:
    enum class Look { kNormal, kPressed, kDisabled, kOn };
    // Puts a button into a look and draws it on its own.
    static void Show(ToggleButton& button, Look look) {
        if (look == Look::kPressed) {
            // One pixel in from the corner, so the press lands inside the button. No release
            // follows.
            PressLeft(button.X() + 1, button.Y() + 1);
            button.DispatchInput();
        }
        if (look == Look::kDisabled) button.Disable();
        if (look == Look::kOn) button.TurnOn();
        button.DrawAll(true);
        Widget::ForgetList();
        // The press above was never released, so the capture is dropped by hand before the next
        // button takes input.
        Widget::CapturedWidget = nullptr;
    }
};

TEST_F(Buttons, TextAndShapeButtonsInEveryLookMatchTheirGoldenPicture) {
    const Look looks[] = {Look::kNormal, Look::kPressed, Look::kDisabled, Look::kOn};
    std::vector<std::unique_ptr<ToggleButton>> buttons;
    int y = 2;
    for (uint32_t style : {0x4016u, 0x0001u, 0x0011u}) {
        int x = 2;
        for (Look look : looks) {
            // A new button per look, because Show never undoes a press, a disable or a turn-on.
            buttons.push_back(
                std::make_unique<TextButton>(1, "Button", style, x, y, kSizeFromLabel, kSizeFromLabel));
            Show(*buttons.back(), look);
            // The width is known only after construction, as it comes from the label.
            x += buttons.back()->Width() + 4;
        }
        y += buttons.back()->Height() + 4;
    }
    int x = 2;
    for (const char* shape : {"BTN-UP.SHP", "BTN-DN.SHP", "BTN-PLUS.SHP", "BTN-MINS.SHP"}) {
        for (Look look : {Look::kNormal, Look::kPressed, Look::kDisabled}) {
            buttons.push_back(std::make_unique<ShapeButton>(1, RetrieveMixData(shape), x, y));
            Show(*buttons.back(), look);
            x += buttons.back()->Width() + 3;
        }
        x += 6;
    }
    // A text button without a label draws its box alone.
    TextButton empty(1, static_cast<const char*>(nullptr), 0x4016, x, y, 30, 12);
    empty.DrawAll(true);
    // The empty box fills rows y to y + 11, so y + 16 leaves four rows beneath it in the picture.
    ExpectGolden(Capture(0, 0, 320, y + 16), "buttons");
}

TEST_F(Buttons, SizesComeFromTheLabelWhenAsked) {
    // Selects the font of style 0x4016 first, since the expected sizes below are read from the
    // current font.
    PrintText(nullptr, 0, 0, 0, 0, 0x4016);
    const int32_t width = FontTextWidth("Label") + 8;
    const int32_t height = FontHeight + FontLineSpacing + 2;
    TextButton both(1, "Label", 0x4016, 0, 0, kSizeFromLabel, kSizeFromLabel);
    EXPECT_EQ(both.Width(), width);
    EXPECT_EQ(both.Height(), height);
    // Width and height follow the label independently: here only the width does.
    TextButton keepsHeight(1, "Label", 0x4016, 0, 0, kSizeFromLabel, 30);
    EXPECT_EQ(keepsHeight.Width(), width);
    EXPECT_EQ(keepsHeight.Height(), 30);
    TextButton keepsWidth(1, "Label", 0x4016, 0, 0, 70, kSizeFromLabel);
    EXPECT_EQ(keepsWidth.Width(), 70);
    EXPECT_EQ(keepsWidth.Height(), height);
    TextButton byNumber(1, 18, 0x4016, 0, 0, kSizeFromLabel, kSizeFromLabel);
    EXPECT_STREQ(byNumber.Label(), GameText(18));
    EXPECT_EQ(byNumber.Width(), FontTextWidth(GameText(18)) + 8);
    // The box styles of the looks, for both font classes.
    TextButton small(1, "x", 0x0001, 0, 0, 20, 10);
    EXPECT_EQ(small.BoxStyleNow(), 1);
    small.Disable();
    EXPECT_EQ(small.BoxStyleNow(), 4);
    EXPECT_EQ(both.BoxStyleNow(), 7);
    both.Disable();
    EXPECT_EQ(both.BoxStyleNow(), 9);
    // A disabled button is never asked, so it never reports.
    ClickLeft(both.X() + 1, both.Y() + 1);
    // The click comes back as the plain mouse key instead of a button's report.
    EXPECT_EQ(both.DispatchInput(), kKeyLeftButton);
    Widget::ForgetList();
}

// Labels and button texts are printed as they stand: a percent sign from a player's text is not a
// format.
TEST_F(Buttons, LabelsPrintPercentSignsAsTheyStand) {
    TextLabel label("100%s %d", 10, 10, 15, 0x0002);
    label.DrawAll(true);
    char literal[] = "100%s %d";
    // The text goes in as an argument, so its own percent signs are not interpreted; row 10 + y is
    // then compared with row 40 + y.
    PrintFormatted("%s", 10, 40, 15, 0, 0x0002, literal);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(Pixel(10 + x, 10 + y), Pixel(10 + x, 40 + y)) << x << "," << y;
    // With a clip width the label is cut.
    ViewClear(VisiblePage, 0);
    TextLabel clipped("A long label that is clipped", 0, 0, 15, 0x0002);
    clipped.clipWidth = 30;
    clipped.DrawAll(true);
    for (int y = 0; y < 12; ++y)
        for (int x = 30; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0);
}

}  // namespace
