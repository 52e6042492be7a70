#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_fixture.h"
#include "tests/support/tick_clock.h"
#include "tools/lib/aud_writer.h"

// A test in its own program directory with the sound system started on the capture device and the
// timer on the manual clock: time passes only in Run, one 60 Hz tick at a time, and everything the
// driver mixed can be read back.
class SoundTest : public FileTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the sound system with another tracker count or stereo setting.
    void Restart(int trackers, bool reverseStereo = false);

    // Lets `ticks` ticks pass: the timer events (the driver mixes what is due, the maintenance
    // decodes), and the main loop's stream service after each.
    void Run(int ticks);
    // Runs until the tracker has stopped; false when it still plays after `maxTicks`.
    bool RunUntilIdle(int tracker, int maxTicks = 20000);

    // Left and right channels of what the driver mixed so far.
    std::vector<int16_t> CapturedLeft() const;
    std::vector<int16_t> CapturedRight() const;

    std::string capturePath_;
    std::optional<KeptClockMode> clock_;
};

// PCM of `frames` frames: a sine per channel (channel c at (c + 1) × `frequency`), or a constant.
PcmSound SinePcm(int frames, int channels, int bits, int rate = 22050, double frequency = 330);
PcmSound ConstantPcm(int frames, int channels, int16_t value, int rate = 22050);
