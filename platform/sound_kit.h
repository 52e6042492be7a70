#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/timer_service.h"

// The sound-driver kit: timer events, card detection, a digital driver that plays blocks of PCM on
// voices with volume, pan and pitch, and the driver's fill routine that asks for the next block.
//
// The driver mixes its voices in 16.16 fixed point into 16-bit stereo at the output rate. A voice plays
// one block; when it has used the block up it calls the sample's fill routine with code 0, inside which
// the owner may hand the next block with `SoundContinueSample` (played on without a gap); when it does
// not, the voice ends and the fill routine is called once more with code 2.
//
// Three devices stand behind the driver (KORVALD_SOUND = sdl, null or capture):
//  sdl      the host's audio device; SDL's audio thread mixes under the interrupt lock.
//  null     no sound; the driver's service routine (a timer event of the caller's) mixes and drops
//           what the clock says is due, so blocks are used up at the output rate of the clock's own
//           time: on the virtual clock a second of virtual time takes a second of samples, and a
//           movie that follows its sound shows its frames at the ticks a silent one does.
//  capture  as null, and every mixed frame is kept and written as a 16-bit stereo WAV file to
//           KORVALD_SOUND_CAPTURE when the driver is closed.
// Unset, the device is sdl in a window on the real clock, null in a headless run (KORVALD_VIDEO=
// headless) or on any other clock (virtual, shared or manual: the host's audio would not keep its
// time), and null whenever the host has no audio device; KORVALD_SOUND_CAPTURE alone chooses capture.
//
// Every operation runs under the interrupt lock (platform/interrupts.h), as do the fill routines.

namespace platform {

// --- Timer service: events at a rate, over the platform timer service. -------------------------
int SoundTimerStart(uint32_t parameters, int reserved);  // 0
void SoundTimerStop(int reserved);
// Registers `routine` at `rate` Hz; 0 and the handle on success.
int SoundTimerRegisterEvent(int rate, TimerRoutine routine, int* handle);
void SoundTimerRemoveEvent(int handle);

// --- Detection: every card identifier but 0 is found, at the settings of a stock card. ----------
struct SoundCardSettings {
    int32_t port = -1;
    int32_t irq = -1;
    int32_t dma = -1;
};
int SoundDetectStart();  // 0
int SoundDetectStop();   // 0
// 0 when the card is there; its description goes to `description` (may be null).
int SoundFindCard(uint32_t cardId, char* description, size_t size);
int SoundGetCardSettings(SoundCardSettings* settings);  // 0

// --- The digital driver. ------------------------------------------------------------------------
void SoundDigitalStart();
void SoundDigitalStop();

struct SoundOpenParameters {
    int32_t dmaBufferSize = 8192;
    int32_t rate = 22050;
    int32_t bits = 16;
};

// Opens the driver on the chosen device: 0 with the driver handle and the driver's service routine
// (to be registered as a timer event), else an error code.
int SoundOpenDriver(uint32_t cardId, const SoundCardSettings& settings, const SoundOpenParameters& open,
                    int* driver, TimerRoutine* service);
// Closes the driver: every voice stops, the capture file is written.
void SoundCloseDriver(int driver, int closeFlags, int stopFlags);

using SampleFillRoutine = void (*)(int driver, int code, int sample);

constexpr int kSoundChannelMono = 1;  // pannable
constexpr int kSoundChannelStereo = 2;

constexpr uint32_t kSoundFlagRateConversion = 0x01;   // play at `pitchStep`, else one frame a frame
constexpr uint32_t kSoundFlagWidthConversion = 0x02;  // the data is not of the output's width
constexpr uint32_t kSoundPanCentre = 0x8000;
constexpr uint32_t kSoundVolumeMax = 32385;  // 127 × 255

struct SoundSampleRecord {
    const uint8_t* data = nullptr;
    uint32_t lengthMinusOne = 0;  // bytes of the block minus one
    bool loop = false;
    int channelMode = kSoundChannelMono;
    uint32_t volume = kSoundVolumeMax;  // 0 to 32,385
    uint32_t id = 0;
    SampleFillRoutine fill = nullptr;
    uint32_t flags = 0;
    uint32_t pitchStep = 0x10000;    // 16.16 frames of the data per output frame
    uint32_t pan = kSoundPanCentre;  // 0 left, 0x8000 centre, 0xFFFF right
};

constexpr int kSoundVoiceCount = 16;

// A sample handle (0 or above), or -1 when the driver is not open or every voice plays.
int SoundStartSample(int driver, const SoundSampleRecord& record);
// The voice plays this block when its current one is used up (or at once when it has none left),
// keeping the pan it was started with.
int SoundContinueSample(int driver, int sample, const SoundSampleRecord& record);
void SoundStopSample(int driver, int sample);
bool SoundSampleDone(int driver, int sample);
void SoundSetSampleVolume(int driver, int sample, uint32_t volume);

// --- Devices. -------------------------------------------------------------------------------------
enum class SoundDevice { Sdl, Null, Capture };

// The device that the next SoundOpenDriver uses, from the settings.
SoundDevice ChosenSoundDevice();
// The device of the open driver (Null when none is open).
SoundDevice OpenSoundDevice();

// Null and capture devices: mixes `frames` frames now, as the device's own service does when time
// passes; ignored for sdl or a closed driver. Tests use it to step the output exactly.
void SoundMixNow(int frames);

// The frames the capture device has kept so far (left, right interleaved).
std::vector<int16_t> SoundCapturedFrames();

// The frames mixed since the driver was opened.
int64_t SoundMixedFrames();

// The open driver's output rate and sample width; 0 when `driver` is not the open driver.
int SoundDriverRate(int driver);
int SoundDriverBits(int driver);

}  // namespace platform
