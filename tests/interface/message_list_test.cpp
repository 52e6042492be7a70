/*
 * Exercises the message list directly, without a game loop: lines come in through AddMessage and
 * StartEdit, keys go through EditKey, and Expire takes out the lines whose time is over. TickClock
 * is shared with the list and set by hand, so each timeout falls on an exact tick. Most checks
 * read back the texts, heights and return values, while the last test draws the list and looks at
 * the pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/keyboard.h"
#include "core/text_style.h"
#include "core/timer.h"
#include "interface/message_list.h"
#include "tests/interface/interface_fixture.h"

namespace {

constexpr int32_t kKeyBackspace = 15;

// The list as a game start lays it out: six lines of at most 20 typed characters, 7 pixels apart.
class MessageListTest : public InterfaceTest {
  protected:
    // With the clock set to 100 a timeout of 60 ends at tick 160, a figure the tests can state
    // outright.
    void SetUp() override {
        InterfaceTest::SetUp();
        TickClock.Set(100, false);
        list_.Reset(0, 8, 6, 21, 7);
    }
    // TickClock outlives the fixture, so it goes back to 0 for whatever test runs next.
    void TearDown() override {
        list_.Reset(0, 0, 0, 0, 0);
        TickClock.Set(0, false);
        InterfaceTest::TearDown();
    }
    // Joins the lines from the top down, each closed by a bar, until Line gives null. Two lines
    // "a" and "b" read "a|b|", so one comparison covers texts, order and count.
    std::string Texts() const {
        std::string all;
        for (int32_t i = 0; const TextLabel* line = list_.Line(i); ++i)
            all += std::string(line->Text()) + "|";
        return all;
    }
    // EditKey takes the key by reference and zeroes it when the edit line has used it. The
    // parameter here is a copy, so constants can be passed. Call it only while an edit line is
    // open, since otherwise the key comes back unchanged and the check fails.
    int32_t Type(int32_t key) {
        const int32_t result = list_.EditKey(key);
        EXPECT_EQ(key, 0) << "an open edit line takes every key";
        return result;
    }
    MessageList list_;
};

TEST_F(MessageListTest, DuplicatesMergeAndLinesStackFromTheTop) {
    TextLabel* first = list_.AddMessage("Allied", 5, kPrintMessageLine, 60);
    ASSERT_NE(first, nullptr);
    TickClock.Set(150, false);
    // The same text, colour and style is the same line, its time not renewed.
    EXPECT_EQ(list_.AddMessage("Allied", 5, kPrintMessageLine, 600), first);
    // userData holds the tick at which the line ends: 100 + 60 = 160. A renewed time would give
    // 150 + 600 = 750.
    EXPECT_EQ(first->userData, 160);
    // Another colour or style is another line.
    EXPECT_NE(list_.AddMessage("Allied", 6, kPrintMessageLine, 60), first);
    EXPECT_NE(list_.AddMessage("Allied", 5, 0x0046, 60), first);
    EXPECT_EQ(list_.MessageCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list_.Line(i)->Y(), 8 + 7 * i);
    // The caller's text is copied: changing it changes no line.
    char text[] = "Mine";
    const TextLabel* copy = list_.AddMessage(text, 1, 0, -1);
    text[0] = 'X';
    EXPECT_STREQ(copy->Text(), "Mine");
    EXPECT_EQ(copy->userData, 0) << "-1 never expires";
}

TEST_F(MessageListTest, ASeventhLineDropsTheOldestButSparesTheEditLine) {
    ASSERT_NE(list_.StartEdit(3, kPrintMessageLine, "To all:"), nullptr);
    for (const char* text : {"b", "c", "d", "e", "f", "g", "h"})
        ASSERT_NE(list_.AddMessage(text, 1, 0, -1), nullptr);
    // The edit line and b to f fill the six lines; g then pushes out b, and h pushes out c. The
    // edit line is older than both but stays.
    EXPECT_EQ(Texts(), "To all:|d|e|f|g|h|");
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(list_.Line(i)->Y(), 8 + 7 * i);
    EXPECT_TRUE(list_.IsEditing());
}

TEST_F(MessageListTest, TheEleventhLineFindsNoSlot) {
    list_.Reset(0, 8, 0, 21, 7);  // no limit on lines: only the ten slots bound the list
    for (int32_t i = 0; i < MessageList::kSlotCount; ++i)
        ASSERT_NE(list_.AddMessage(std::to_string(i).c_str(), 1, 0, -1), nullptr) << i;
    // With no line limit nothing old is dropped to make room, so the caller has to expect null
    // here.
    EXPECT_EQ(list_.AddMessage("eleven", 1, 0, -1), nullptr);
    EXPECT_EQ(list_.MessageCount(), 10);
    // A freed slot serves again.
    list_.Reset(0, 8, 10, 21, 7);
    EXPECT_NE(list_.AddMessage("again", 1, 0, -1), nullptr);
}

TEST_F(MessageListTest, LinesTimeOutOnTheTickClockAndTheRestMoveUp) {
    list_.AddMessage("short", 1, 0, 10);
    list_.AddMessage("long", 1, 0, 100);
    list_.AddMessage("never", 1, 0, -1);
    TickClock.Set(110, false);
    EXPECT_FALSE(list_.Expire()) << "a line goes only once the clock has passed its tick";
    TickClock.Set(111, false);
    EXPECT_TRUE(list_.Expire());
    EXPECT_EQ(Texts(), "long|never|");
    EXPECT_EQ(list_.Line(0)->Y(), 8);
    EXPECT_EQ(list_.Line(1)->Y(), 15);
    TickClock.Set(100000, false);
    // "long" ended at 100 + 100 = 200. Expire reports true only when it removed something, hence
    // false on the second call.
    EXPECT_TRUE(list_.Expire());
    EXPECT_FALSE(list_.Expire());
    EXPECT_EQ(Texts(), "never|");
}

TEST_F(MessageListTest, TheEditLineTypesBehindItsPrefixAndEndsOnEnterOrEsc) {
    int32_t key = kKeyA;
    EXPECT_EQ(list_.EditKey(key), MessageList::kEditNothing);
    EXPECT_EQ(key, kKeyA) << "without an edit line keys pass";
    ASSERT_NE(list_.StartEdit(3, kPrintMessageLine, "To all:"), nullptr);
    EXPECT_EQ(list_.StartEdit(3, kPrintMessageLine, "again"), nullptr);
    EXPECT_STREQ(list_.EditText(), "");
    EXPECT_EQ(Type(kKeyBackspace), MessageList::kEditNothing) << "the prefix stays";
    EXPECT_EQ(Type(kKeyA), MessageList::kEditAdded);
    EXPECT_EQ(Type(kKeyA | kKeyShift), MessageList::kEditAdded);
    EXPECT_STREQ(list_.EditText(), "aA");
    EXPECT_EQ(Type(kKeyA | kKeyRelease), MessageList::kEditNothing);
    EXPECT_EQ(Type(kKeyBackspace), MessageList::kEditRemoved);
    EXPECT_STREQ(list_.Line(0)->Text(), "To all:a");
    // The mouse buttons are not the line's.
    key = kKeyLeftButton;
    EXPECT_EQ(list_.EditKey(key), MessageList::kEditNothing);
    EXPECT_EQ(key, kKeyLeftButton);
    // Twenty typed characters at most (21 - 1).
    for (int32_t i = 0; i < 30; ++i) Type(kKeyA);
    // One "a" was left from before, so only 19 of the 30 keys were added.
    EXPECT_EQ(std::strlen(list_.EditText()), 20u);
    EXPECT_EQ(Type(kKeyEnter), MessageList::kEditSend);
    TickClock.Set(101, false);
    // Enter only reports the send; the line itself stays until Expire removes it.
    EXPECT_TRUE(list_.Expire());
    EXPECT_FALSE(list_.IsEditing());
    EXPECT_EQ(list_.EditText(), nullptr);
    EXPECT_EQ(list_.MessageCount(), 0);

    ASSERT_NE(list_.StartEdit(3, kPrintMessageLine, "To all:"), nullptr);
    EXPECT_EQ(Type(kKeyEscape), MessageList::kEditNothing);
    EXPECT_TRUE(list_.Expire());
    EXPECT_FALSE(list_.IsEditing());
}

TEST_F(MessageListTest, LongTextsAreCutToTheSlotAndALongPrefixLeavesRoomForLess) {
    const std::string long_text(80, 'x');
    EXPECT_EQ(std::strlen(list_.AddMessage(long_text.c_str(), 1, 0, -1)->Text()), 57u);
    list_.Reset(0, 8, 6, 28, 7);
    const std::string prefix = "To " + std::string(40, 'n') + ":";  // 44 characters
    ASSERT_NE(list_.StartEdit(3, kPrintMessageLine, prefix.c_str()), nullptr);
    for (int32_t i = 0; i < 30; ++i) Type(kKeyA);
    // The slot's 57 characters include the prefix, so 57 - 44 = 13 typed ones fit, although the
    // limit of 28 - 1 = 27 would allow more.
    EXPECT_EQ(std::strlen(list_.EditText()), 57u - prefix.size());
    EXPECT_EQ(std::strlen(list_.Line(0)->Text()), 57u);
}

}  // namespace

namespace {

TEST_F(MessageListTest, LinesArePrintedAsTheyStand) {
    // A peer's chat is text, never a format.
    list_.AddMessage("100% %s %n %d", 15, 0x0046, -1);
    for (const int32_t width : {-1, 200}) {
        // Clearing the page keeps pixels of the first width from counting for the second.
        ViewClear(VisiblePage, 0);
        list_.SetLabelWidth(width);
        list_.Draw();
        int32_t lit = 0;
        for (int32_t y = 8; y < 16; ++y) {
            for (int32_t x = 0; x < 120; ++x)
                lit += VisiblePage.Offset()[y * VisiblePage.Pitch() + x] != 0 ? 1 : 0;
        }
        EXPECT_GT(lit, 20) << width;
    }
}

}  // namespace
