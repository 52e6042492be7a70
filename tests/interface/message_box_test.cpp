#include "interface/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/timer.h"
#include "interface/game_text.h"
#include "interface/program_messages.h"
#include "platform/input_script.h"
#include "platform/window.h"
#include "tests/interface/interface_fixture.h"

namespace {

constexpr uint16_t kEnter = 43, kEsc = 110, kPadLeft = 92, kPadRight = 102;

class MessageBoxTest : public InterfaceTest {
  protected:
    MessageBoxLayout Layout(const char* text, const char* l1, const char* l2 = nullptr,
                            const char* l3 = nullptr) {
        char buffer[kMessageBufferSize];
        return LayOutMessageBox(buffer, text, l1, l2, l3);
    }
};

TEST_F(MessageBoxTest, KeysChooseButtons) {
    struct Case {
        std::vector<uint16_t> keys;
        int buttons;
        int32_t choice;
    } const cases[] = {
        {{kEnter}, 3, 0},                        // the first button is highlighted at the start
        {{kEsc}, 3, 1},                          // Esc is the second button, not the last
        {{kEsc}, 1, 1},                          // even when there is only one
        {{kPadRight, kPadRight, kEnter}, 3, 2},  // the highlight steps 1, 2, 3
        {{kPadLeft, kEnter}, 3, 2},              // and wraps backwards
        {{kPadRight, kPadRight, kEnter}, 2, 0},  // and forwards
        {{kPadRight, kEnter}, 1, 0},             // one button has nothing to step to
        {{'x', kEnter}, 2, 0},                   // other keys change nothing
    };
    for (const Case& c : cases) {
        for (uint16_t key : c.keys) Key(key);
        int32_t caption = 0;
        EXPECT_EQ(MessageBox(caption, "Choose", "One", c.buttons > 1 ? "Two" : nullptr,
                             c.buttons > 2 ? "Three" : nullptr),
                  c.choice);
        EXPECT_EQ(KeyPeek(), 0);
    }
}

TEST_F(MessageBoxTest, ClickingAButtonChoosesIt) {
    const MessageBoxLayout box = Layout("Choose", "One", "Two", "Three");
    const int32_t y = box.buttonY + 2;
    for (int32_t button = 0; button < 3; ++button) {
        const int32_t width = button == 2 ? box.button3Width : box.buttonWidth;
        ClickLeft(box.buttonX[button] + width / 2, y);
        int32_t caption = 0;
        EXPECT_EQ(MessageBox(caption, "Choose", "One", "Two", "Three"), button);
    }
    // A press on a button, released off it, chooses nothing: Enter then decides.
    PressLeft(box.buttonX[1] + 2, y);
    MoveMouse(2, 2);
    ReleaseLeft(2, 2);
    Key(kEnter);
    int32_t caption = 0;
    EXPECT_EQ(MessageBox(caption, "Choose", "One", "Two", "Three"), 0);
}

TEST_F(MessageBoxTest, GeometryFollowsTextAndLabels) {
    // A short text still makes a box 90 pixels wide; a single button is centred.
    const MessageBoxLayout small = Layout("Hi", "OK");
    EXPECT_EQ(small.width, 90);
    EXPECT_EQ(small.x, (320 - 90) / 2);
    EXPECT_EQ(small.buttonCount, 1);
    EXPECT_EQ(small.buttonWidth, 30);
    EXPECT_EQ(small.buttonX[0], small.x + (90 - 30) / 2);
    EXPECT_EQ(small.buttonY, small.y + small.height - (small.buttonHeight + 5));
    // Without buttons the box is 30 pixels taller than its text, with them 60.
    const MessageBoxLayout none = Layout("Hi", nullptr, "ignored");
    EXPECT_EQ(none.buttonCount, 0);
    EXPECT_EQ(small.height - none.height, 30);
    // Two buttons sit at the edges; the third label's width does not widen them.
    const MessageBoxLayout three = Layout("Hi", "A", "B", "A very long third label");
    EXPECT_EQ(three.buttonCount, 3);
    EXPECT_EQ(three.buttonWidth, 30);
    EXPECT_EQ(three.buttonX[0], three.x + 10);
    EXPECT_EQ(three.buttonX[1], three.x + three.width - 40);
    EXPECT_EQ(three.buttonX[2], three.x + (three.width - three.button3Width) / 2);
    // An empty label is no button.
    EXPECT_EQ(Layout("Hi", "", "B").buttonCount, 0);
    EXPECT_EQ(Layout("Hi", "A", "").buttonCount, 1);

    // A long text is cut at 509 characters and wrapped to 255 pixels.
    std::string words;
    while (words.size() < 700) words += "word ";
    char buffer[kMessageBufferSize];
    const MessageBoxLayout big = LayOutMessageBox(buffer, words.c_str(), "OK", nullptr, nullptr);
    EXPECT_EQ(std::strlen(buffer), 509u);
    EXPECT_LE(big.width, 255 + 40);
    EXPECT_GT(big.height, 100);
    EXPECT_EQ(big.y, (200 - big.height) / 2);
}

TEST_F(MessageBoxTest, ABoxWithoutButtonsStaysOneSecondAndDropsTheKeysPressedMeanwhile) {
    ASSERT_TRUE(TimerSystemStart(60, 0));
    Key(kEnter);
    Key('a');
    const uint32_t start = SystemClockTicks();
    int32_t caption = 0;
    EXPECT_EQ(MessageBox(caption, "Saving the game", nullptr), 0);
    const uint32_t shown = SystemClockTicks() - start;
    EXPECT_GE(shown, 60u);
    EXPECT_LE(shown, 61u);
    EXPECT_EQ(KeyPeek(), 0);
    TimerSystemStop();
    TickClock.Reset(false);
}

TEST_F(MessageBoxTest, SavingPutsTheScreenBack) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ViewWritePixel(VisiblePage, x, y, static_cast<uint8_t>(x ^ y));
    Key(kEnter);
    int32_t caption = 0;
    MessageBox(caption, "Keep the picture", "OK", nullptr, nullptr, SaveScreen::kYes);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), static_cast<uint8_t>(x ^ y)) << x << "," << y;
}

TEST_F(MessageBoxTest, BoxesWithNoneToThreeButtonsMatchTheirGoldenPictures) {
    const char* const labels[3] = {"Yes", "No", "Maybe"};
    for (int count = 0; count <= 3; ++count) {
        SCOPED_TRACE(count);
        ViewClear(VisiblePage, 0);
        if (count > 0) Key(kEnter);
        int32_t caption = count == 2 ? 215 : 0;
        const char* text =
            count == 3 ? "A message long enough to be wrapped onto a second line of the box, with 100% "
                         "of its text shown as it stands."
                       : "Short message.";
        MessageBox(caption, text, count > 0 ? labels[0] : nullptr, count > 1 ? labels[1] : nullptr,
                   count > 2 ? labels[2] : nullptr);
        ExpectGolden(Capture(0, 0, 320, 200), "message_box_" + std::to_string(count));
    }
}

// The start-up messages the program shows by default go through the box once the screen, fonts and
// strings are up, and end on their own when no input can come.
TEST_F(MessageBoxTest, StartUpMessagesUseTheBoxAndEndWhenNoInputCanCome) {
    constexpr int32_t kRetry = 37, kLeave = 27;
    ASSERT_STRNE(GameText(kRetry), "");
    ASSERT_STRNE(GameText(kLeave), "");
    const auto screen = [] {
        std::vector<uint8_t> pixels(320 * 200);
        ViewToBuffer(VisiblePage, 0, 0, 320, 200, pixels.data(), static_cast<uint32_t>(pixels.size()));
        return pixels;
    };
    const char* const text = "The drive is not ready.";

    // The box the program's default draws is the message box's own, text and both buttons included.
    int32_t caption = 0;
    Key(kEnter);
    EXPECT_EQ(MessageBoxTextIds(caption, text, kRetry, kLeave), 0);
    const std::vector<uint8_t> box = screen();
    EXPECT_GT(std::count_if(box.begin(), box.end(), [](uint8_t pixel) { return pixel != 0; }), 1000);
    ViewClear(VisiblePage, 0);
    Key(kEnter);
    EXPECT_EQ(ProgramMessageBox(text, kRetry, kLeave), 0);
    EXPECT_TRUE(screen() == box);
    Key(kEsc);
    EXPECT_EQ(ProgramMessageBox(text, kRetry, kLeave), 1);

    // Headless with no input script, nobody can answer: the first button, from the box and the default.
    ASSERT_TRUE(platform::VideoHeadless());
    ASSERT_EQ(platform::InputScriptEventsLeft(), 0u);
    KeyQueueClear();
    EXPECT_EQ(MessageBoxTextIds(caption, text, kRetry, kLeave), 0);
    EXPECT_EQ(ProgramMessageBox(text, kRetry, kLeave), 0);

    // Before the strings are up the console form answers and the screen is left alone.
    SetGameStrings({});
    ViewClear(VisiblePage, 0);
    EXPECT_EQ(ProgramMessageBox(text, kRetry, kLeave), 0);
    const std::vector<uint8_t> untouched = screen();
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t pixel) { return pixel == 0; }));
}

// The program keeps what it asked and what the player answered, the newest kShownProgramMessageLogSize.
TEST_F(MessageBoxTest, ShownProgramMessagesKeepTheirTextButtonsAndAnswer) {
    constexpr int32_t kRetry = 37, kLeave = 27;
    ClearShownProgramMessages();
    Key(kEsc);
    EXPECT_EQ(ProgramMessageBox("Insert the disc.", kRetry, kLeave), 1);
    ASSERT_EQ(ShownProgramMessages().size(), 1u);
    const ShownProgramMessage first = ShownProgramMessages()[0];
    EXPECT_STREQ(first.text, "Insert the disc.");
    EXPECT_EQ(first.button1, kRetry);
    EXPECT_EQ(first.button2, kLeave);
    EXPECT_EQ(first.answer, 1);
    EXPECT_FALSE(first.showing);

    // A text longer than the record holds is cut; the oldest records go first.
    const std::string long_text(200, 'x');
    KeyQueueClear();
    for (size_t i = 0; i < kShownProgramMessageLogSize; ++i) ProgramMessageBox(long_text.c_str(), kRetry, 0);
    const std::vector<ShownProgramMessage>& shown = ShownProgramMessages();
    ASSERT_EQ(shown.size(), kShownProgramMessageLogSize);
    EXPECT_EQ(std::string(shown.front().text), std::string(sizeof first.text - 1, 'x'));
    EXPECT_EQ(shown.back().answer, 0);  // no input can come: the first button
    ClearShownProgramMessages();
}

}  // namespace
