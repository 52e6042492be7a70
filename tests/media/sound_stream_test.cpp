#include "media/sound_stream.h"

#include <gtest/gtest.h>

#include "core/game_file.h"
#include "media/sound_system.h"
#include "platform/sound_kit.h"
#include "tests/media/sound_fixture.h"

namespace {

// A raw AUD file of exactly `size` bytes.
std::vector<uint8_t> RawFileOfSize(int size, int16_t value = 300) {
    return EncodeAud(ConstantPcm((size - kAudHeaderSize) / 2, 1, value), AudCodec::Raw);
}

int OpenFileCount() {
    int open = 0;
    for (int16_t handle = 0; handle < kFileHandleCount; ++handle) {
        if (HandleSize(handle) != 0) ++open;  // every test file has bytes
    }
    return open;
}

bool AnyFileOpen() { return OpenFileCount() != 0; }

}  // namespace

TEST_F(SoundTest, PreloadReadsTwoBlocksAPassAndStartsAtTwenty) {
    WriteHostFile("MUSIC.AUD", RawFileOfSize(200000));
    const int t = AudioFileStream("MUSIC.AUD", 255, kStreamPreload);
    ASSERT_NE(t, -1);
    EXPECT_EQ(Trackers[t].blocksBuffered, 2);
    EXPECT_TRUE(TrackerBusy(t));
    for (int pass = 0; pass < 8; ++pass) SoundService();
    EXPECT_EQ(Trackers[t].blocksBuffered, 18);
    EXPECT_TRUE(Trackers[t].Is(kTrackerPreload));
    EXPECT_FALSE(Trackers[t].Is(kTrackerPlaying));
    SoundService();
    EXPECT_TRUE(Trackers[t].Is(kTrackerPlaying));
    EXPECT_FALSE(Trackers[t].Is(kTrackerPreload));
    EXPECT_EQ(Trackers[t].blocksBuffered, 18);
    EXPECT_EQ(Trackers[t].blocksHandedOver, 2);
    EXPECT_EQ(Trackers[t].source.nextPart, StreamRing + kStreamBlockSize);
    EXPECT_NE(Trackers[t].fileHandle, -1);
    EXPECT_TRUE(Trackers[t].Is(kTrackerStreamOwned));
}

TEST_F(SoundTest, AShortFilePlaysAsOneBlock) {
    WriteHostFile("SHORT.AUD", RawFileOfSize(5012));
    const int t = AudioFileStream("SHORT.AUD", 255, 0);
    ASSERT_NE(t, -1);
    EXPECT_TRUE(Trackers[t].Is(kTrackerPlaying));
    EXPECT_EQ(Trackers[t].fileHandle, -1);
    EXPECT_EQ(Trackers[t].streamCallback, nullptr);
    EXPECT_FALSE(AnyFileOpen());
    ASSERT_TRUE(RunUntilIdle(t));
    EXPECT_EQ(CapturedLeft()[2499], 300);
    EXPECT_EQ(CapturedLeft()[2500], 0);
}

TEST_F(SoundTest, RefillThresholds) {
    WriteHostFile("LONG.AUD", RawFileOfSize(600000));
    int t = -1;
    {
        const LazyStreamRefill lazy;
        t = AudioFileStream("LONG.AUD", 255, 0);
        ASSERT_EQ(Trackers[t].blocksBuffered, 18);
        SoundService();  // 18 buffered: at or above 16, nothing is read
        EXPECT_EQ(Trackers[t].blocksBuffered, 18);
    }
    SoundService();  // below 29: up to 30 buffered
    EXPECT_EQ(Trackers[t].blocksBuffered, 30);
    EXPECT_NE(Trackers[t].fileHandle, -1);
}

TEST_F(SoundTest, WithEveryTrackerBusyANewStreamDisplacesTrackerZeroAndItsFile) {
    WriteHostFile("FIRST.AUD", RawFileOfSize(200000));
    WriteHostFile("SECOND.AUD", RawFileOfSize(200000));
    const std::vector<uint8_t> sample = EncodeAud(ConstantPcm(100000, 1, 1), AudCodec::Raw);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(SamplePlay(sample.data(), 255, 255, 0), 4 - i);
    ASSERT_EQ(AudioFileStream("FIRST.AUD", 255, 0), 0);
    EXPECT_EQ(OpenFileCount(), 1);
    // Equal priority is taken: the new stream stops tracker 0 and closes the file it streamed.
    EXPECT_EQ(AudioFileStream("SECOND.AUD", 255, 0), 0);
    EXPECT_EQ(OpenFileCount(), 1);
    TrackerStop(0);
    EXPECT_EQ(OpenFileCount(), 0);
    EXPECT_EQ(AudioFileStream("NONE.AUD", 255, 0), -1);
    EXPECT_EQ(AudioFileStream(nullptr, 255, 0), -1);
    EXPECT_EQ(OpenFileCount(), 0);
}

TEST_F(SoundTest, AStopClosesTheFileAtOnceAndAnUnderrunAtTheNextService) {
    WriteHostFile("MUSIC.AUD", RawFileOfSize(200000));
    int t = AudioFileStream("MUSIC.AUD", 255, 0);
    ASSERT_NE(Trackers[t].fileHandle, -1);
    TrackerStop(t);
    EXPECT_FALSE(AnyFileOpen());

    t = AudioFileStream("MUSIC.AUD", 255, 0);
    ASSERT_NE(Trackers[t].fileHandle, -1);
    // The driver asks twice before the maintenance has decoded: the second ask finds nothing.
    SampleFillCallback(DriverHandle, 0, Trackers[t].driverHandle);
    EXPECT_TRUE(Trackers[t].Is(kTrackerPlaying));
    SampleFillCallback(DriverHandle, 0, Trackers[t].driverHandle);
    EXPECT_FALSE(Trackers[t].Is(kTrackerPlaying));
    EXPECT_TRUE(AnyFileOpen());
    SoundService();
    EXPECT_FALSE(AnyFileOpen());
}

TEST_F(SoundTest, AStreamPlaysItsWholeFileThroughTheRing) {
    // Over 32 ring blocks of ADPCM, so the ring wraps and chunks straddle its blocks; archived, so
    // the stream reads through the MIX archive.
    const std::vector<uint8_t> file = EncodeAud(SinePcm(560000, 1, 16, 22050, 250), AudCodec::Adpcm);
    ASSERT_GT(file.size(), 33u * kStreamBlockSize);
    PackArchive("SCORES.MIX", {{"THEME.AUD", file}});
    MixFile archive("SCORES.MIX");
    PcmSound decoded;
    ASSERT_TRUE(DecodeAudFile(file, &decoded));
    const std::vector<int16_t> expected = PcmToSigned16(decoded);

    const int t = AudioFileStream("THEME.AUD", 255, kStreamPreload);
    ASSERT_NE(t, -1);
    ASSERT_TRUE(RunUntilIdle(t, 4000));
    EXPECT_GT(Trackers[t].blocksHandedOver, kStreamBlockCount);
    SoundService();
    EXPECT_FALSE(AnyFileOpen());
    const std::vector<int16_t> left = CapturedLeft();
    // Ten ticks of preload came first.
    size_t start = 0;
    while (start < left.size() && left[start] == 0 && expected[start] != 0) ++start;
    while (start < left.size() && left[start] == 0) ++start;
    ASSERT_LT(start, left.size());
    size_t first = 0;
    while (expected[first] == 0) ++first;
    ASSERT_GE(left.size() - start + first, expected.size());
    for (size_t i = first; i < expected.size(); ++i) ASSERT_EQ(left[start + i - first], expected[i]) << i;
}

TEST_F(SoundTest, TheMusicVolumeScalesStreamsAndTheSoundVolumeSamples) {
    WriteHostFile("MUSIC.AUD", RawFileOfSize(100000, 8192));
    SetScoreVolume(0);
    const int t = AudioFileStream("MUSIC.AUD", 255, 0);
    const std::vector<uint8_t> sample = EncodeAud(ConstantPcm(100000, 1, 4096), AudCodec::Raw);
    SamplePlay(sample.data(), 10, 255, 0);
    Run(20);
    // The stream's first block already started at music volume 0; the sample is heard alone.
    EXPECT_EQ(CapturedLeft()[100], 4096);
    EXPECT_EQ(CapturedLeft().back(), 4096);
    EXPECT_EQ(SoundVolume, 255);
    EXPECT_TRUE(TrackerBusy(t));
}

// A stream stopped in the middle leaves its tracker with no stream state: a short effect that takes
// the tracker next plays its own samples and ends, with nothing of the theme's ring after them.
TEST_F(SoundTest, ASampleOnAStoppedStreamsTrackerPlaysOnlyItself) {
    Restart(1);
    WriteHostFile("THEME.AUD", RawFileOfSize(400000, 900));
    const int stream = AudioFileStream("THEME.AUD", 255, 0);
    ASSERT_EQ(stream, 0);
    Run(20);
    TrackerStop(stream);
    const size_t before = CapturedLeft().size();
    // A tenth of a second of a constant.
    const std::vector<uint8_t> effect = EncodeAud(ConstantPcm(2205, 1, 77), AudCodec::Raw);
    const int t = SamplePlay(effect.data(), 255, 255, 0);
    ASSERT_EQ(t, stream);
    EXPECT_EQ(Trackers[t].streamCallback, nullptr);
    EXPECT_EQ(Trackers[t].blocksBuffered, 0);
    ASSERT_TRUE(RunUntilIdle(t, 30)) << "a tenth of a second plays in a few ticks";
    Run(10);
    const std::vector<int16_t> left = CapturedLeft();
    int32_t effect_samples = 0;
    for (size_t i = before; i < left.size(); ++i) {
        EXPECT_NE(left[i], 900) << "the theme's ring at " << i;
        if (left[i] == 77) ++effect_samples;
    }
    EXPECT_EQ(effect_samples, 2205);
}
