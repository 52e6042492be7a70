/*
 * Runs the sound system for tests on a capture device and a manual clock, and generates the PCM
 * they play. SetUp prepares directory, settings and clock before the sound starts, and TearDown
 * undoes this in the opposite direction. Between them, Run moves time on and the captured frames
 * show the result.
 */
#include "tests/media/sound_fixture.h"

#include <cmath>

#include "media/sound_stream.h"
#include "media/sound_system.h"
#include "platform/settings.h"
#include "platform/sound_kit.h"
#include "platform/timer_service.h"
#include "tools/lib/byte_writer.h"

void SoundTest::SetUp() {
    // The base class goes first because the capture path lies in the directory it prepares.
    FileTest::SetUp();
    capturePath_ = HostPath("CAPTURE.WAV");
    platform::SetSetting("SOUND", "capture");
    platform::SetSetting("SOUND_CAPTURE", capturePath_);
    clock_.emplace(platform::ClockMode::Manual);
    Restart(kMaxTrackers);
}

void SoundTest::TearDown() {
    // Stopping writes the capture file, so it must come before the settings are cleared and the
    // directory is given up.
    SoundStop();
    StreamLazyRefill = false;
    platform::SetSetting("SOUND", "");
    platform::SetSetting("SOUND_CAPTURE", "");
    clock_.reset();
    FileTest::TearDown();
}

void SoundTest::Restart(int trackers, bool reverseStereo) {
    SoundStop();
    ASSERT_EQ(SoundStart(0xE001, -1, -1, -1, kOutputRate, 16, trackers, reverseStereo), 1);
    // Besides the return value of 1, the driver must really be open, since the mixing depends on
    // this handle.
    ASSERT_NE(DriverHandle, -1);
}

void SoundTest::Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        platform::AdvanceClockTicks(1, 60);
        // Serviced after every single tick, so that streams are refilled as steadily as in a main
        // loop.
        SoundService();
    }
}

bool SoundTest::RunUntilIdle(int tracker, int maxTicks) {
    for (int i = 0; i < maxTicks; ++i) {
        if (!TrackerBusy(tracker)) return true;
        Run(1);
    }
    // Looks once more, because the tracker may have stopped in the last tick.
    return !TrackerBusy(tracker);
}

std::vector<int16_t> SoundTest::CapturedLeft() const {
    const std::vector<int16_t> frames = platform::SoundCapturedFrames();
    std::vector<int16_t> left;
    for (size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    return left;
}

std::vector<int16_t> SoundTest::CapturedRight() const {
    const std::vector<int16_t> frames = platform::SoundCapturedFrames();
    std::vector<int16_t> right;
    for (size_t i = 1; i < frames.size(); i += 2) right.push_back(frames[i]);
    return right;
}

PcmSound SinePcm(int frames, int channels, int bits, int rate, double frequency) {
    PcmSound sound;
    sound.rate = rate;
    sound.channels = channels;
    sound.bits = bits;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double value = 0.5 * std::sin(2 * M_PI * frequency * (c + 1) * i / rate);
            if (bits == 16) {
                PutLittle16(sound.bytes, static_cast<uint32_t>(static_cast<int16_t>(value * 32767)));
            } else {
                // 8-bit samples are unsigned around 128, so half amplitude spans 65 to 191.
                sound.bytes.push_back(static_cast<uint8_t>(128 + static_cast<int>(value * 127)));
            }
        }
    }
    return sound;
}

PcmSound ConstantPcm(int frames, int channels, int16_t value, int rate) {
    PcmSound sound;
    sound.rate = rate;
    sound.channels = channels;
    for (int i = 0; i < frames * channels; ++i) PutLittle16(sound.bytes, static_cast<uint16_t>(value));
    return sound;
}
