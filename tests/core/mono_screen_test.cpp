/*
 * Checks the text pages that share the mono adapter's memory by reading the character cells and
 * the cursor register back after each operation. A page takes a slot when constructed and gives it
 * up when destroyed. Slot 0 is the visible one, and Show exchanges a page with the one that is
 * there. The switch MonoEnabled and the table MonoPageSlots are global, so the fixture sets them
 * up and clears them around each test.
 */
#include "core/mono_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/mono_adapter.h"

namespace {

uint8_t* Slot(int slot) { return platform::MonoAdapterMemory() + slot * kMonoPageBytes; }

char CharAt(int slot, int column, int row) {
    // A cell is two bytes, the character and then its attribute, hence the factor of 2.
    return static_cast<char>(Slot(slot)[(row * kMonoColumns + column) * 2]);
}

std::string RowText(int slot, int row, int columns) {
    std::string text;
    for (int column = 0; column < columns; ++column) text += CharAt(slot, column, row);
    return text;
}

class MonoScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        ForgetPages();
        MonoEnabled = 1;
    }
    void TearDown() override {
        MonoEnabled = 0;
        ForgetPages();
    }

  private:
    // The page that the Mono functions make for themselves would outlive the test, with its cursor
    // where the test left it: it goes before and after, so that every test prints on a new page.
    static void ForgetPages() {
        // Pages local to a test are destroyed before TearDown runs, so the slots hold only pages
        // that the Mono functions allocated. An empty slot is null, which delete ignores.
        for (MonoPage* page : MonoPageSlots) delete page;
        std::memset(platform::MonoAdapterMemory(), 0, platform::kMonoAdapterBytes);
    }
};

TEST_F(MonoScreenTest, DisabledScreenWritesNothing) {
    MonoEnabled = 0;
    MonoPage page;
    page.Clear();
    page.Print("text");
    page.SetCursor(5, 5);
    MonoClear();
    EXPECT_EQ(MonoPrintf("%d", 42), 0);
    const std::vector<uint8_t> zeros(platform::kMonoAdapterBytes, 0);
    EXPECT_EQ(std::memcmp(platform::MonoAdapterMemory(), zeros.data(), zeros.size()), 0);
    // The cursor is not moved while the screen is off: SetCursor(5, 5) left the column at 0.
    EXPECT_EQ(page.Column(), 0);
}

TEST_F(MonoScreenTest, PrintingWrapsAtColumn80AndScrollsPastTheLastRow) {
    MonoPage page;
    ASSERT_EQ(page.Slot(), 0);
    page.Clear();
    page.Print(std::string(81, 'a').c_str());
    // 80 characters fill row 0 and the 81st goes to column 0 of row 1. The cursor ends at column
    // 1, so the register holds 1 * 80 + 1 = 81.
    EXPECT_EQ(page.Column(), 1);
    EXPECT_EQ(page.Row(), 1);
    EXPECT_EQ(CharAt(0, 0, 1), 'a');
    EXPECT_EQ(platform::MonoCursorRegister(), 81);

    page.SetCursor(3, 24);
    page.Print("x\n");
    EXPECT_EQ(page.Column(), 0);
    EXPECT_EQ(page.Row(), 24);
    EXPECT_EQ(CharAt(0, 3, 23), 'x');     // moved up with the scroll
    EXPECT_EQ(CharAt(0, 0, 0), 'a');      // row 1 became row 0
    EXPECT_EQ(RowText(0, 24, 3), "   ");  // the freed row is blank
    // The odd byte is the attribute: the scroll gives the new row attribute 2 as well as spaces.
    EXPECT_EQ(Slot(0)[24 * kMonoColumns * 2 + 1], 2);
}

TEST_F(MonoScreenTest, CarriageReturnGoesBackToTheStartingColumn) {
    MonoPage page;
    page.Clear();
    page.SetCursor(10, 2);
    page.Print("ab\rcd");
    EXPECT_EQ(CharAt(0, 10, 2), 'a');
    // The return also goes down a row, and the column it goes back to is the one where this Print
    // began, 10, not 0.
    EXPECT_EQ(CharAt(0, 10, 3), 'c');
    EXPECT_EQ(page.Column(), 12);
    EXPECT_EQ(page.Row(), 3);
}

TEST_F(MonoScreenTest, ShowingPagesSwapsTheirTextsWithoutLoss) {
    MonoPage a;
    MonoPage b;
    ASSERT_EQ(a.Slot(), 0);
    ASSERT_EQ(b.Slot(), 1);
    a.Clear();
    a.Print("page A");
    b.Clear();
    b.Print("page B");
    EXPECT_EQ(RowText(1, 0, 6), "page B");

    b.Show();
    EXPECT_EQ(b.Slot(), 0);
    EXPECT_EQ(a.Slot(), 1);
    EXPECT_EQ(RowText(0, 0, 6), "page B");
    EXPECT_EQ(RowText(1, 0, 6), "page A");
    // The register now follows the page that has become visible, whose text is 6 characters long.
    EXPECT_EQ(platform::MonoCursorRegister(), 6);

    a.Show();
    EXPECT_EQ(RowText(0, 0, 6), "page A");
    EXPECT_EQ(RowText(1, 0, 6), "page B");
    EXPECT_EQ(MonoPageSlots[0], &a);
}

TEST_F(MonoScreenTest, SeventeenthPageHasNoSlotAndDoesNothing) {
    std::vector<std::unique_ptr<MonoPage>> pages;
    for (int i = 0; i < kMonoSlotCount; ++i) pages.push_back(std::make_unique<MonoPage>());
    MonoPage extra;
    EXPECT_EQ(extra.Slot(), kMonoNoSlot);
    extra.Print("lost");
    extra.Show();
    EXPECT_EQ(MonoPageSlots[0], pages[0].get());
    // None of the pages was cleared or printed on, so the cell is still 0 unless the text of extra
    // landed here.
    EXPECT_EQ(CharAt(0, 0, 0), 0);
    pages.pop_back();
    MonoPage reuse;
    // Only the slot of the destroyed page is free. The new page gets it, as extra does not pick up
    // a slot later on.
    EXPECT_EQ(reuse.Slot(), kMonoSlotCount - 1);
}

TEST_F(MonoScreenTest, MonoPrintfMakesAVisiblePageAndReturnsTheLength) {
    EXPECT_EQ(MonoPrintf("frame %d", 12), 8);
    ASSERT_NE(MonoPageSlots[0], nullptr);
    EXPECT_EQ(RowText(0, 0, 8), "frame 12");
    MonoClear();
    EXPECT_EQ(CharAt(0, 0, 0), ' ');
    MonoSetCursor(85, 26);
    // 85 - 80 = 5 and 26 - 25 = 1.
    EXPECT_EQ(MonoPageSlots[0]->Column(), 5);
    EXPECT_EQ(MonoPageSlots[0]->Row(), 1);
}

TEST_F(MonoScreenTest, CursorPositionsWrapIntoThePage) {
    struct Case {
        int column, row;
        int wrapped_column, wrapped_row;
    };
    // In C++ -81 % 80 is -1, so a negative remainder needs another 80 to become column 79. Rows
    // work the same way with 25: -26 gives -1 and then 24.
    const Case cases[] = {{85, 26, 5, 1}, {-1, -1, 79, 24}, {-81, -26, 79, 24}, {-160, 50, 0, 0}};
    MonoPage page;
    for (const Case& c : cases) {
        page.SetCursor(c.column, c.row);
        EXPECT_EQ(page.Column(), c.wrapped_column) << c.column << ", " << c.row;
        EXPECT_EQ(page.Row(), c.wrapped_row) << c.column << ", " << c.row;
        EXPECT_EQ(platform::MonoCursorRegister(), c.wrapped_row * kMonoColumns + c.wrapped_column);
    }
}

TEST(SwapBytes, ExchangesTwoRanges) {
    uint8_t a[6] = {1, 2, 3, 4, 5, 6};
    uint8_t b[4] = {9, 8, 7, 6};
    // Three bytes change places: a[2] to a[4], holding 3, 4, 5, and b[1] to b[3], holding 8, 7, 6.
    // The bytes around them must stay.
    SwapBytes(a, 2, b, 1, 3);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 6), (std::vector<uint8_t>{1, 2, 8, 7, 6, 6}));
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{9, 3, 4, 5}));
}

}  // namespace
