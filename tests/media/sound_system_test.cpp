/*
 * Checks the sound system from the choice of a tracker to the samples that leave the mixer. The
 * SoundTest cases play encoded AUD data through SamplePlay, then look at the shared Trackers
 * table, the driver's handles or the captured left and right channels. Restart sets the system up
 * afresh, with a chosen number of trackers, so that one setup does not colour the next. The last
 * case hands the clock to the real timer thread and polls until the sample is over.
 */
#include "media/sound_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/byte_order.h"
#include "core/timer.h"
#include "media/sound_stream.h"
#include "platform/sound_kit.h"
#include "platform/timer_service.h"
#include "tests/media/sound_fixture.h"
#include "tests/support/tick_clock.h"

namespace {

// At 22,050 Hz, 200,000 mono samples last about nine seconds, so a tracker that plays this stays
// busy through a whole test unless something stops it.
std::vector<uint8_t> LongSample() { return EncodeAud(ConstantPcm(200000, 1, 1000), AudCodec::Raw); }

}  // namespace

TEST(SoundStartTest, CardZeroRegistersTheTickAndOpensNoDriver) {
    const KeptClockMode clock(platform::ClockMode::Manual);
    ASSERT_TRUE(TimerSystemStart(60, 1));
    EXPECT_EQ(SoundStart(0, -1, -1, -1, kOutputRate, 16, 5, false), 0);
    EXPECT_EQ(SoundDriverHandle(), -1);
    // Compared as a difference, because the tick count need not be 0 when the test begins.
    const uint32_t before = SystemClockTicks();
    platform::AdvanceClockTicks(3, 60);
    EXPECT_EQ(SystemClockTicks() - before, 3u);

    const std::vector<uint8_t> sample = EncodeAud(ConstantPcm(100, 1, 5), AudCodec::Raw);
    EXPECT_EQ(SamplePlay(sample.data(), 10, 255, 0), -1);
    EXPECT_FALSE(TrackerBusy(0));
    EXPECT_FALSE(SamplePlaying(sample.data()));
    EXPECT_EQ(LoadSampleFile("ANY.AUD"), nullptr);
    EXPECT_EQ(AudioFileStream("ANY.AUD", 255, 0), -1);
    // The volume setters and the length work without a driver.
    EXPECT_EQ(SetScoreVolume(300), 255);
    // Each call returns the volume set before it, and only the low byte is kept: 300 & 255 = 44,
    // which this second call hands back.
    EXPECT_EQ(SetScoreVolume(0), 300 & 255);
    SoundStop();
    TimerSystemStop();
}

TEST_F(SoundTest, TrackersByPriority) {
    // With three trackers, three plays at priority 10 fill the table and the next one has to
    // compete for a place.
    Restart(3);
    const std::vector<uint8_t> sample = LongSample();
    EXPECT_EQ(SamplePlay(sample.data(), 10, 255, 0), 2);  // free trackers from the last one down
    EXPECT_EQ(SamplePlay(sample.data(), 10, 255, 0), 1);
    EXPECT_EQ(SamplePlay(sample.data(), 10, 255, 0), 0);
    EXPECT_EQ(SamplePlay(sample.data(), 5, 255, 0), -1);
    // Displacement reuses tracker 0 for the new sound, so the old handle is kept here to ask the
    // driver whether the first sound really ended.
    const int oldHandle = Trackers[0].driverHandle;
    EXPECT_EQ(SamplePlay(sample.data(), 10, 255, 0), 0);  // equal priority displaces, from 0 up
    EXPECT_TRUE(platform::SoundSampleDone(DriverHandle, oldHandle));
    EXPECT_TRUE(SamplePlaying(sample.data()));
    TrackerStop(1);
    EXPECT_EQ(Trackers[1].priority, 0);
    EXPECT_FALSE(TrackerBusy(1));
    SampleStop(sample.data());  // the first tracker that holds it
    EXPECT_FALSE(TrackerBusy(0));
    EXPECT_TRUE(TrackerBusy(2));
}

TEST_F(SoundTest, AStreamsFreeTrackerIsPassedOverOnce) {
    const std::vector<uint8_t> sample = LongSample();
    for (int i = 0; i < 5; ++i) SamplePlay(sample.data(), 10, 255, 0);
    TrackerStop(4);
    TrackerStop(2);
    Trackers[4].flags |= kTrackerStreamOwned;  // it last played a stream
    // Cleared so that the pass-over is still to be spent, whatever the allocations before it did.
    TrackerPassOver = false;
    // The search runs from tracker 4 down. Tracker 4 is free but marked, so the first call skips
    // it and returns 2; with the pass-over spent, the second call takes 4 and clears its mark.
    EXPECT_EQ(AllocateTracker(10), 2);
    EXPECT_EQ(AllocateTracker(10), 4);
    EXPECT_FALSE(Trackers[4].Is(kTrackerStreamOwned));
}

TEST_F(SoundTest, PitchStepAndPan) {
    const std::vector<uint8_t> slow = EncodeAud(ConstantPcm(5000, 1, 100, 11025), AudCodec::Raw);
    const int t = SamplePlay(slow.data(), 10, 255, 0);
    // The step is a 16.16 fraction of the output rate: 11,025 / 22,050 = 0.5, which is 0x8000. A
    // sample already at the output rate needs no rate conversion.
    EXPECT_EQ(Trackers[t].pitchStep, 0x8000u);
    EXPECT_TRUE(Trackers[t].driverFlags & platform::kSoundFlagRateConversion);
    const std::vector<uint8_t> normal = EncodeAud(ConstantPcm(5000, 1, 100), AudCodec::Raw);
    const int u = SamplePlay(normal.data(), 10, 255, 0);
    EXPECT_FALSE(Trackers[u].driverFlags & platform::kSoundFlagRateConversion);
    const std::vector<uint8_t> narrow = EncodeAud(ConstantPcm(5000, 1, 100), AudCodec::Delta8);
    EXPECT_TRUE(Trackers[SamplePlay(narrow.data(), 10, 255, 0)].driverFlags &
                platform::kSoundFlagWidthConversion);

    // With the sides reversed, a pan of +0x4000 becomes kit pan 0x4000: full left, half right.
    // A stereo sample is not panned.
    Restart(5, true);
    const std::vector<uint8_t> mono = EncodeAud(ConstantPcm(100, 1, 8192), AudCodec::Raw);
    SamplePlay(mono.data(), 10, 255, 0x4000);
    Run(1);
    EXPECT_EQ(CapturedLeft()[0], 8192);
    EXPECT_EQ(CapturedRight()[0], 4096);
    Restart(5, true);
    const std::vector<uint8_t> stereo = EncodeAud(ConstantPcm(100, 2, 8192), AudCodec::Raw);
    SamplePlay(stereo.data(), 10, 255, 0x4000);
    Run(1);
    EXPECT_EQ(CapturedLeft()[0], 8192);
    EXPECT_EQ(CapturedRight()[0], 8192);
}

TEST_F(SoundTest, FadeLowersTheVolumeEveryTickAndTheServiceStopsIt) {
    const std::vector<uint8_t> sample = LongSample();
    const int t = SamplePlay(sample.data(), 10, 255, 0);
    FadeTracker(t, 60);
    // Volume 255 is held as 255 * 128 = 32640. The step is 32640 / 60 + 1 = 545, one above the
    // even share of 544.
    EXPECT_EQ(Trackers[t].volume, 32640u);
    EXPECT_EQ(Trackers[t].fadeStep, 545u);
    for (int i = 0; i < 59; ++i) SoundMaintenance();
    // 59 steps take off 32155 and leave 485. That is less than one step, so the sixtieth has to
    // end at 0 and not wrap the unsigned volume.
    EXPECT_EQ(Trackers[t].volume, 32640u - 59 * 545);
    SoundMaintenance();
    EXPECT_EQ(Trackers[t].volume, 0u);
    // SoundMaintenance only lowers the volume; the silent tracker counts as busy until
    // SoundService runs.
    EXPECT_TRUE(TrackerBusy(t));
    SoundService();
    EXPECT_FALSE(TrackerBusy(t));

    const int u = SamplePlay(sample.data(), 10, 255, 0);
    // A fade over zero ticks stops the tracker at once, with no wait for SoundService.
    FadeTracker(u, 0);
    EXPECT_FALSE(TrackerBusy(u));
}

TEST(SampleLengthTicks, FromTheHeader) {
    struct Case {
        uint32_t unpacked;
        uint8_t flags;
        int32_t rate;
        int32_t ticks;
    };
    // The unpacked size is in bytes: 44,100 bytes of 16-bit mono are 22,050 samples, one second or
    // 60 ticks, and stereo halves that to 30.
    const Case cases[] = {
        {44100, kAudFlag16Bit, 22050, 60},
        {44100, kAudFlag16Bit | kAudFlagStereo, 22050, 30},
        {22050, 0, 22050, 60},
        {100, 0, 50, 100},  // a rate below 60: no division
    };
    for (const Case& c : cases) {
        uint8_t header[kAudHeaderSize] = {};
        WriteAudHeader(header, {c.rate, 0, c.unpacked, c.flags, 0});
        EXPECT_EQ(SampleLengthTicks(header), c.ticks) << c.unpacked;
    }
    EXPECT_EQ(SampleLengthTicks(nullptr), 0);
}

TEST_F(SoundTest, PlayedSamplesReachTheOutputExactly) {
    struct Case {
        AudCodec codec;
        int channels;
        int bits;
    };
    const Case cases[] = {
        {AudCodec::Adpcm, 1, 16}, {AudCodec::Adpcm, 2, 16}, {AudCodec::Delta8, 1, 8}, {AudCodec::Raw, 2, 8}};
    for (const Case& c : cases) {
        Restart(5);
        const std::vector<uint8_t> file = EncodeAud(SinePcm(10000, c.channels, c.bits), c.codec);
        PcmSound decoded;
        // ADPCM is lossy, so the expected values come from decoding the same file and not from the
        // sine that went into it.
        ASSERT_TRUE(DecodeAudFile(file, &decoded));
        const std::vector<int16_t> expected = PcmToSigned16(decoded);
        const int t = SamplePlay(file.data(), 10, 255, 0);
        ASSERT_NE(t, -1);
        ASSERT_TRUE(RunUntilIdle(t));
        const std::vector<int16_t> left = CapturedLeft();
        const std::vector<int16_t> right = CapturedRight();
        ASSERT_GE(left.size(), 10000u);
        for (size_t i = 0; i < 10000; ++i) {
            // Mono reads index i for both sides; stereo reads 2i for the left and 2i + 1 for the
            // right.
            ASSERT_EQ(left[i], expected[c.channels * i]) << i;
            ASSERT_EQ(right[i], expected[c.channels * i + c.channels - 1]) << i;
        }
        EXPECT_EQ(left[10000], 0);
    }
}

TEST_F(SoundTest, ReadSampleKeepsOnlyTheBytesThatWereRead) {
    // The header claims 100,000 data bytes; the file holds 3,000.
    std::vector<uint8_t> file = EncodeAud(ConstantPcm(1500, 1, 700), AudCodec::Raw);
    WriteLittle32(file.data() + 2, 100000);
    WriteHostFile("SHORT.AUD", file);
    void* sample = LoadSampleFile("SHORT.AUD");
    ASSERT_NE(sample, nullptr);
    // 1,500 samples of 16 bits are 3,000 bytes. The loader puts that count in place of the claimed
    // 100,000, so playback ends where the data does.
    EXPECT_EQ(ReadLittle32(static_cast<uint8_t*>(sample) + 2), 3000u);
    const int t = SamplePlay(sample, 10, 255, 0);
    ASSERT_TRUE(RunUntilIdle(t));
    EXPECT_EQ(CapturedLeft()[1499], 700);
    EXPECT_EQ(CapturedLeft()[1500], 0);
    SoundStop();  // lets the sample go before it is freed
    FreeSample(sample);
    Restart(5);

    // Into a buffer of 1,000 bytes: 988 data bytes.
    std::vector<uint8_t> buffer(1000);
    EXPECT_EQ(LoadSampleInto("SHORT.AUD", buffer.data(), 1000), 1000);
    // The header takes 12 of the 1,000 bytes and leaves 988 for data, while the return value
    // counts both.
    EXPECT_EQ(ReadLittle32(buffer.data() + 2), 988u);
    EXPECT_EQ(LoadSampleInto("MISSING.AUD", buffer.data(), 1000), 0);
    EXPECT_EQ(LoadSampleInto("SHORT.AUD", nullptr, 1000), 0);
    EXPECT_EQ(LoadSampleFile("MISSING.AUD"), nullptr);
    EXPECT_EQ(LoadSampleFile(nullptr), nullptr);
}

TEST_F(SoundTest, ASampleOfNoDataDoesNotPlay) {
    const std::vector<uint8_t> empty = EncodeAud(ConstantPcm(0, 1, 0), AudCodec::Adpcm);
    EXPECT_EQ(SamplePlay(empty.data(), 10, 255, 0), -1);
    EXPECT_EQ(SamplePlay(nullptr, 10, 255, 0), -1);
}

TEST_F(SoundTest, ASampleEndsOnTheRealTimerThread) {
    const std::vector<uint8_t> sample = EncodeAud(SinePcm(2205, 1, 16), AudCodec::Adpcm);  // 0.1 s
    platform::SetClockMode(platform::ClockMode::Real);
    const int t = SamplePlay(sample.data(), 10, 255, 0);
    ASSERT_NE(t, -1);
    // The limit turns a sample that never ends into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TrackerBusy(t) && std::chrono::steady_clock::now() < deadline) {
        SoundService();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(TrackerBusy(t));
    platform::SetClockMode(platform::ClockMode::Manual);
    // A lower bound, because the timer thread may go on mixing past the sample's 2,205 frames
    // before the loop sees the tracker idle.
    EXPECT_GE(platform::SoundMixedFrames(), 2205);
}
