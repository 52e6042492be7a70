/*
 * Plays short 8-bit blocks through the sound driver into a capture device and compares the mixed
 * frames with values worked out by hand; device choice and WAV decoding are checked separately.
 * The fixture opens the driver, Start hands it a block, and a test then mixes a number of frames
 * directly or lets the timer service do it from the manual clock. RecordingFill is called back
 * when a block runs out and logs into fillLog, which SetUp resets because it outlives a test.
 */
#include "platform/sound_kit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/timer_service.h"
#include "platform/wav_file.h"

namespace {

// The fill routine is a plain function, so what it logs and what it hands on pass through this
// global.
struct FillLog {
    std::vector<int> codes;
    std::vector<uint8_t> next;  // handed on the first code 0
};
FillLog fillLog;

void RecordingFill(int driver, int code, int sample) {
    fillLog.codes.push_back(code);
    // Only the very first call, if it carries code 0, hands on a block; later ones just log. The
    // check for an empty block also keeps size() - 1 from wrapping round to a huge length.
    if (code == 0 && !fillLog.next.empty() && fillLog.codes.size() == 1) {
        platform::SoundSampleRecord record;
        record.data = fillLog.next.data();
        record.lengthMinusOne = static_cast<uint32_t>(fillLog.next.size() - 1);
        record.fill = RecordingFill;
        record.flags = platform::kSoundFlagWidthConversion;
        platform::SoundContinueSample(driver, sample, record);
    }
}

class SoundKitTest : public testing::Test {
  protected:
    void SetUp() override {
        path_ = testing::TempDir() + "kit_capture_" + std::to_string(getpid()) + ".wav";
        platform::SetSetting("SOUND", "capture");
        platform::SetSetting("SOUND_CAPTURE", path_);
        platform::SetClockMode(platform::ClockMode::Manual);
        fillLog = {};
        platform::SoundOpenParameters open;
        ASSERT_EQ(platform::SoundOpenDriver(0xE001, {}, open, &driver_, &service_), 0);
        ASSERT_EQ(platform::OpenSoundDevice(), platform::SoundDevice::Capture);
    }
    // The driver is closed before its file is removed. After the capture test, which closes the
    // driver itself to read the finished file, this is the second close of the same handle.
    void TearDown() override {
        platform::SoundCloseDriver(driver_, 1, 1);
        platform::SetSetting("SOUND", "");
        platform::SetSetting("SOUND_CAPTURE", "");
        std::remove(path_.c_str());
    }

    // An 8-bit block (width conversion on the 16-bit output).
    int Start(const std::vector<uint8_t>& block, uint32_t volume, uint32_t pan, uint32_t pitch = 0x10000) {
        platform::SoundSampleRecord record;
        // The record takes a bare pointer and the length less one, so the block must not be empty,
        // and the tests keep it alive until their mixing is over.
        record.data = block.data();
        record.lengthMinusOne = static_cast<uint32_t>(block.size() - 1);
        record.volume = volume;
        record.pan = pan;
        record.fill = RecordingFill;
        record.flags = platform::kSoundFlagWidthConversion |
                       (pitch != 0x10000 ? platform::kSoundFlagRateConversion : 0u);
        // The step is 16.16 fixed point: 0x10000 moves one source frame per output frame and needs
        // no rate conversion, while 0x8000 moves half a frame, so each source frame is heard
        // twice.
        record.pitchStep = pitch;
        return platform::SoundStartSample(driver_, record);
    }

    std::string path_;
    int driver_ = -1;
    platform::TimerRoutine service_ = nullptr;
};

}  // namespace

TEST_F(SoundKitTest, MixesVolumePanAndPitch) {
    const std::vector<uint8_t> block = {128 + 32, 128 - 32};  // +8192, -8192
    Start(block, platform::kSoundVolumeMax, platform::kSoundPanCentre);
    // The pan lowers only the side it leans away from, by the distance to that edge over 0x8000.
    // 0x2000 leaves 0x2000 / 0x8000 of 8192, or 2048, on the right; 0xC000 leaves 0x4000 / 0x8000,
    // or 4096, on the left.
    Start(block, platform::kSoundVolumeMax, 0x2000);          // a quarter on the right
    Start(block, platform::kSoundVolumeMax, 0xC000, 0x8000);  // half on the left, each frame twice
    platform::SoundMixNow(4);
    const std::vector<int16_t> out = platform::SoundCapturedFrames();
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], 8192 + 8192 + 4096);
    EXPECT_EQ(out[1], 8192 + 2048 + 8192);
    // Frame 1: the first two have turned negative, the slow one still repeats its first frame.
    EXPECT_EQ(out[2], -8192 - 8192 + 4096);
    EXPECT_EQ(out[3], -8192 - 2048 + 8192);
    // Frames 2 and 3: only the slow voice, at its second frame.
    EXPECT_EQ(out[4], -4096);
    EXPECT_EQ(out[5], -8192);
    EXPECT_EQ(out[7], -8192);

    // Half the volume halves the sample (to within the fixed-point rounding); the sum clips.
    platform::SoundCloseDriver(driver_, 1, 1);
    platform::SoundOpenParameters open;
    ASSERT_EQ(platform::SoundOpenDriver(0xE001, {}, open, &driver_, &service_), 0);
    Start(block, platform::kSoundVolumeMax / 2, platform::kSoundPanCentre);
    const std::vector<uint8_t> loud = {255};
    // Each loud voice gives (255 - 128) * 256 = 32512 on the right and next to nothing on the
    // left. Five of them and 4096 sum to 166656, which is held at 32767 rather than wrapping.
    for (int i = 0; i < 5; ++i) Start(loud, platform::kSoundVolumeMax, 0xFFFF);
    platform::SoundMixNow(1);
    const std::vector<int16_t> mixed = platform::SoundCapturedFrames();
    EXPECT_NEAR(mixed[0], 4096, 1);
    EXPECT_EQ(mixed[1], 32767);
}

TEST_F(SoundKitTest, AsksForTheNextBlockAndPlaysItWithoutAGap) {
    const std::vector<uint8_t> first = {200, 200};
    // Two frames and then three fill five of the six mixed, so the last must be silent. Samples
    // are centred on 128: 200 becomes 72 * 256 and 60 becomes -68 * 256.
    fillLog.next = {60, 60, 60};
    const int sample = Start(first, platform::kSoundVolumeMax, platform::kSoundPanCentre);
    ASSERT_GE(sample, 0);
    platform::SoundMixNow(6);
    const std::vector<int16_t> out = platform::SoundCapturedFrames();
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10]};
    EXPECT_EQ(left, (std::vector<int16_t>{72 * 256, 72 * 256, -68 * 256, -68 * 256, -68 * 256, 0}));
    // Code 0 after each block; the second time nothing came, so the sample ended with code 2.
    EXPECT_EQ(fillLog.codes, (std::vector<int>{0, 0, 2}));
    EXPECT_TRUE(platform::SoundSampleDone(driver_, sample));
    // A new sample on the freed voice gets a handle of its own.
    const int again = Start(first, platform::kSoundVolumeMax, platform::kSoundPanCentre);
    EXPECT_NE(again, sample);
    EXPECT_FALSE(platform::SoundSampleDone(driver_, again));
    EXPECT_TRUE(platform::SoundSampleDone(driver_, sample));
}

TEST_F(SoundKitTest, VoicesRunOutAndStoppedOnesFreeThem) {
    // Nothing is mixed in this test, so no voice can end by itself: each stays taken until it is
    // stopped.
    const std::vector<uint8_t> block(64, 128);
    std::vector<int> handles;
    for (int i = 0; i < platform::kSoundVoiceCount; ++i) handles.push_back(Start(block, 100, 0x8000));
    EXPECT_EQ(Start(block, 100, 0x8000), -1);
    platform::SoundStopSample(driver_, handles[3]);
    EXPECT_TRUE(platform::SoundSampleDone(driver_, handles[3]));
    EXPECT_GE(Start(block, 100, 0x8000), 0);
    EXPECT_TRUE(fillLog.codes.empty());  // a stop calls no fill routine
}

TEST_F(SoundKitTest, ServiceMixesWhatTheClockSaysAndCaptureWritesAWav) {
    const std::vector<uint8_t> block(30000, 128 + 10);
    Start(block, platform::kSoundVolumeMax, platform::kSoundPanCentre);
    // The service mixes for the time that has passed: 6 / 60 s at 22050 frames a second is 2205
    // frames, well within the block's 30000.
    const int handle = platform::RegisterTimerRoutine(service_, 60);
    platform::AdvanceClockTicks(6, 60);  // a tenth of a second
    platform::UnregisterTimerRoutine(handle);
    EXPECT_EQ(platform::SoundMixedFrames(), 2205);
    platform::SoundCloseDriver(driver_, 1, 1);

    std::ifstream file(path_, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    platform::WavData wav;
    std::string error;
    ASSERT_TRUE(platform::DecodeWav(bytes, &wav, &error)) << error;
    EXPECT_EQ(wav.rate, 22050);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bytes.size(), 2205u * 4);
    EXPECT_EQ(wav.bytes[0] | wav.bytes[1] << 8, 10 * 256);
}

// The device a game gets when the settings name none: the host's audio only in a window on the real
// clock; headless or on a clock of the game's own, the silent device that keeps that clock's time.
TEST(SoundDevices, TheHostsAudioOnlyInAWindowOnTheRealClock) {
    struct Case {
        platform::ClockMode clock;
        const char* video;
        platform::SoundDevice device;
    };
    const Case cases[] = {
        {platform::ClockMode::Real, "", platform::SoundDevice::Sdl},
        {platform::ClockMode::Real, "headless", platform::SoundDevice::Null},
        {platform::ClockMode::Virtual, "", platform::SoundDevice::Null},
        {platform::ClockMode::Manual, "", platform::SoundDevice::Null},
        {platform::ClockMode::Virtual, "headless", platform::SoundDevice::Null},
    };
    // The clock mode and the settings are process-wide, so they are saved here and put back at the
    // end for the tests that follow.
    const platform::ClockMode clock = platform::CurrentClockMode();
    const std::string video = platform::Setting("VIDEO");
    const std::string sound = platform::Setting("SOUND");
    const std::string capture = platform::Setting("SOUND_CAPTURE");
    platform::SetSetting("SOUND", "");
    platform::SetSetting("SOUND_CAPTURE", "");
    for (const Case& c : cases) {
        platform::SetClockMode(c.clock);
        platform::SetSetting("VIDEO", c.video);
        EXPECT_EQ(platform::ChosenSoundDevice(), c.device) << static_cast<int>(c.clock) << " " << c.video;
    }
    // The last case left a virtual clock and headless video, which alone would choose Null, so Sdl
    // here shows that the name wins.
    platform::SetSetting("SOUND", "sdl");
    EXPECT_EQ(platform::ChosenSoundDevice(), platform::SoundDevice::Sdl) << "asked for by name";
    platform::SetClockMode(clock);
    platform::SetSetting("VIDEO", video);
    platform::SetSetting("SOUND", sound);
    platform::SetSetting("SOUND_CAPTURE", capture);
}

TEST(WavFile, RefusesWhatItCannotRead) {
    platform::WavData wav;
    wav.channels = 1;
    wav.bits = 8;
    wav.bytes = {1, 2, 3};
    std::vector<uint8_t> file = platform::EncodeWav(wav);
    platform::WavData back;
    std::string error;
    ASSERT_TRUE(platform::DecodeWav(file, &back, &error));
    EXPECT_EQ(back.bytes, wav.bytes);
    std::vector<uint8_t> cut = file;
    cut.resize(cut.size() - 2);  // one sample and the pad byte gone
    EXPECT_FALSE(platform::DecodeWav(cut, &back, &error));
    EXPECT_EQ(error, "the data chunk is cut short");
    // Byte 20 is the low byte of the format tag: 12 bytes of RIFF header and 8 of chunk header
    // come before it.
    file[20] = 3;  // floating point
    EXPECT_FALSE(platform::DecodeWav(file, &back, &error));
    EXPECT_FALSE(platform::DecodeWav({'R', 'I', 'F', 'F'}, &back, &error));
}
