#include "core/draw_primitives.h"
#include "core/pixel_runs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A root buffer filled with a background colour, with helpers to compare pictures.
struct Canvas {
    PixelBuffer buffer;
    Canvas(int w, int h, uint8_t background = 0) : buffer(w, h) {
        std::memset(buffer.Offset(), background, static_cast<size_t>(w) * h);
    }
    uint8_t At(int x, int y) const { return buffer.Offset()[x + y * buffer.Width()]; }
    std::vector<uint8_t> Pixels() const {
        return {buffer.Offset(), buffer.Offset() + buffer.Width() * buffer.Height()};
    }
    int Count(uint8_t colour) const {
        int n = 0;
        for (uint8_t p : Pixels()) n += p == colour;
        return n;
    }
};

void FillPattern(PixelView& view, uint32_t seed) {
    for (int y = 0; y < view.Height(); ++y) {
        for (int x = 0; x < view.Width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint8_t v = static_cast<uint8_t>(seed >> 16);
            view.Offset()[x + y * view.Pitch()] = (v % 5 == 0) ? 0 : v;  // some transparent pixels
        }
    }
}

TEST(FillBox, CornersInEitherOrderFillTheSameClippedBox) {
    struct Case {
        int x1, y1, x2, y2;
        int count;  // pixels filled on a 20 × 10 view
    };
    const Case cases[] = {
        {2, 3, 5, 6, 16},           {5, 6, 2, 3, 16},
        {5, 3, 2, 6, 16},           {-3, -2, 1, 1, 4},  // cut at the top-left
        {18, 8, 25, 30, 4},                             // cut at the bottom-right
        {-10, 0, -1, 5, 0},                             // wholly left
        {20, 0, 25, 5, 0},                              // starts at the width
        {0, 0, 19, 9, 200},                             // the whole view
        {-5, -5, 30, 30, 200},                          // cut on every side
        {0x10000 + 2, 3, 5, 6, 16},                     // coordinates are 16-bit
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 10);
        ViewFillBox(canvas.buffer, c.x1, c.y1, c.x2, c.y2, 7);
        EXPECT_EQ(canvas.Count(7), c.count) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    Canvas canvas(20, 10);
    ViewFillBox(canvas.buffer, 5, 6, 2, 3, 7);
    EXPECT_EQ(canvas.At(2, 3), 7);
    EXPECT_EQ(canvas.At(5, 6), 7);
    EXPECT_EQ(canvas.At(6, 6), 0);
}

TEST(FillBox, ChildViewsFillOnlyTheirOwnRows) {
    Canvas canvas(40, 20, 1);
    PixelView child(&canvas.buffer, 10, 5, 15, 8);
    ViewClear(child, 9);
    ViewFillBox(child, -100, -100, 100, 100, 9);  // cut to the child on every side
    EXPECT_EQ(canvas.Count(9), 15 * 8);
    EXPECT_EQ(canvas.At(9, 5), 1);
    EXPECT_EQ(canvas.At(10, 5), 9);
    EXPECT_EQ(canvas.At(24, 12), 9);
    EXPECT_EQ(canvas.At(25, 12), 1);
    FillViewSquare(2, 2, 4, 3, child);
    EXPECT_EQ(canvas.At(12, 7), 4);
    EXPECT_EQ(canvas.At(14, 9), 4);
    EXPECT_EQ(canvas.Count(4), 9);
    FillViewSquare(-1, 0, 4, 3, child);  // unsigned test: outside
    EXPECT_EQ(canvas.Count(4), 9);
}

TEST(Pixels, OutsideIsUnsignedAndReadsZero) {
    Canvas canvas(8, 8, 3);
    ViewWritePixel(canvas.buffer, 7, 7, 9);
    EXPECT_EQ(ViewReadPixel(canvas.buffer, 7, 7), 9);
    ViewWritePixel(canvas.buffer, -1, 0, 9);
    ViewWritePixel(canvas.buffer, 8, 0, 9);
    EXPECT_EQ(canvas.Count(9), 1);
    EXPECT_EQ(ViewReadPixel(canvas.buffer, -1, 0), 0);
    EXPECT_EQ(ViewReadPixel(canvas.buffer, 0, 8), 0);
}

// The expected line, from the closed form of the error-term walk: pixel i of the major axis lies
// ceil((i × minor − major / 2) / major) steps along the minor axis.
std::vector<std::pair<int, int>> ReferenceLine(int x1, int y1, int x2, int y2) {
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1), dy = y2 - y1, sx = x2 >= x1 ? 1 : -1;
    const int major = std::max(dx, dy), minor = std::min(dx, dy);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= major; ++i) {
        const int numerator = i * minor - major / 2;
        const int side = major == 0 ? 0 : (numerator <= 0 ? 0 : (numerator + major - 1) / major);
        if (dx >= dy) {
            points.push_back({x1 + i * sx, y1 + side});
        } else {
            points.push_back({x1 + side * sx, y1 + i});
        }
    }
    return points;
}

TEST(Lines, EveryOctantMatchesTheReferenceWalk) {
    const int ends[][2] = {{30, 2},  {30, 9},  {30, 30}, {25, 38}, {20, 38}, {14, 38}, {5, 30},
                           {2, 27},  {2, 20},  {2, 13},  {5, 5},   {12, 2},  {20, 2},  {28, 3},
                           {20, 20}, {35, 20}, {20, 39}, {21, 39}, {39, 21}};
    for (const auto& end : ends) {
        Canvas canvas(40, 40);
        ViewDrawLine(canvas.buffer, 20, 20, end[0], end[1], 5);
        Canvas expected(40, 40);
        for (auto [x, y] : ReferenceLine(20, 20, end[0], end[1])) expected.buffer.Offset()[x + y * 40] = 5;
        EXPECT_EQ(canvas.Pixels(), expected.Pixels()) << "to " << end[0] << "," << end[1];
    }
}

TEST(Lines, ClippedLinesStayOnTheLineAndInsideTheView) {
    {
        Canvas canvas(20, 10);
        ViewDrawLine(canvas.buffer, -10, 5, 10, 5, 5);
        EXPECT_EQ(canvas.Count(5), 11);
        for (int x = 0; x <= 10; ++x) EXPECT_EQ(canvas.At(x, 5), 5);
    }
    {
        Canvas canvas(20, 10);
        ViewDrawLine(canvas.buffer, 0, 0, 3, 3, 5);
        EXPECT_EQ(canvas.Count(5), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.At(i, i), 5);
    }
    // Wholly outside: nothing, also across a corner outside the view.
    const int outside[][4] = {
        {-5, -1, 30, -3}, {-5, 3, -1, 8}, {25, 0, 21, 9}, {0, 12, 19, 15}, {-10, 5, 5, -10}};
    for (const auto& l : outside) {
        Canvas canvas(20, 10);
        ViewDrawLine(canvas.buffer, l[0], l[1], l[2], l[3], 5);
        EXPECT_EQ(canvas.Count(5), 0) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    }
    // Crossing lines: every pixel drawn lies within a pixel of the unclipped line on a larger canvas.
    const int crossing[][4] = {{-15, -7, 30, 14}, {10, -20, 12, 30}, {-5, 9, 25, 1}, {40, -10, -40, 20}};
    for (const auto& l : crossing) {
        Canvas canvas(20, 10);
        ViewDrawLine(canvas.buffer, l[0], l[1], l[2], l[3], 5);
        const auto ideal = ReferenceLine(l[0], l[1], l[2], l[3]);
        int drawn = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (canvas.At(x, y) != 5) continue;
                ++drawn;
                bool near = false;
                for (auto [ix, iy] : ideal) near |= std::abs(ix - x) <= 1 && std::abs(iy - y) <= 1;
                EXPECT_TRUE(near) << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 0);
    }
}

TEST(Lines, BoxOutlineUsesTheLowByte) {
    Canvas canvas(10, 10);
    ViewDrawBox(canvas.buffer, 1, 1, 4, 3, 0x107);
    EXPECT_EQ(canvas.Count(7), 10);
    EXPECT_EQ(canvas.At(1, 1), 7);
    EXPECT_EQ(canvas.At(4, 3), 7);
    EXPECT_EQ(canvas.At(2, 2), 0);
}

// Applies a block copy the way memmove would: the source is read whole before anything is written.
void ReferenceBlit(const PixelView& src, PixelView& dst, int sx, int sy, int dx, int dy, int w, int h,
                   bool transparent) {
    std::vector<uint8_t> block(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) block[x + y * w] = ViewReadPixel(src, sx + x, sy + y);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!transparent || block[x + y * w]) ViewWritePixel(dst, dx + x, dy + y, block[x + y * w]);
}

TEST(Blit, OverlappingShiftsInOneBufferCopyAsMemmove) {
    const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, 2}, {-3, 2}, {5, -1}, {-17, -3}, {9, 0}};
    for (bool transparent : {false, true}) {
        for (const auto& s : shifts) {
            Canvas actual(64, 24), expected(64, 24);
            FillPattern(actual.buffer, 7);
            FillPattern(expected.buffer, 7);
            ViewBlit(actual.buffer, actual.buffer, 20, 4, 20 + s[0], 4 + s[1], 37, 13,
                     transparent ? kBlitTransparent : 0);
            ReferenceBlit(expected.buffer, expected.buffer, 20, 4, 20 + s[0], 4 + s[1], 37, 13, transparent);
            EXPECT_EQ(actual.Pixels(), expected.Pixels())
                << "shift " << s[0] << "," << s[1] << (transparent ? " transparent" : "");
        }
    }
}

TEST(Blit, ClippingMovesSourceAndDestinationTogether) {
    struct Case {
        int sx, sy, dx, dy, w, h;
    };
    const Case cases[] = {
        {-4, 0, 10, 10, 12, 6},    // source starts left of its view: the destination moves too
        {2, -3, 10, 10, 12, 6},    // above
        {0, 0, -5, -2, 12, 6},     // destination cut at the top-left
        {28, 14, 30, 20, 12, 12},  // both cut at the bottom-right
        {40, 0, 0, 0, 5, 5},       // source wholly right: nothing
        {0, 0, 48, 0, 5, 5},       // destination starts at the width: nothing
        {3, 3, 5, 5, 0, 4},        // empty
    };
    for (bool transparent : {false, true}) {
        for (const Case& c : cases) {
            Canvas src(40, 20);
            FillPattern(src.buffer, 3);
            Canvas actual(48, 30, 0xEE), expected(48, 30, 0xEE);
            ViewBlit(src.buffer, actual.buffer, c.sx, c.sy, c.dx, c.dy, c.w, c.h,
                     transparent ? kBlitTransparent : 0);
            // Reference: only source pixels that exist are copied, each to its own offset.
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const int px = c.sx + x, py = c.sy + y;
                    if (px < 0 || py < 0 || px >= 40 || py >= 20) continue;
                    const uint8_t v = src.At(px, py);
                    if (!transparent || v) ViewWritePixel(expected.buffer, c.dx + x, c.dy + y, v);
                }
            EXPECT_EQ(actual.Pixels(), expected.Pixels())
                << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
        }
    }
}

TEST(BufferCopies, ClippedPartsKeepTheirPlaceInTheBuffer) {
    Canvas canvas(20, 10);
    FillPattern(canvas.buffer, 11);
    std::vector<uint8_t> buffer(6 * 4, 0xAA);
    ViewToBuffer(canvas.buffer, -2, 8, 6, 4, buffer.data(), static_cast<uint32_t>(buffer.size()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && y < 2;
            EXPECT_EQ(buffer[x + y * 6], inside ? canvas.At(x - 2, 8 + y) : 0xAA) << x << "," << y;
        }
    std::vector<uint8_t> small(10, 0xAA);
    ViewToBuffer(canvas.buffer, 0, 0, 6, 4, small.data(), 10);  // shorter than w × h: nothing
    EXPECT_EQ(small, std::vector<uint8_t>(10, 0xAA));

    Canvas target(20, 10, 1);
    BufferToView(17, -1, 6, 4, buffer.data(), target.buffer);
    for (int y = 0; y < 3; ++y)
        for (int x = 17; x < 20; ++x) EXPECT_EQ(target.At(x, y), buffer[(x - 17) + (y + 1) * 6]);
    EXPECT_EQ(target.Count(1), 200 - 9);
    BufferToView(0, 0, 6, 4, nullptr, target.buffer);  // nothing
}

TEST(Remap, RecoloursTheClippedRectangle) {
    Canvas canvas(10, 10, 2);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i + 1);
    ViewRemapRect(canvas.buffer, 8, 8, 5, 5, table);
    EXPECT_EQ(canvas.Count(3), 4);
    ViewRemapRect(canvas.buffer, 0, 0, 10, 10, nullptr);
    EXPECT_EQ(canvas.Count(3), 4);
}

TEST(Rects, ClipRectAndKeepRectInside) {
    struct ClipCase {
        int x, y, w, h, result, cx, cy, cw, ch;
    };
    const ClipCase clips[] = {
        {10, 10, 20, 20, 0, 10, 10, 20, 20}, {-4, 0, 10, 5, 1, 0, 0, 6, 5},
        {330, 0, 10, 5, -1, 330, 0, 10, 5},  {310, 195, 20, 20, 1, 310, 195, 10, 5},
        {0, 0, 320, 200, 0, 0, 0, 320, 200}, {-10, 0, 5, 5, -1, -10, 0, 5, 5},
        {5, 5, 0, 5, -1, 5, 5, 0, 5},
    };
    for (const ClipCase& c : clips) {
        int x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(ClipRect(x, y, w, h, 320, 200), c.result) << c.x << "," << c.y;
        if (c.result >= 0) {
            EXPECT_EQ(x, c.cx);
            EXPECT_EQ(y, c.cy);
            EXPECT_EQ(w, c.cw);
            EXPECT_EQ(h, c.ch);
        }
    }
    struct KeepCase {
        int x, y, w, h;
        bool moved;
        int kx, ky;
    };
    const KeepCase keeps[] = {
        {10, 10, 20, 20, false, 10, 10},  {0, 10, 20, 20, true, 0, 10},
        {-5, 10, 20, 20, true, 0, 10},    {310, 10, 20, 20, true, 300, 10},
        {10, 190, 20, 20, true, 10, 180}, {300, 180, 20, 20, false, 300, 180},
    };
    for (const KeepCase& k : keeps) {
        int x = k.x, y = k.y;
        EXPECT_EQ(KeepRectInside(x, y, k.w, k.h, 320, 200), k.moved) << k.x << "," << k.y;
        EXPECT_EQ(x, k.kx);
        EXPECT_EQ(y, k.ky);
    }
}

// A cursor double that records hides and shows, and checks that no covered row was written before
// the hide.
struct FakeCursor {
    static inline int hideCount = 0, hides = 0, shows = 0, top = 0, height = 0;
    static inline const uint8_t* screen = nullptr;
    static inline bool writtenBeforeHide = false;
    static void Reset(int count, int t, int hgt) {
        hideCount = count;
        hides = shows = 0;
        top = t;
        height = hgt;
        writtenBeforeHide = false;
    }
};

const ShadowBlitCursor kFakeCursor = {
    [] { return FakeCursor::hideCount; },
    [] {
        ++FakeCursor::hides;
        for (int y = FakeCursor::top; y <= FakeCursor::top + FakeCursor::height && y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                FakeCursor::writtenBeforeHide |= FakeCursor::screen[x + y * 32] != 0xEE;
    },
    [] { ++FakeCursor::shows; },
    [] { return FakeCursor::top; },
    [] { return FakeCursor::height; },
};

TEST(ShadowBlit, WritesOnlyChangedBytesAndHidesTheCursorForItsRows) {
    struct Case {
        int hideCount, cursorTop, changeRow;
        int hides, shows;
    };
    const Case cases[] = {
        {0, 2, 10, 0, 0},                     // change below the cursor: never hidden
        {0, 2, 5, 1, 1},                      // change in the cursor's last row (top + height): hidden once
        {0, 8, 9, 1, 1},   {1, 2, 10, 1, 1},  // already hidden: one more hide at once, shown at the end
        {0, 12, 11, 0, 0},                    // change above the cursor
    };
    for (const Case& c : cases) {
        Canvas page(32, 16);
        FillPattern(page.buffer, 5);
        std::vector<uint8_t> shadow(page.Pixels());  // screen up to date
        std::vector<uint8_t> screen(32 * 16, 0xEE);  // marks bytes never written
        for (int x = 3; x < 30; x += 4) page.buffer.Offset()[x + c.changeRow * 32] ^= 0x55;
        page.buffer.Offset()[31 + c.changeRow * 32] ^= 0x55;  // the tail byte
        FakeCursor::Reset(c.hideCount, c.cursorTop, 3);
        FakeCursor::screen = screen.data();
        SetShadowBlitCursor(&kFakeCursor);
        uint8_t* base = screen.data();
        ShadowBlitToScreen(0, 0, 32, 16, page.buffer, &base, shadow.data());
        SetShadowBlitCursor(nullptr);
        EXPECT_EQ(FakeCursor::hides, c.hides) << "row " << c.changeRow;
        EXPECT_EQ(FakeCursor::shows, c.shows) << "row " << c.changeRow;
        EXPECT_FALSE(FakeCursor::writtenBeforeHide && c.hideCount == 0);
        EXPECT_EQ(shadow, page.Pixels());
        for (int y = 0; y < 16; ++y) {
            if (y == c.changeRow) continue;
            for (int x = 0; x < 32; ++x) ASSERT_EQ(screen[x + y * 32], 0xEE) << x << "," << y;
        }
        for (int x = 3; x < 30; x += 4) EXPECT_EQ(screen[x + c.changeRow * 32], page.At(x, c.changeRow));
        EXPECT_EQ(screen[31 + c.changeRow * 32], page.At(31, c.changeRow));
    }
}

// Several changed rows above, under and below the cursor, against the plain row copy run row by row:
// the same bytes written, the cursor hidden once before the first write to a row it covers (and only
// when such a row changed), and shown again after. Blocks whose rows run on in memory are done as
// one run, so widths that keep the words in step from row to row and widths that do not are both here.
TEST(ShadowBlit, ManyChangedRowsMatchTheRowByRowCopyAndHideTheCursorOnce) {
    struct Case {
        int width;
        bool cursor;
        int hideCount, cursorTop;
        int changeEvery;  // rows
    };
    const Case cases[] = {
        {32, true, 0, 2, 1},  {32, true, 0, 6, 3},   {32, true, 0, 13, 4}, {32, true, 0, 0, 5},
        {32, true, 1, 6, 1},  {32, true, 0, 7, 100}, {32, false, 0, 0, 1}, {30, false, 0, 0, 1},
        {36, false, 0, 0, 2}, {8, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " wide, cursor at " << c.cursorTop << ", every " << c.changeEvery);
        constexpr int kRows = 16;
        Canvas page(c.width, kRows);
        FillPattern(page.buffer, 11);
        std::vector<uint8_t> shadow(page.Pixels());
        bool coveredRowChanged = false;
        for (int y = 0; y < kRows; y += c.changeEvery) {
            for (int x = y % 3; x < c.width; x += 2 + y % 5) page.buffer.Offset()[x + y * c.width] ^= 0x5A;
            coveredRowChanged |= y >= c.cursorTop && y <= c.cursorTop + 3;
        }
        const std::vector<uint8_t> before(shadow);
        std::vector<uint8_t> screen(static_cast<size_t>(c.width) * kRows, 0xEE);
        std::vector<uint8_t> expectedScreen(screen), expectedShadow(shadow);
        for (int y = 0; y < kRows; ++y) {
            ShadowRowScalar(page.buffer.Offset() + y * c.width, expectedScreen.data() + y * c.width,
                            expectedShadow.data() + y * c.width, c.width);
        }
        FakeCursor::Reset(c.hideCount, c.cursorTop, 3);
        FakeCursor::screen = screen.data();
        if (c.cursor) SetShadowBlitCursor(&kFakeCursor);
        uint8_t* base = screen.data();
        ShadowBlitToScreen(0, 0, c.width, kRows, page.buffer, &base, shadow.data());
        SetShadowBlitCursor(nullptr);
        EXPECT_EQ(screen, expectedScreen);
        EXPECT_EQ(shadow, expectedShadow);
        if (c.cursor) {
            const int hides = c.hideCount != 0 || coveredRowChanged ? 1 : 0;
            EXPECT_EQ(FakeCursor::hides, hides);
            EXPECT_EQ(FakeCursor::shows, hides);
            EXPECT_FALSE(FakeCursor::writtenBeforeHide && c.hideCount == 0);
        }
    }
}

TEST(ShadowBlit, WritesEachDifferingWordWholeAndTheTailByteByByte) {
    // A 39-byte row: nine words and three tail bytes. Changes in word 1, word 8 and tail byte 37.
    Canvas page(39, 1);
    FillPattern(page.buffer, 3);
    std::vector<uint8_t> shadow(page.Pixels());
    std::vector<uint8_t> screen(39, 0xEE);  // marks bytes never written
    for (const int x : {5, 33, 37}) page.buffer.Offset()[x] ^= 0x55;
    uint8_t* base = screen.data();
    ShadowBlitToScreen(0, 0, 39, 1, page.buffer, &base, shadow.data());
    EXPECT_EQ(shadow, page.Pixels());
    for (int x = 0; x < 39; ++x) {
        const bool written = (x >= 4 && x < 8) || (x >= 32 && x < 36) || x == 37;
        EXPECT_EQ(screen[x], written ? page.At(x, 0) : 0xEE) << x;
    }
}

TEST(ShadowBlit, CopiesAnOffsetBlockWithThePagePitch) {
    Canvas page(32, 16);
    FillPattern(page.buffer, 9);
    std::vector<uint8_t> shadow(5 * 3, 0);
    std::vector<uint8_t> screen(32 * 16, 0xEE);
    uint8_t* base = screen.data();
    ShadowBlitToScreen(7, 4, 5, 3, page.buffer, &base, shadow.data());
    for (int y = 0; y < 3; ++y) {
        // The first four bytes are one word, written whole when any of them changed; the fifth alone.
        const bool wordChanged =
            page.At(7, 4 + y) || page.At(8, 4 + y) || page.At(9, 4 + y) || page.At(10, 4 + y);
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(shadow[x + y * 5], page.At(7 + x, 4 + y));
            const bool changed = x < 4 ? wordChanged : page.At(7 + x, 4 + y) != 0;  // 0 was unchanged
            const uint8_t expected = changed ? page.At(7 + x, 4 + y) : 0xEE;
            EXPECT_EQ(screen[7 + x + (4 + y) * 32], expected) << x << "," << y;
        }
    }
}

}  // namespace
