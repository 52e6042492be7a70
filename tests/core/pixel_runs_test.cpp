#include "core/pixel_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Each fast row is run against its plain form over widths 1 to 70, and the long rows that take the
// wide paths, at every source and destination alignment, on buffers with guard bytes around the row,
// so that a byte written past either end or a tail block handled wrongly shows as a difference
// somewhere in the buffer.
std::vector<int> Widths() {
    std::vector<int> widths;
    for (int width = 1; width <= 70; ++width) widths.push_back(width);
    for (int width = kWideRowBytes - 6; width <= kWideRowBytes + 40; ++width) widths.push_back(width);
    for (const int width : {320, 383, 384, 385, 640}) widths.push_back(width);
    return widths;
}
constexpr int kAlignments = 16;
// The buffer a row of that width is tested in.
size_t BufferFor(int width) { return static_cast<size_t>(width) + 2 * kAlignments + 16; }

using Bytes = std::vector<uint8_t>;

Bytes Random(std::mt19937& random, int zeroEvery, size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random() % 255 + 1);
        if (zeroEvery && random() % zeroEvery == 0) b = 0;
    }
    return bytes;
}

template <typename Fast, typename Plain>
void ExpectRowsAgree(Fast fast, Plain plain, int zeroEvery) {
    std::mt19937 random(static_cast<uint32_t>(zeroEvery + 1));
    for (const int width : Widths()) {
        const Bytes source = Random(random, zeroEvery, BufferFor(width));
        const Bytes before = Random(random, 0, BufferFor(width));
        // Long rows differ from the short ones only in their bulk: a few alignments serve for them.
        const int step = width > 70 ? 5 : 1;
        for (int from = 0; from < kAlignments; from += step) {
            for (int to = 0; to < kAlignments; to += step) {
                Bytes expected = before;
                Bytes got = before;
                plain(source.data() + from, expected.data() + to + 8, width);
                fast(source.data() + from, got.data() + to + 8, width);
                ASSERT_EQ(got, expected) << "width " << width << " from " << from << " to " << to;
            }
        }
    }
}

TEST(PixelRuns, FastRowsMatchThePlainRowsAtEveryWidthAndAlignment) {
    const auto plainCopy = [](const uint8_t* s, uint8_t* d, int32_t n) { CopyRowScalar(d, s, n); };
    ExpectRowsAgree([](const uint8_t* s, uint8_t* d, int32_t n) { CopyRow(d, s, n); }, plainCopy, 0);
    ExpectRowsAgree([](const uint8_t* s, uint8_t* d, int32_t n) { CopyRows(d, n, s, n, n, 1); }, plainCopy,
                    0);
    for (const int zeroEvery : {1, 2, 4, 64}) {  // 1: all transparent
        ExpectRowsAgree(TransparentRow, TransparentRowScalar, zeroEvery);
        ExpectRowsAgree(TransparentRowNarrow, TransparentRowScalar, zeroEvery);
        ExpectRowsAgree(TransparentRowForward, TransparentRowScalar, zeroEvery);
        ExpectRowsAgree(TransparentRowBackward, TransparentRowScalar, zeroEvery);
        ExpectRowsAgree([](const uint8_t* s, uint8_t* d, int32_t n) { TransparentRows(d, n, s, n, n, 1); },
                        TransparentRowScalar, zeroEvery);
    }
}

// Blocks of several rows at pitches wider than the rows, and contiguous ones.
TEST(PixelRuns, BlockCopiesMatchRowByRowCopies) {
    std::mt19937 random(7);
    for (const int width : {1, 7, 8, 15, 16, 17, 24, 32, 33, 64, 127, 128, 200}) {
        for (const int extra : {0, 3, 16}) {
            const int pitch = width + extra;
            const int rows = 5;
            Bytes source(static_cast<size_t>(pitch) * rows + 16);
            for (auto& b : source) b = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
            Bytes before(source.size());
            for (auto& b : before) b = static_cast<uint8_t>(random());
            Bytes expectedCopy = before, gotCopy = before, expectedClear = before, gotClear = before;
            for (int r = 0; r < rows; ++r) {
                CopyRowScalar(expectedCopy.data() + r * pitch + 1, source.data() + r * pitch + 2, width);
                TransparentRowScalar(source.data() + r * pitch + 2, expectedClear.data() + r * pitch + 1,
                                     width);
            }
            CopyRows(gotCopy.data() + 1, pitch, source.data() + 2, pitch, width, rows);
            TransparentRows(gotClear.data() + 1, pitch, source.data() + 2, pitch, width, rows);
            EXPECT_EQ(gotCopy, expectedCopy) << width << " " << pitch;
            EXPECT_EQ(gotClear, expectedClear) << width << " " << pitch;
        }
    }
}

// The changed-bytes row: words that match the shadow are left alone on the destination, whatever
// it shows there, so the destination starts different from both source and shadow.
template <typename Fast>
void ExpectShadowRowsAgree(Fast fast) {
    std::mt19937 random(3);
    for (const int equalEvery : {1, 2, 5, 1000}) {  // 1: nothing changed
        for (const int width : Widths()) {
            for (int from = 0; from<kAlignments; from += width> 70 ? 5 : 1) {
                const int to = (from * 7) % kAlignments;
                const Bytes source = Random(random, 0, BufferFor(width));
                Bytes shadow = Random(random, 0, BufferFor(width));
                for (size_t i = 0; i + 4 <= BufferFor(width); i += 4) {
                    if (random() % equalEvery == 0) {
                        for (size_t k = i; k < i + 4; ++k) shadow[k] = source[k];
                    }
                }
                if (random() % 2) shadow[from + width / 2] = source[from + width / 2];  // one equal byte
                const Bytes screen = Random(random, 0, BufferFor(width));
                Bytes expectedShadow = shadow, gotShadow = shadow;
                Bytes expectedScreen = screen, gotScreen = screen;
                ShadowRowScalar(source.data() + from, expectedScreen.data() + to,
                                expectedShadow.data() + from, width);
                fast(source.data() + from, gotScreen.data() + to, gotShadow.data() + from, width);
                ASSERT_EQ(gotScreen, expectedScreen) << "width " << width << " from " << from;
                ASSERT_EQ(gotShadow, expectedShadow) << "width " << width << " from " << from;
            }
        }
    }
}

TEST(PixelRuns, ChangedBytesRowMatchesThePlainRowForEveryMixOfEqualWords) {
    ExpectShadowRowsAgree(ShadowRow);
}

// Each register width of the long changed-bytes rows that this processor has, at every width (the
// rows pick only the widest).
TEST(PixelRuns, ChangedBytesRowInEveryRegisterWidthMatchesThePlainRow) {
    for (const auto registers : {RowRegisters::Bytes16, RowRegisters::Bytes32, RowRegisters::Bytes64}) {
        if (!RowRegistersAvailable(registers)) continue;
        SCOPED_TRACE(static_cast<int>(registers));
        ExpectShadowRowsAgree([registers](const uint8_t* s, uint8_t* d, uint8_t* shadow, int32_t n) {
            ShadowRowTail(s, d, shadow, ShadowRowWideIn(registers, s, d, shadow, n), n);
        });
    }
}

}  // namespace
