/*
 * Checks palette writes against the DAC contents that the platform layer reports, fades on a
 * hand-driven clock, remap tables and colour arithmetic. The display tests share global state,
 * above all PaletteShadow and the DAC counters, so they compare a counter with a saved value, not
 * with zero. Fade tests set a black palette first, then let FadeWatch drive the clock from inside
 * the fade and count visible changes. The remap and HSV tests need no display and run without a
 * fixture.
 */
#include "core/palette.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/timer.h"
#include "core/video_mode.h"
#include "platform/timer_service.h"
#include "platform/vga.h"

namespace {

class PaletteTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::UseVirtualRetrace(true);
        VideoModeSet(kVideoMode13);
    }
};

// Steps of 7 modulo 64 keep components within 0 to 63 and make neighbouring bytes differ, so no
// entry is already the white used below. Another seed shifts every byte: seeds 1 and 2 give
// palettes that differ throughout.
void Gradient(uint8_t* palette, int seed) {
    for (int i = 0; i < kPaletteBytes; ++i) palette[i] = static_cast<uint8_t>((i * 7 + seed) % 64);
}

TEST_F(PaletteTest, RepeatedSetWritesNothingAndWaitsForNoRetrace) {
    Palette palette;
    Gradient(palette, 1);
    SetDisplayPalette(palette);
    EXPECT_EQ(std::memcmp(platform::DacEntries(), palette, kPaletteBytes), 0);
    // Counters run on across tests, so only the difference from here counts.
    const uint64_t writes = platform::DacWriteCount();
    const uint64_t reads = platform::InputStatusReads();
    SetDisplayPalette(palette);
    EXPECT_EQ(platform::DacWriteCount(), writes);
    EXPECT_EQ(platform::InputStatusReads(), reads);

    // Scattered changes go through the auto-incrementing index and the explicit index alike.
    const uint8_t white[3] = {63, 63, 63};
    // Entries 5 to 7 are adjacent, 9 follows a gap, and 255 is the last one.
    for (int index : {5, 6, 7, 9, 255}) std::memcpy(palette + index * 3, white, 3);
    SetDisplayPalette(palette);
    // A changed entry costs three component writes: 5 × 3 = 15.
    EXPECT_EQ(platform::DacWriteCount(), writes + 15);
    EXPECT_EQ(PaletteChangeCount, 5);
    // The fourth change in ascending order is entry 9. Its index sits in the low byte, with the
    // three components in the bytes above it.
    EXPECT_EQ(PaletteChangeList[3], 9u | (63u << 8) | (63u << 16) | (63u << 24));
    EXPECT_EQ(std::memcmp(platform::DacEntries(), palette, kPaletteBytes), 0);
}

TEST_F(PaletteTest, AModeSetMakesTheNextSetWriteEveryEntry) {
    Palette palette;
    Gradient(palette, 2);
    SetDisplayPalette(palette);
    // The detour through text mode matters: setting mode 13 while it is current returns 1 and
    // writes nothing, as the end of this test checks.
    VideoModeSet(platform::kTextMode);
    VideoModeSet(kVideoMode13);
    const uint64_t writes = platform::DacWriteCount();
    SetDisplayPalette(palette);  // equal to what the DAC holds, written all the same
    EXPECT_EQ(platform::DacWriteCount(), writes + 768);
    EXPECT_EQ(VideoModeSet(kVideoMode13), 1);  // already set: nothing
    EXPECT_EQ(platform::DacWriteCount(), writes + 768);
}

TEST_F(PaletteTest, FadePlans) {
    struct Case {
        // tickStep is in 1/256 ticks. For 63 units in 10 ticks one unit gets 2560 / 63 = 40, and
        // seven units are the fewest that reach a whole tick: 6 × 40 = 240, 7 × 40 = 280.
        int difference, ticks, tickStep, colourStep;
    };
    const Case cases[] = {
        {63, 60, 486, 2},    // 243 a unit is under a tick: doubled
        {10, 0, 0, 11},      // no time: one step covers everything
        {0, 30, 7680, 1},    // nothing to fade
        {1, 200, 32767, 1},  // capped
        {32, 32, 256, 1},   {63, 10, 280, 7},
    };
    for (const Case& c : cases) {
        Palette target;
        std::memcpy(target, PaletteShadow, kPaletteBytes);
        // One component moves away from the shadow, so the largest difference is exactly the
        // case's. Going up when there is no room below keeps that true for whatever colours an
        // earlier test left displayed.
        target[100] =
            static_cast<uint8_t>(PaletteShadow[100] >= c.difference ? PaletteShadow[100] - c.difference
                                                                    : PaletteShadow[100] + c.difference);
        int32_t tickStep = 0, colourStep = 0;
        FadePlan(target, c.ticks, tickStep, colourStep);
        EXPECT_EQ(tickStep, c.tickStep) << c.difference << " in " << c.ticks;
        EXPECT_EQ(colourStep, c.colourStep) << c.difference << " in " << c.ticks;
    }
}

// A fade on the manual clock: the callback lets one tick pass and notes every change of the display.
struct FadeWatch {
    // The members are static because the callback is a plain function without arguments, with no
    // object to carry its state.
    static inline int calls = 0, changes = 0;
    static inline Palette last;
    // Call this right before the fade: it takes the palette shown now as the reference for the
    // first comparison.
    static void Start() {
        calls = changes = 0;
        std::memcpy(last, PaletteShadow, kPaletteBytes);
    }
    static void Callback() {
        ++calls;
        if (std::memcmp(last, PaletteShadow, kPaletteBytes) != 0) ++changes;
        std::memcpy(last, PaletteShadow, kPaletteBytes);
        // Nothing else in these tests moves the clock once the fade has begun, so time passes only
        // as fast as the fade calls back.
        platform::AdvanceClockTicks(1);
    }
};

class FadeTest : public PaletteTest {
  protected:
    // The manual clock is chosen before the timer starts at 60 ticks, and the black palette comes
    // last, when the mode is set. From black, a target component's value is also its distance.
    void SetUp() override {
        PaletteTest::SetUp();
        platform::SetClockMode(platform::ClockMode::Manual);
        TimerSystemStart(60, 0);
        Palette black = {};
        SetDisplayPalette(black);
    }
    void TearDown() override {
        TimerSystemStop();
        TickClock.Reset(false);  // as the program starts it: stopped
    }
};

TEST_F(FadeTest, FadeToTheShadowTakesOneEmptyStep) {
    Palette same;
    std::memcpy(same, PaletteShadow, kPaletteBytes);
    FadeWatch::Start();
    FadeToPalette(same, 60, FadeWatch::Callback);
    // Equal palettes end the fade after a single call; it does not sit out the 60 ticks.
    EXPECT_EQ(FadeWatch::calls, 1);
    EXPECT_EQ(FadeWatch::changes, 0);
}

TEST_F(FadeTest, SixtyTickFadeTakesThirtyTwoStepsOverSixtyTicks) {
    // The first and the last byte of the palette change, so a loop that stops short at either end
    // would show.
    Palette target = {};
    target[0] = 63;
    target[767] = 40;
    FadeWatch::Start();
    const int32_t start = TickClock.Time();
    FadeToPalette(target, 60, FadeWatch::Callback);
    // The plan for 63 units in 60 ticks is 2 units every 486/256 ticks. After 31 steps 62 units
    // are done, and the 32nd covers the last one; 32 × 486 / 256 = 60.75 ticks, hence the bounds
    // below.
    EXPECT_EQ(FadeWatch::changes, 32);
    EXPECT_EQ(std::memcmp(PaletteShadow, target, kPaletteBytes), 0);
    EXPECT_EQ(std::memcmp(platform::DacEntries(), target, kPaletteBytes), 0);
    const int32_t elapsed = TickClock.Time() - start;
    EXPECT_GE(elapsed, 60);
    EXPECT_LE(elapsed, 62);
}

TEST_F(FadeTest, ZeroTicksCoversTheDifferenceInOneStep) {
    Palette target = {};
    target[3] = 50;
    FadeWatch::Start();
    FadeToPalette(target, 0, FadeWatch::Callback);
    EXPECT_EQ(FadeWatch::changes, 1);
    // That is one call more than the fade without any difference, which made just one.
    EXPECT_EQ(FadeWatch::calls, 2);
    EXPECT_EQ(PaletteShadow[3], 50);
}

TEST_F(FadeTest, LongFadesRunTheirWholeTime) {
    // Two units over 300 ticks: a capped step of 32767 / 256 ticks each; the second step's fraction
    // passes 32767 and must not wrap.
    Palette target = {};
    target[10] = 2;
    FadeWatch::Start();
    const int32_t start = TickClock.Time();
    FadeToPalette(target, 300, FadeWatch::Callback);
    // The cap ends the fade before the 300 ticks asked for: 2 × 32767 / 256 is just under 256.
    EXPECT_GE(TickClock.Time() - start, 255);
    EXPECT_EQ(PaletteShadow[10], 2);
}

TEST_F(FadeTest, OutsideMode13TheTargetIsSetAtOnce) {
    VideoModeSet(platform::kTextMode);
    Palette target = {};
    target[5] = 33;
    FadeWatch::Start();
    FadeToPalette(target, 60, FadeWatch::Callback);
    // Without steps there is no callback, so a caller cannot count on it running at least once.
    EXPECT_EQ(FadeWatch::calls, 0);
    EXPECT_EQ(PaletteShadow[5], 33);
    VideoModeSet(kVideoMode13);
}

TEST(FadeRemap, ComponentsMoveByTheDoubledTopByteOfTheProduct) {
    // Entry 1 fades toward entry 2; entries 3 and up offer every grey, so the nearest entry names the
    // faded component exactly. The two readings of the fade differ in these rows (the doubled top
    // byte against a rounding of the whole product).
    struct Case {
        int c, t, fraction, faded;
    };
    const Case cases[] = {
        {63, 0, 200, 15},   // (63 × 100) >> 8 = 24, doubled 48
        {63, 0, 3, 63},     // f = 1: 63 >> 8 = 0
        {0, 63, 3, 2},      // −63 >> 8 = −1, doubled −2
        {0, 63, 200, 50},   // −6300 >> 8 = −25
        {40, 10, 256, 12},  // 256 counts as 255: f = 127, (30 × 127) >> 8 = 14, doubled 28
        {20, 20, 128, 20},
    };
    for (const Case& c : cases) {
        Palette palette = {};
        for (int i = 0; i < 3; ++i) {
            palette[3 + i] = static_cast<uint8_t>(c.c);
            palette[6 + i] = static_cast<uint8_t>(c.t);
        }
        // Greys 0 to 63 go to entries 10 to 73, so a table value minus 10 is the faded component.
        for (int grey = 0; grey < 64; ++grey) {
            for (int i = 0; i < 3; ++i) palette[(10 + grey) * 3 + i] = static_cast<uint8_t>(grey);
        }
        RemapTable table;
        MakeFadeRemap(palette, table, 2, c.fraction);
        // In the row of equal colours, entry 2 holds grey 20 just as entry 30 does, and 30 is
        // expected: of equally near entries the higher wins.
        EXPECT_EQ(table[1], 10 + c.faded) << c.c << " toward " << c.t << " by " << c.fraction;
        EXPECT_EQ(table[0], 0);
    }
}

TEST(FadeRemap, FractionZeroNeverMapsAnEntryToItself) {
    Palette palette;
    // Red counts through 64 values and green changes per block of 64, so the 256 colours are
    // distinct until entry 200 is overwritten.
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = static_cast<uint8_t>(i % 64);
        palette[i * 3 + 1] = static_cast<uint8_t>((i / 64) * 20);
        palette[i * 3 + 2] = 0;
    }
    std::memcpy(palette + 200 * 3, palette + 17 * 3, 3);  // 17 and 200 share a colour
    RemapTable table;
    MakeFadeRemap(palette, table, 0, 0);
    // At fraction 0 a colour does not move, and its nearest match would be itself if the search
    // did not leave it out.
    for (int i = 1; i < 256; ++i) EXPECT_NE(table[i], i);
    EXPECT_EQ(table[17], 200);
    EXPECT_EQ(table[200], 17);
    EXPECT_EQ(table[1], 2);  // red 1: 0 and 2 are equally near; the higher wins
}

TEST(FadeRemap, BuildFadeTableMatchesOnlyTheLastSixteen) {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) palette[i * 3 + k] = static_cast<uint8_t>((i * 5) % 64);
    }
    for (int i = 240; i < 256; ++i) {
        // The last sixteen entries become the greys 0, 4, 8 up to 60.
        for (int k = 0; k < 3; ++k) palette[i * 3 + k] = static_cast<uint8_t>((i - 240) * 4);
    }
    RemapTable table;
    BuildFadeTable(palette, table, 240, 0);
    EXPECT_EQ(table[0], 0);
    for (int i = 240; i < 256; ++i) EXPECT_EQ(table[i], i);
    for (int i = 1; i < 240; ++i) {
        ASSERT_GE(table[i], 240);
        const int grey = (i * 5) % 64;
        // Grey 5 gives (5 + 2) / 4 = 1, entry 241. Grey 6 lies midway between 4 and 8 and also
        // takes 241, unlike MakeFadeRemap, where ties go up. Grey 63 would give 256, so the limit
        // of 255 below is needed.
        const int want = 240 + (grey % 4 == 2 ? grey / 4 : (grey + 2) / 4);  // ties: the lower entry
        EXPECT_EQ(table[i], std::min(want, 255)) << i;
    }
    EXPECT_EQ(BuildFadeTable(nullptr, table, 0, 0), table);
}

TEST(Hsv, ExamplesAndRoundTrips) {
    int32_t h, s, v;
    RgbToHsv(63, 0, 0, h, s, v);
    EXPECT_EQ(h, 255);
    EXPECT_EQ(s, 255);
    EXPECT_EQ(v, 255);
    // Hue is a circle whose two ends are both red, though RgbToHsv reports pure red as 255.
    for (int hue : {0, 255}) {
        int32_t r, g, b;
        HsvToRgb(hue, 255, 255, r, g, b);
        EXPECT_EQ(r, 63);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    }
    RgbToHsv(0, 0, 0, h, s, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, 0);
    RgbToHsv(0, 63, 0, h, s, v);
    EXPECT_EQ(h, 85);  // a third of the way round
    RgbToHsv(0, 0, 63, h, s, v);
    EXPECT_EQ(h, 170);
    const int colours[][3] = {{63, 32, 0}, {10, 50, 20}, {5, 5, 60}, {40, 40, 40}, {63, 0, 63}, {1, 2, 3}};
    for (const auto& c : colours) {
        RgbToHsv(c[0], c[1], c[2], h, s, v);
        int32_t r, g, b;
        HsvToRgb(h, s, v, r, g, b);
        // Components go through a 0 to 255 scale and back to 0 to 63, so the round trip is allowed
        // to be off by one.
        EXPECT_NEAR(r, c[0], 1);
        EXPECT_NEAR(g, c[1], 1);
        EXPECT_NEAR(b, c[2], 1);
    }
    // Halves round up: 7 / 2 = 3.5 gives 4 and 6 / 4 = 1.5 gives 2, while 1.25 drops to 1.
    EXPECT_EQ(RoundDiv(7, 2), 4u);
    EXPECT_EQ(RoundDiv(6, 4), 2u);
    EXPECT_EQ(RoundDiv(5, 4), 1u);
    EXPECT_EQ(Min16(0x10005, 3), 3);
    EXPECT_EQ(Max16(0xFFFF, 1), 1);  // the low half of 0xFFFF is −1
}

}  // namespace
