/*
 * Checks the XOR delta decoder in its two forms, one over a flat buffer and one over a rectangle
 * inside a wider pixel view. Deltas are written out byte by byte, applied to a buffer of known
 * content, and the result is compared with bytes worked out by hand. The flat tests cover each
 * command form and damaged input. The view tests cover what the rectangle adds: wrapping at the
 * row end, the store mode, and the stop after the last row.
 */
#include "core/xor_delta.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the buffer by value, so the caller's bytes stay as they were and can be compared with the
// result.
Bytes ApplyToBuffer(Bytes buffer, const Bytes& delta) {
    XorDeltaToBuffer(buffer.data(), buffer.size(), delta.data(), delta.size());
    return buffer;
}

// The factor 13 is odd, so 256 successive bytes all differ before the pattern repeats, and a byte
// written at a wrong offset shows up.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    return bytes;
}

}  // namespace

TEST(XorDeltaToBuffer, HandMadeCommands) {
    struct Case {
        const char* name;
        Bytes delta;
        Bytes expected;  // applied to 8 bytes of 0x0F
    };
    // The cases spell out the command bytes: 0x00 is a fill (count, value), 0x01 to 0x7F a literal
    // of that many bytes, 0x81 to 0xFF a skip by the low seven bits. 0x80 takes a little-endian
    // word: zero ends the delta, a clear top bit skips, top bits 10 give a literal and 11 a fill,
    // with the count in the low 14 bits. In "long fill", 0x81 skips one byte, then 04 C0 reads as
    // 0xC004, a fill of four, and 0x0F ^ 0x0F gives 0x00.
    const std::vector<Case> cases = {
        {"end at the start changes nothing", {0x80, 0x00, 0x00, 0x02, 0xFF, 0xFF}, Bytes(8, 0x0F)},
        {"short fill", {0x00, 0x03, 0xF0, 0x80, 0, 0}, {0xFF, 0xFF, 0xFF, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"short literal", {0x02, 0x01, 0x02, 0x80, 0, 0}, {0x0E, 0x0D, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"short skip", {0x85, 0x01, 0xFF, 0x80, 0, 0}, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0x0F, 0x0F}},
        {"long skip",
         {0x80, 0x06, 0x00, 0x01, 0xFF, 0x80, 0, 0},
         {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0x0F}},
        {"long literal",
         {0x80, 0x02, 0x80, 0x10, 0x20, 0x80, 0, 0},
         {0x1F, 0x2F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"long fill",
         {0x81, 0x80, 0x04, 0xC0, 0x0F, 0x80, 0, 0},
         {0x0F, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F}},
        {"no end code stops at the delta's end",
         {0x87, 0x01, 0x01},
         {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0E}},
        // Damaged deltas end where the damage starts.
        {"literal past the buffer",
         {0x01, 0x01, 0x87, 0x02, 0x01, 0x01},
         {0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"fill past the buffer",
         {0x01, 0x01, 0x00, 0x08, 0x01},
         {0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"long fill past the buffer",
         {0x01, 0x01, 0x80, 0x00, 0xFF, 0x01},
         {0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"literal past the delta",
         {0x01, 0x01, 0x05, 0x01},
         {0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {"truncated long command",
         {0x01, 0x01, 0x80, 0x05},
         {0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
    };
    // Each case starts from a fresh buffer, and EXPECT lets the later cases run after a failure,
    // with the name telling them apart.
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyToBuffer(Bytes(8, 0x0F), c.delta), c.expected) << c.name;
    }
}

TEST(XorDeltaToView, SkipsWrapRowsAndChangesOnlyTheRectangle) {
    constexpr int kWidth = 4;
    constexpr int kPitch = 320;
    Bytes view(kPitch * 3, 0);
    // A skip of 6 from the first byte lands on the third byte of the second row.
    const Bytes delta = {0x86, 0x01, 0x55, 0x80, 0x00, 0x00};
    // With width 4, the skip of 6 uses up the four bytes of row 0 and two of row 1, which is view
    // index 322. The last argument, false, selects XOR.
    XorDeltaToView(view.data(), delta.data(), delta.size(), kWidth, kPitch, 3, false);
    EXPECT_EQ(view[kPitch + 2], 0x55);
    for (size_t i = 0; i < view.size(); ++i) {
        if (i != kPitch + 2) {
            ASSERT_EQ(view[i], 0) << i;
        }
    }

    // A literal that runs over the row end continues at the next row start; a long skip wraps
    // several rows at once.
    Bytes second(kPitch * 4, 0);
    // Skip 3, literal 1 2 3, long skip 6, fill two bytes with 9, end. The literal covers rectangle
    // positions 3 to 5, and the long skip leads to position 12, which is row 3, column 0 at width
    // 4.
    const Bytes wrapping = {0x83, 0x03, 1, 2, 3, 0x80, 0x06, 0x00, 0x00, 0x02, 9, 0x80, 0x00, 0x00};
    XorDeltaToView(second.data(), wrapping.data(), wrapping.size(), kWidth, kPitch, 4, false);
    EXPECT_EQ(second[3], 1);
    EXPECT_EQ(second[kPitch + 0], 2);
    EXPECT_EQ(second[kPitch + 1], 3);
    EXPECT_EQ(second[3 * kPitch + 0], 9);  // 3 + 3 + 6 bytes on: row 3, column 0
    EXPECT_EQ(second[3 * kPitch + 1], 9);
    EXPECT_EQ(second[3 * kPitch + 2], 0);
    EXPECT_EQ(second[2 * kPitch + 0], 0);
    EXPECT_EQ(second[4], 0);  // the gutter right of the first row
}

TEST(XorDeltaToView, StoreModeWritesInsteadOfXoring) {
    Bytes view(16, 0xF0);
    // Fill two with 0x0A, literal 01 02, then the word 0xC002 fills two with 0x0B. Six of the 16
    // bytes change and the rest keep 0xF0.
    const Bytes delta = {0x00, 0x02, 0x0A, 0x02, 0x01, 0x02, 0x80, 0x02, 0xC0, 0x0B, 0x80, 0x00, 0x00};
    XorDeltaToView(view.data(), delta.data(), delta.size(), 8, 8, 2, true);
    const Bytes expected = {0x0A, 0x0A, 0x01, 0x02, 0x0B, 0x0B, 0xF0, 0xF0,
                            0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    EXPECT_EQ(view, expected);
    Bytes xored(16, 0xF0);
    XorDeltaToView(xored.data(), delta.data(), delta.size(), 8, 8, 2, false);
    // The same delta without store mode combines with the background: 0xF0 ^ 0x0A is 0xFA.
    EXPECT_EQ(xored[0], 0xFA);
}

TEST(XorDeltaToView, StopsAtTheLastRow) {
    // The view holds three rows but the decoder is told of two, so the third row reveals a write
    // below the rectangle.
    Bytes view(3 * 8, 0);
    // Two rows of width 4 at pitch 8: a skip to the second row, then a fill of 5 that would cross
    // below it.
    const Bytes delta = {0x84, 0x00, 0x05, 0x77, 0x80, 0x00, 0x00};
    XorDeltaToView(view.data(), delta.data(), delta.size(), 4, 8, 2, false);
    // Only four bytes are left in the second row, so the fill of 5 is dropped whole and not
    // shortened to four.
    EXPECT_EQ(view, Bytes(3 * 8, 0));
    // A fill of 4 ends exactly at the last column of the last row. The one-byte literal after it
    // has no row left, so view[16] must stay zero.
    const Bytes fits = {0x84, 0x00, 0x04, 0x77, 0x01, 0x01};
    XorDeltaToView(view.data(), fits.data(), fits.size(), 4, 8, 2, false);
    EXPECT_EQ(view[8], 0x77);
    EXPECT_EQ(view[11], 0x77);
    EXPECT_EQ(view[12], 0);
    EXPECT_EQ(view[16], 0);
}

TEST(XorDeltaToBuffer, AppliedTwiceRestoresTheBuffer) {
    const Bytes original = Pattern(300);
    // A fill of 255, then the word 0x8010 for a literal of 16: 271 of the 300 bytes change.
    const Bytes delta = {0x00, 0xFF, 0x5A, 0x80, 0x10, 0x80, 1,  2,  3,  4,    5, 6, 7,
                         8,    9,    10,   11,   12,   13,   14, 15, 16, 0x80, 0, 0};
    const Bytes once = ApplyToBuffer(original, delta);
    // Without this check a delta that did nothing would pass the comparison below.
    EXPECT_NE(once, original);
    EXPECT_EQ(ApplyToBuffer(once, delta), original);
}
