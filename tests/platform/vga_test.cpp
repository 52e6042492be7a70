#include "platform/vga.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Vga, DacIndexAdvancesAfterEachEntryForWritesAndReads) {
    platform::DacSetWriteIndex(254);
    const uint8_t values[6] = {1, 2, 3, 4, 5, 0x7F};
    for (uint8_t v : values) platform::DacWriteData(v);
    platform::DacWriteData(9);  // wrapped round to entry 0
    const uint8_t* dac = platform::DacEntries();
    EXPECT_EQ(dac[254 * 3], 1);
    EXPECT_EQ(dac[255 * 3 + 2], 0x3F);  // six bits only
    EXPECT_EQ(dac[0], 9);

    platform::DacSetReadIndex(254);
    EXPECT_EQ(platform::DacReadData(), 1);
    EXPECT_EQ(platform::DacReadData(), 2);
    EXPECT_EQ(platform::DacReadData(), 3);
    EXPECT_EQ(platform::DacReadData(), 4);
}

TEST(Vga, VirtualRetraceBeginsAndEndsWithinAFewReads) {
    platform::UseVirtualRetrace(true);
    int begins = 0;
    bool previous = (platform::InputStatus() & 8) != 0;
    for (int i = 0; i < 64; ++i) {
        const bool now = (platform::InputStatus() & 8) != 0;
        if (now && !previous) ++begins;
        previous = now;
    }
    EXPECT_GE(begins, 3);
}

// The real retrace (a window's) waited for as the game waits, by reading the status until it changes:
// each wait ends after a read or two, which sleep until the phase changes, where a loop reading a
// clock would read it thousands of times in the 14 ms of a frame. Three frames' waits, at most.
TEST(Vga, ALoopWaitingForTheRealRetraceReadsTheStatusOnlyAFewTimes) {
    platform::UseVirtualRetrace(false);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        int reads = 0;
        while (!(platform::InputStatus() & 8)) ++reads;
        const int into_retrace = reads;
        while (platform::InputStatus() & 8) ++reads;
        // A read past a whole phase (the machine busy) reads again, and a few such can come.
        EXPECT_LE(into_retrace, 8);
        EXPECT_LE(reads - into_retrace, 8);
    }
    platform::UseVirtualRetrace(true);
}

TEST(Vga, ModeSetClearsTheFrameAndTheStartAddress) {
    platform::BiosSetVideoMode(platform::kMode13);
    EXPECT_EQ(platform::BiosGetVideoMode(), 0x13);
    EXPECT_EQ(platform::FrameWidth(), 320);
    EXPECT_EQ(platform::FrameHeight(), 200);
    platform::VideoMemory()[100] = 5;
    platform::CrtcWrite(0x0C, 0x01);
    platform::CrtcWrite(0x0D, 0x40);
    EXPECT_EQ(platform::PresentationOffset(), 0x140u * 4);
    platform::BiosSetVideoMode(platform::kMode13);
    EXPECT_EQ(platform::VideoMemory()[100], 0);
    EXPECT_EQ(platform::PresentationOffset(), 0u);
    platform::BiosSetVideoMode(platform::kTextMode);
    EXPECT_EQ(platform::FrameWidth(), 0);
}

TEST(Vga, VesaWindowShowsOneBankOfTheWholeFrame) {
    ASSERT_EQ(platform::VesaSetMode(0x101), platform::kVesaOk);
    EXPECT_EQ(platform::FrameWidth(), 640);
    EXPECT_EQ(platform::FrameHeight(), 480);
    platform::VideoMemory()[10] = 1;  // bank 0
    ASSERT_EQ(platform::VesaSetWindow(0, 1), platform::kVesaOk);
    EXPECT_EQ(platform::VideoMemory()[10], 0);
    platform::VideoMemory()[10] = 2;                              // bank 1
    ASSERT_EQ(platform::VesaSetWindow(0, 4), platform::kVesaOk);  // last bank, partly filled
    platform::VideoMemory()[0] = 3;
    const uint8_t* frame = platform::FramePixels();
    EXPECT_EQ(frame[10], 1);
    EXPECT_EQ(frame[65536 + 10], 2);
    EXPECT_EQ(frame[4 * 65536], 3);
    EXPECT_EQ(platform::VesaWindowMoves(), 2u);
    EXPECT_NE(platform::VesaSetWindow(0, 5), platform::kVesaOk);  // past the frame
    EXPECT_NE(platform::VesaSetMode(0x102), platform::kVesaOk);   // not offered
    platform::BiosSetVideoMode(platform::kTextMode);
}

}  // namespace
