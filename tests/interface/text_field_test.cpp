/*
 * Drives TextField with simulated clicks and keys and checks three results: the caller's buffer,
 * the focus, and the code DispatchInput hands back to the dialog. A code of 0 means that a field
 * consumed the key, while any other value reaches the dialog. A field takes keys only after a
 * click has given it the focus, so the typing tests go through Type first. The last two tests
 * cover measuring and drawing instead of input.
 */
#include "interface/text_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "tests/interface/interface_fixture.h"

namespace {

// Key numbers of the keyboard's positions.
constexpr uint16_t k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05, kEquals = 0x0D, kBackspace = 0x0F, kTab = 0x10,
                   kA = 0x1F, kS = 0x20, kEnter = 0x2B, kSpace = 0x3D, kUp = 96, kEsc = 110;

class TextFieldTest : public InterfaceTest {
  protected:
    // Clicks the field to give it the focus, then types the keys; returns the key codes the dialog saw.
    // The list is dispatched from `head`, the field itself when it is alone.
    std::vector<uint16_t> Type(TextField& field, const std::vector<uint16_t>& keys, Widget* head = nullptr) {
        Widget& list = head != nullptr ? *head : field;
        ClickLeft(field.X() + 2, field.Y() + 2);
        // Two passes handle the click before any key is queued, and their results are dropped, so
        // the returned codes belong to the keys alone.
        list.DispatchInput();
        list.DispatchInput();
        std::vector<uint16_t> seen;
        for (uint16_t key : keys) {
            Key(key);
            // One dispatch per key keeps the two lists in step: seen[i] is the answer to keys[i].
            seen.push_back(list.DispatchInput());
        }
        return seen;
    }
};

TEST_F(TextFieldTest, TheFilterLengthAndBackspaceDecideWhatIsTyped) {
    struct Case {
        const char* what;
        // The flags combine. With lower case and digits plus make-upper, a typed "a" is refused
        // because its upper-case form is not admitted, which leaves digits only. With upper case
        // plus make-upper, the same key gives "A" and the digit is refused.
        uint8_t filter;
        // Counts the terminating zero: a size of 4 holds "123", and the fourth key is swallowed
        // without changing the text.
        int32_t size;
        std::vector<uint16_t> keys;
        const char* text;
    } const cases[] = {
        {"digits only", kFieldLowerAndDigits | kFieldMakeUpper, 8, {k1, kA, k2, kS}, "12"},
        {"upper case made from lower",
         kFieldUpper | kFieldMakeUpper,
         8,
         {kA, k1, static_cast<uint16_t>(kKeyShift | kS)},
         "AS"},
        {"lower case and digits",
         kFieldLowerAndDigits,
         8,
         {kA, static_cast<uint16_t>(kKeyShift | kS), k1},
         "a1"},
        {"the length limit", kFieldLowerAndDigits, 4, {k1, k2, k3, k4}, "123"},
        {"backspace at 0 does nothing",
         kFieldLowerAndDigits,
         8,
         {kBackspace, kBackspace, k1, k2, kBackspace},
         "1"},
        {"no leading blank, blanks later whatever the filter",
         kFieldOther,
         8,
         {kSpace, kEquals, kSpace, kEquals},
         "= ="},
        {"signs need their flag", kFieldLowerAndDigits, 8, {kEquals, k1}, "1"},
        {"tab, arrows and the like are swallowed", kFieldLowerAndDigits, 8, {kTab, kUp, 112, k1}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field edits this buffer in place, so the buffer is declared first and outlives it.
        // The zero fill makes every case start from an empty text.
        std::vector<char> buffer(static_cast<size_t>(c.size), '\0');
        TextField field(5, buffer.data(), c.size, 0x0002, 10, 10, 200, kSizeFromFont, c.filter);
        const std::vector<uint16_t> seen = Type(field, c.keys);
        EXPECT_STREQ(buffer.data(), c.text);
        EXPECT_EQ(field.Length(), static_cast<int32_t>(std::strlen(c.text)));
        // Every key went to the field and none reached the dialog.
        for (uint16_t key : seen) EXPECT_EQ(key, 0);
        EXPECT_TRUE(field.HasFocus());
        // The field is destroyed at the end of each pass, so the list is forgotten while the field
        // still exists.
        Widget::ForgetList();
    }
}

TEST_F(TextFieldTest, EscAndEnterEndTheEditing) {
    char buffer[8] = "ab";
    TextField field(5, buffer, sizeof buffer, 0x0002, 10, 10, 200, kSizeFromFont, kFieldLowerAndDigits);
    EXPECT_EQ(field.MaxLength(), 7);
    EXPECT_EQ(Type(field, {kEsc}), std::vector<uint16_t>{kEsc});
    EXPECT_FALSE(field.HasFocus());
    // Type clicks the field again, which restores the focus that Esc took away. Enter does not
    // come back as its own code 0x2B but as 0x8005, whose low digits match the 5 given to the
    // constructor.
    EXPECT_EQ(Type(field, {kEnter}), std::vector<uint16_t>{0x8005});
    EXPECT_FALSE(field.HasFocus());
    // Without the focus, keys pass the field by.
    Key(k1);
    EXPECT_EQ(field.DispatchInput(), k1);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(TextFieldTest, KeysGoToTheFocusedFieldWhereverTheMouseIs) {
    char first[8] = "", second[8] = "";
    TextField a(1, first, sizeof first, 0x0002, 10, 10, 100, kSizeFromFont, kFieldLowerAndDigits);
    TextField b(2, second, sizeof second, 0x0002, 10, 40, 100, kSizeFromFont, kFieldLowerAndDigits);
    b.AddTail(a);
    // The list is dispatched from a although b is clicked and typed into, so the keys must find
    // the focused field further down the list.
    Type(b, {k1}, &a);
    MoveMouse(15, 15);  // over the first field
    Key(k2);
    // The 0 shows that the key was consumed, and the buffers show by which field: b grows from "1"
    // to "12" although the mouse is over a.
    EXPECT_EQ(a.DispatchInput(), 0);
    EXPECT_STREQ(second, "12");
    EXPECT_STREQ(first, "");
    // A click on the other field moves the focus there.
    ClickLeft(15, 15);
    a.DispatchInput();
    a.DispatchInput();
    EXPECT_TRUE(a.HasFocus());
    EXPECT_FALSE(b.HasFocus());
    Key(k3);
    a.DispatchInput();
    EXPECT_STREQ(first, "3");
}

TEST_F(TextFieldTest, SizesAreMeasuredFromTheFont) {
    char empty[6] = "";
    TextField blank(1, empty, sizeof empty, 0x0002, 0, 0, kSizeFromFont, kSizeFromFont, kFieldOther);
    // Uses the same style as the field before the font's global measures are read, so that the
    // expected sizes below refer to the same font.
    PrintText(nullptr, 0, 0, 0, 0, 0x0002);
    EXPECT_EQ(blank.Height(), FontHeight + 2);
    // An empty text is measured by its capacity: 6 bytes leave 5 characters, each as wide as an X
    // plus spacing. With a width of 6 and a spacing of 1 that would be 7 * 5 + 2 = 37.
    EXPECT_EQ(blank.Width(), (FontCharWidth('X') + FontCharSpacing) * 5 + 2);
    char text[6] = "Name";
    TextField named(1, text, sizeof text, 0x0002, 0, 0, kSizeFromFont, 12, kFieldOther);
    // A text already present sets the width itself, while the height given as 12 is kept as it is.
    EXPECT_EQ(named.Width(), FontTextWidth("Name") + 6);
    EXPECT_EQ(named.Height(), 12);
}

// The text starts one pixel inside the frame; the first letter keeps that column free, in both the
// small and the large font, and the letters follow beyond it.
TEST_F(TextFieldTest, TheFirstLetterKeepsAColumnFromTheFrame) {
    for (const uint32_t style : {0x0001u, 0x0002u}) {
        char text[8] = "Whom";
        TextField field(1, text, sizeof text, style, 40, 50, 80, kSizeFromFont, kFieldOther);
        ViewClear(VisiblePage, 0);
        field.Draw(true);
        // Samples the background halfway along the 80-pixel width, in the first row inside the
        // frame, as the reference for an uninked pixel.
        const uint8_t fill = ViewReadPixel(VisiblePage, 40 + 40, 50 + 1);
        int32_t inked = 0;
        // Leaves out the top and bottom rows, which belong to the frame: a height of 12 would
        // check rows 51 to 60.
        for (int32_t y = 51; y < 50 + field.Height() - 1; ++y) {
            EXPECT_EQ(ViewReadPixel(VisiblePage, 41, y), fill) << style << " row " << y;
            inked += ViewReadPixel(VisiblePage, 42, y) != fill ? 1 : 0;
        }
        // Without this, a field that drew no text at all would pass the check of the free column.
        EXPECT_GT(inked, 0) << style;
    }
}

}  // namespace
