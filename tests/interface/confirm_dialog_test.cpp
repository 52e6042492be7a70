/*
 * Runs the yes/no box on input queued beforehand, since the call returns only with an answer.
 * Click points come from laying out the same text first, so they follow the box if its
 * measurements change. Further tests check the layout's arithmetic and compare the screen with a
 * stored picture.
 */
#include "interface/confirm_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "tests/interface/interface_fixture.h"

namespace {

constexpr uint16_t kEnter = 43, kEsc = 110, kLeft = 92, kRight = 102;
constexpr const char* kQuestion = "Abort the game?";

class ConfirmTest : public InterfaceTest {
  protected:
    // The text buffer ends with this call, so only the measurements returned are of use to the
    // caller.
    ConfirmLayout Layout(const char* text) {
        char buffer[kConfirmBufferSize];
        return LayOutConfirmDialog(buffer, text);
    }
};

// Enter alone gives no, and Left moves to yes. The last case relies on this: had the inside click
// closed the box, the answer would be false instead of true.
TEST_F(ConfirmTest, NoIsTheDefaultAndEveryWayOutOfTheBoxAnswersIt) {
    const ConfirmLayout box = Layout(kQuestion);
    struct Case {
        const char* what;
        std::function<void()> feed;
        bool answer;
    } const cases[] = {
        {"Enter at once", [] { Key(kEnter); }, false},
        {"Esc", [] { Key(kEsc); }, false},
        {"Left, then Enter", [] { Key(kLeft), Key(kEnter); }, true},
        {"Right twice, then Enter", [] { Key(kRight), Key(kRight), Key(kEnter); }, false},
        {"the yes button", [&] { ClickLeft(box.yesX + 3, box.buttonY + 3); }, true},
        {"the no button", [&] { ClickLeft(box.noX + 3, box.buttonY + 3); }, false},
        {"a click outside the box", [] { ClickLeft(2, 2); }, false},
        {"a right click outside", [] { PressRight(300, 190), ReleaseRight(300, 190); }, false},
        {"a click inside the box does nothing",
         [&] { ClickLeft(box.x + 4, box.y + 4), Key(kLeft), Key(kEnter); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.feed();
        EXPECT_EQ(ConfirmDialog(kQuestion), c.answer);
        // Input the box left unread would otherwise answer the next case.
        KeyQueueClear();
    }
}

TEST_F(ConfirmTest, ALongTextMakesTheBoxTallerWithTheButtonsOnItsBottomLine) {
    const ConfirmLayout small = Layout(kQuestion);
    const ConfirmLayout tall = Layout(
        "Abort the game and return to the main menu? Every player of this game will see it end here, and the "
        "battle cannot be taken up again.");
    EXPECT_GT(tall.height, small.height);
    EXPECT_LE(tall.width, kConfirmTextWidth + 60);
    // Centred on the 200 screen lines: a height of 80 would give y = 60.
    EXPECT_EQ(tall.y, (200 - tall.height) / 2);
    // The gap from the buttons' top to the box's bottom is the same in both boxes; with a gap of
    // 20, a box 100 high has its buttons 80 down.
    EXPECT_EQ(tall.buttonY - tall.y, tall.height - (small.y + small.height - small.buttonY));
    EXPECT_EQ(tall.yesX, tall.x + 10);
    // Puts the no button's right edge 10 pixels inside the box, mirroring the yes button's left
    // margin.
    EXPECT_EQ(tall.noX, tall.x + tall.width - (tall.buttonWidth + 10));
    EXPECT_GE(tall.buttonWidth, 30);
    // The copy is bounded.
    std::string longest(1000, 'a');
    char buffer[kConfirmBufferSize];
    LayOutConfirmDialog(buffer, longest.c_str());
    // A length below the buffer size means the terminator fitted too.
    EXPECT_LT(std::strlen(buffer), static_cast<size_t>(kConfirmBufferSize));
}

TEST_F(ConfirmTest, TheDialogMatchesItsGoldenPicture) {
    // Queued first so the dialog returns; the capture then takes what it leaves on the screen.
    Key(kEnter);
    ConfirmDialog("Abort this game? The other players will be told that you left.");
    ExpectGolden(Capture(0, 0, 320, 200), "confirm_dialog");
}

}  // namespace
