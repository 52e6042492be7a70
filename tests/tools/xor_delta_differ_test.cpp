/*
 * Checks the delta encoder by round trip: it diffs two frames, applies the result to a copy of the
 * first and expects the second. Seeded generators build the frame pairs, so a failing case repeats
 * exactly. A small parser walks the encoded bytes on its own, letting the first test show that the
 * encoder emits each command form. The second test repeats the trip on rows with padding between
 * them, in both XOR and store mode.
 */
#include "tools/lib/xor_delta_differ.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/xor_delta.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The command forms of a delta, read independently of the decoder.
std::set<std::string> CommandForms(const Bytes& delta) {
    std::set<std::string> forms;
    size_t i = 0;
    while (i < delta.size()) {
        const uint8_t c = delta[i];
        if (c == 0) {
            forms.insert("short fill");
            i += 3;
        } else if (c < 0x80) {
            forms.insert("short literal");
            // The byte is itself the literal's length, so 5 means five data bytes follow and the
            // step is 6.
            i += 1 + c;
        } else if (c > 0x80) {
            forms.insert("short skip");
            i += 1;
        } else {
            // After 0x80 comes a little-endian word whose top bits choose the form: 0x8005 is a
            // literal of 5 bytes, while 0xC005 is a fill followed by a single value byte.
            const uint16_t w = static_cast<uint16_t>(delta[i + 1] | delta[i + 2] << 8);
            i += 3;
            if (w == 0) {
                forms.insert("end");
            } else if (w < 0x8000) {
                forms.insert("long skip");
            } else if (w < 0xC000) {
                forms.insert("long literal");
                i += w - 0x8000;
            } else {
                forms.insert("long fill");
                i += 1;
            }
        }
    }
    return forms;
}

// Two frames that differ in every way a delta can describe.
void FramePair(size_t size, uint32_t seed, Bytes& from, Bytes& to) {
    std::mt19937 random(seed);
    from.resize(size);
    for (uint8_t& b : from) b = static_cast<uint8_t>(random());
    to = from;
    size_t i = 0;
    while (i < size) {
        // Clipping to what is left makes the last run end exactly at size. Runs can reach 600
        // bytes, well past the 127 a short literal can hold.
        const size_t length = std::min<size_t>(size - i, 1 + random() % 600);
        switch (random() % 4) {
            case 0: break;  // unchanged
            case 1:         // one new value
                // A constant XOR difference gives the encoder a run that one fill can cover,
                // though the bytes themselves are random.
                for (size_t k = 0; k < length; ++k) to[i + k] = static_cast<uint8_t>(from[i + k] ^ 0x5A);
                break;
            case 2:  // new bytes
                // The mask lies in 1 to 255, never 0, so every byte of the run really changes.
                for (size_t k = 0; k < length; ++k)
                    to[i + k] = static_cast<uint8_t>(from[i + k] ^ (1 + random() % 255));
                break;
            default:  // flattened to one colour
                for (size_t k = 0; k < length; ++k) to[i + k] = 7;
                break;
        }
        i += length;
    }
}

}  // namespace

TEST(XorDeltaDiffer, RoundTripsBuffersAndUsesEveryForm) {
    std::set<std::string> forms;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Bytes from;
        Bytes to;
        FramePair(64000, seed, from, to);
        const Bytes delta = XorDeltaDiff(from.data(), to.data(), from.size());
        Bytes applied = from;
        XorDeltaToBuffer(applied.data(), applied.size(), delta.data(), delta.size());
        EXPECT_EQ(applied, to) << seed;
        const std::set<std::string> used = CommandForms(delta);
        forms.insert(used.begin(), used.end());
    }
    // Long unchanged stretches need more than one long skip.
    Bytes from(100000, 1);
    Bytes to = from;
    // A long skip covers at most 0x7FFF, or 32767 bytes. Three reach 98301, so the 99999 unchanged
    // bytes need a fourth.
    to[99999] = 2;
    const Bytes delta = XorDeltaDiff(from.data(), to.data(), from.size());
    XorDeltaToBuffer(from.data(), from.size(), delta.data(), delta.size());
    EXPECT_EQ(from, to);
    EXPECT_EQ(forms, (std::set<std::string>{"short fill", "short literal", "short skip", "end", "long skip",
                                            "long literal", "long fill"}));
    // Identical buffers must give the end command alone, with no skip before it.
    EXPECT_EQ(XorDeltaDiff(to.data(), to.data(), to.size()), (Bytes{0x80, 0, 0}));
}

TEST(XorDeltaDiffer, RoundTripsAPitchedViewAndLeavesTheGuttersAlone) {
    constexpr int kWidth = 48;
    constexpr int kPitch = 64;
    constexpr int kHeight = 40;
    Bytes packedFrom;
    Bytes packedTo;
    FramePair(kWidth * kHeight, 9, packedFrom, packedTo);
    Bytes from(kPitch * kHeight, 0xCC);
    Bytes to(kPitch * kHeight, 0x33);  // different gutters that the delta must not carry
    for (int row = 0; row < kHeight; ++row) {
        std::copy_n(packedFrom.begin() + row * kWidth, kWidth, from.begin() + row * kPitch);
        std::copy_n(packedTo.begin() + row * kWidth, kWidth, to.begin() + row * kPitch);
    }
    for (const XorDeltaMode mode : {XorDeltaMode::kXor, XorDeltaMode::kStore}) {
        const Bytes delta = XorDeltaDiffView(from.data(), to.data(), kWidth, kPitch, kHeight, mode);
        Bytes view = from;
        XorDeltaToView(view.data(), delta.data(), delta.size(), kWidth, kPitch, kHeight,
                       mode == XorDeltaMode::kStore);
        for (int i = 0; i < kPitch * kHeight; ++i) {
            const bool gutter = i % kPitch >= kWidth;
            // With a pitch of 64, index 50 is gutter and must keep 0xCC, while index 64 starts row
            // 1.
            ASSERT_EQ(view[i], gutter ? 0xCC : to[i]) << i;
        }
    }
    // A store-mode delta paints the changed bytes onto any background.
    const Bytes store =
        XorDeltaDiff(packedFrom.data(), packedTo.data(), packedFrom.size(), XorDeltaMode::kStore);
    // Skipped bytes keep what the canvas holds, so it must start as the old frame to match the new
    // one in full.
    Bytes canvas = packedFrom;
    XorDeltaToView(canvas.data(), store.data(), store.size(), kWidth, kWidth, kHeight, true);
    EXPECT_EQ(canvas, packedTo);
}
