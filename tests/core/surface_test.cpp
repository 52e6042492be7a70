/*
 * Checks pixel views that lie inside a root buffer and share its memory, and buffers that either
 * own their storage or wrap a caller's. Attaching pulls a view's corner into the root and cuts its
 * size; from then on the view is described by its offset and by XAdd, the gap between the end of
 * one of its rows and the start of the next. The later tests cover the global screen surfaces, the
 * current draw surface, which each swap has to put back, and sizes that give an empty buffer.
 */
#include "core/surface.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/draw_primitives.h"
#include "platform/vga.h"

namespace {

TEST(Surface, AttachPullsTheCornerInsideWithoutShorteningTheCutWidth) {
    PixelBuffer root(320, 200);
    struct Case {
        int x, y, w, h;
        int wantX, wantY, wantW, wantH;
    };
    const Case cases[] = {
        {-5, 0, 20, 10, 0, 0, 20, 10},      // cut-off part is not taken from the width
        {400, 0, 20, 10, 319, 0, 1, 10},    // beyond the right edge: last column, width 1
        {10, 195, 20, 10, 10, 195, 20, 5},  // bottom cut
        {0, -3, 320, 250, 0, 0, 320, 200},  // taller than the root
        {300, 10, -4, 5, 300, 10, -4, 5},   // a negative size is left alone
        {100, 300, 5, 5, 100, 199, 5, 1},   // below the root
    };
    for (const Case& c : cases) {
        PixelView view(&root, c.x, c.y, c.w, c.h);
        SCOPED_TRACE(testing::Message() << "attach at " << c.x << "," << c.y);
        EXPECT_EQ(view.X(), c.wantX);
        EXPECT_EQ(view.Y(), c.wantY);
        EXPECT_EQ(view.Width(), c.wantW);
        EXPECT_EQ(view.Height(), c.wantH);
        // The gap is the root's width less the view's, even for a negative size: a width of -4
        // gives 324.
        EXPECT_EQ(view.XAdd(), 320 - c.wantW);
        // For the corner (10, 195) this is 10 + 195 * 320 = 62410 pixels into the root.
        EXPECT_EQ(view.Offset(), root.Offset() + c.wantX + c.wantY * 320);
        EXPECT_EQ(view.Parent(), &root);
    }
}

TEST(Surface, RootsAreTheirOwnParentAndRefuseReattach) {
    PixelBuffer root(64, 32);
    EXPECT_EQ(root.Parent(), &root);
    EXPECT_EQ(root.XAdd(), 0);
    EXPECT_FALSE(root.Reattach(1, 1, 5, 5));
    EXPECT_EQ(root.Width(), 64);
    EXPECT_EQ(root.Height(), 32);

    PixelView child(&root, 1, 1, 10, 10);
    // Cutting the size still counts as success: 60 + 10 passes 64 and leaves 4 columns, 30 + 10
    // passes 32 and leaves 2 rows.
    EXPECT_TRUE(child.Reattach(60, 30, 10, 10));
    EXPECT_EQ(child.Width(), 4);
    EXPECT_EQ(child.Height(), 2);
    EXPECT_EQ(child.Offset(), root.Offset() + 60 + 30 * 64);
}

TEST(Surface, XYFromPointerUsesThePitch) {
    PixelBuffer root(100, 50);
    PixelView child(&root, 10, 5, 20, 20);
    int x = -1, y = -1;
    // The distance is 307 pixels. Divided by the root's 100 it gives row 3, column 7; the child's
    // own width of 20 would give row 15.
    child.XYFromPointer(child.Offset() + 3 * 100 + 7, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
    // A null pointer still writes both results, so the 7 and 3 of the last call do not linger.
    child.XYFromPointer(nullptr, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Surface, BuffersOverGivenMemoryWrapItAndOwnTheirOwn) {
    std::vector<uint8_t> memory(1000, 7);
    {
        PixelBuffer wrapped(10, 10, memory.data());
        EXPECT_FALSE(wrapped.OwnsStorage());
        EXPECT_EQ(wrapped.Offset(), memory.data());
        wrapped.Offset()[0] = 1;
    }
    EXPECT_EQ(memory[0], 1);  // still ours, still readable (ASan would catch a free)
    // The storage size is given apart from the sides, so 10 x 10 pixels may sit in 1000 bytes.
    PixelBuffer larger(1000u, 10, 10, nullptr);
    EXPECT_TRUE(larger.OwnsStorage());
    EXPECT_EQ(larger.StorageSize(), 1000u);
    larger.Offset()[999] = 5;  // the whole storage is usable
}

TEST(Surface, ScreenSurfacesLieOverVideoMemory) {
    EXPECT_EQ(ScreenSurface.Offset(), platform::VideoMemory());
    EXPECT_EQ(VisiblePage.Offset(), platform::VideoMemory());
    EXPECT_EQ(ScreenSurface.Width(), 320);
    EXPECT_EQ(ScreenSurface.Height(), 200);
    EXPECT_EQ(HiddenPage.Height(), 201);
    // 320 * 201: one row more than the screen shows.
    EXPECT_EQ(HiddenPage.StorageSize(), 64320u);
    EXPECT_NE(HiddenPage.Offset(), platform::VideoMemory());

    uint8_t memory[16];
    ScreenBuffer over(0, memory, 4, 4);
    EXPECT_EQ(over.Offset(), memory);
}

TEST(Surface, SelectAndRestoreRoundTrip) {
    PixelView* const before = CurrentDrawSurface;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    EXPECT_EQ(previous, before);
    EXPECT_EQ(CurrentDrawSurface, &HiddenPage);
    EXPECT_EQ(RestoreDrawSurface(previous), &HiddenPage);
    EXPECT_EQ(CurrentDrawSurface, before);
}

}  // namespace

// Sides whose product no block holds (or whose 32-bit product wraps to a small number) give an
// empty buffer, so that drawing into it draws nothing instead of writing past a small block.
TEST(Surface, BuffersTooLargeToHoldAreEmpty) {
    const uint8_t picture[16] = {1, 2, 3, 4};
    // 65536 * 65537 wraps to 65536 in 32 bits, a block that would hold just one row.
    for (const auto& [width, height] :
         {std::pair<int32_t, int32_t>{131070, 131070}, {65536, 65536}, {65536, 65537}, {-4, 10}}) {
        PixelBuffer buffer(width, height);
        EXPECT_EQ(buffer.Offset(), nullptr) << width << " x " << height;
        EXPECT_EQ(buffer.Width(), 0) << width << " x " << height;
        EXPECT_EQ(buffer.Height(), 0) << width << " x " << height;
        BufferToView(65535, 65535, 4, 4, picture, buffer);
    }
    PixelBuffer fits(300, 200);
    EXPECT_NE(fits.Offset(), nullptr);
    EXPECT_EQ(fits.StorageSize(), 60000u);
    EXPECT_EQ(fits.Width(), 300);
}
