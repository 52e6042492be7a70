#include "platform/sound_kit.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/settings.h"
#include "platform/wav_file.h"

namespace platform {
namespace {

constexpr int kDriverHandle = 1;
constexpr int kSdlBufferFrames = 512;
constexpr int kMixChunkFrames = 256;
constexpr int64_t kNanosecondsPerSecond = 1000000000;

struct Voice {
    bool active = false;
    int handle = -1;
    SoundSampleRecord current;
    bool hasNext = false;
    SoundSampleRecord next;
    uint64_t position = 0;  // 16.16 frames into the current block
};

struct Driver {
    bool open = false;
    SoundDevice device = SoundDevice::Null;
    int32_t rate = 22050;
    int32_t bits = 16;
    std::array<Voice, kSoundVoiceCount> voices{};
    int generation = 0;
    int64_t mixedFrames = 0;
    int64_t clockStart = 0;  // the clock time at which the null and capture devices started
    std::vector<int16_t> captured;
    std::string capturePath;
    SDL_AudioDeviceID sdlDevice = 0;
};

Driver& TheDriver() {
    static Driver driver;
    return driver;
}

Voice* FindVoice(int driver, int sample) {
    Driver& d = TheDriver();
    if (!d.open || driver != kDriverHandle || sample < 0) return nullptr;
    Voice& voice = d.voices[static_cast<size_t>(sample % kSoundVoiceCount)];
    return voice.active && voice.handle == sample ? &voice : nullptr;
}

int DataBits(const SoundSampleRecord& record) {
    const bool convert = (record.flags & kSoundFlagWidthConversion) != 0;
    return TheDriver().bits == 16 ? (convert ? 8 : 16) : (convert ? 16 : 8);
}

int FrameBytes(const SoundSampleRecord& record) {
    return DataBits(record) / 8 * (record.channelMode == kSoundChannelStereo ? 2 : 1);
}

uint64_t BlockFrames(const SoundSampleRecord& record) {
    return (static_cast<uint64_t>(record.lengthMinusOne) + 1) / static_cast<uint64_t>(FrameBytes(record));
}

int32_t ReadSample(const uint8_t* at, int bits) {
    if (bits == 8) return (static_cast<int32_t>(at[0]) - 128) * 256;
    return static_cast<int16_t>(at[0] | at[1] << 8);
}

// Moves a voice whose block is used up on to its next block, asking the owner for one; false when the
// voice has ended. A few empty blocks in a row end it too, so that a bad owner cannot hold the mixer.
bool AdvanceBlock(Voice& voice) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (voice.current.data != nullptr) {
            const uint64_t frames = BlockFrames(voice.current);
            if ((voice.position >> 16) < frames) return true;
            voice.position -= frames << 16;
        }
        if (voice.hasNext) {
            voice.current = voice.next;
            voice.hasNext = false;
            continue;
        }
        voice.current.data = nullptr;
        voice.current.lengthMinusOne = 0;
        if (voice.current.fill != nullptr) {
            voice.current.fill(kDriverHandle, 0, voice.handle);
            if (!voice.active) return false;  // stopped from inside the fill routine
        }
        if (voice.current.data == nullptr) break;
    }
    voice.active = false;
    if (voice.current.fill != nullptr) voice.current.fill(kDriverHandle, 2, voice.handle);
    return false;
}

// Adds `frames` frames of the voice to the stereo accumulator.
void MixVoice(Voice& voice, int32_t* accumulator, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (voice.current.data == nullptr || (voice.position >> 16) >= BlockFrames(voice.current)) {
            if (!AdvanceBlock(voice)) return;
        }
        const SoundSampleRecord& record = voice.current;
        const int bits = DataBits(record);
        const uint64_t frame = voice.position >> 16;
        const uint8_t* at = record.data + frame * static_cast<uint64_t>(FrameBytes(record));
        const int64_t gain = (static_cast<int64_t>(std::min(record.volume, kSoundVolumeMax)) << 16) /
                             static_cast<int64_t>(kSoundVolumeMax);
        int32_t left;
        int32_t right;
        if (record.channelMode == kSoundChannelStereo) {
            left = static_cast<int32_t>((ReadSample(at, bits) * gain) >> 16);
            right = static_cast<int32_t>((ReadSample(at + bits / 8, bits) * gain) >> 16);
        } else {
            const uint32_t pan = std::min<uint32_t>(record.pan, 0xFFFF);
            const int64_t panLeft = pan <= kSoundPanCentre ? 0x8000 : 0x10000 - pan;
            const int64_t panRight = pan >= kSoundPanCentre ? 0x8000 : pan;
            const int64_t value = (ReadSample(at, bits) * gain) >> 16;
            left = static_cast<int32_t>((value * panLeft) >> 15);
            right = static_cast<int32_t>((value * panRight) >> 15);
        }
        accumulator[2 * i] += left;
        accumulator[2 * i + 1] += right;
        const uint32_t step = (record.flags & kSoundFlagRateConversion) != 0 ? record.pitchStep : 0x10000;
        voice.position += step;
    }
}

// Mixes `frames` frames of every voice into `out` (left, right); called under the interrupt lock.
void MixFrames(int16_t* out, int frames) {
    Driver& d = TheDriver();
    int32_t accumulator[2 * kMixChunkFrames];
    for (int done = 0; done < frames;) {
        const int n = std::min(kMixChunkFrames, frames - done);
        std::fill(accumulator, accumulator + 2 * n, 0);
        for (Voice& voice : d.voices) {
            if (voice.active) MixVoice(voice, accumulator, n);
        }
        for (int i = 0; i < 2 * n; ++i)
            out[2 * done + i] = static_cast<int16_t>(std::clamp(accumulator[i], -32768, 32767));
        done += n;
    }
    d.mixedFrames += frames;
}

void MixAndKeep(int frames) {
    Driver& d = TheDriver();
    std::vector<int16_t> out(static_cast<size_t>(2 * frames));
    MixFrames(out.data(), frames);
    if (d.device == SoundDevice::Capture) d.captured.insert(d.captured.end(), out.begin(), out.end());
}

// The service routine of the null and capture devices: mixes what the clock says is due.
void SilentDeviceService() {
    InterruptsOff off;
    Driver& d = TheDriver();
    if (!d.open || d.device == SoundDevice::Sdl) return;
    const int64_t now = ClockTime();
    if (now < d.clockStart) d.clockStart = now;  // the clock was restarted
    const int64_t due = (now - d.clockStart) * d.rate / kNanosecondsPerSecond;
    if (due > d.mixedFrames) MixAndKeep(static_cast<int>(std::min<int64_t>(due - d.mixedFrames, d.rate)));
    if (due > d.mixedFrames) d.mixedFrames = due;  // a long stop of the clock is not made up
}

void SdlDeviceService() {}

void SdlAudioCallback(void*, Uint8* stream, int length) {
    InterruptsOff off;
    MixFrames(reinterpret_cast<int16_t*>(stream), length / 4);
}

// Whether the kernel's sound layer lists a card. Without one its library, asked for a device, only
// writes lines of complaint on the error stream before it fails.
bool SoundCardListed() {
    std::FILE* const cards = std::fopen("/proc/asound/cards", "r");
    if (cards == nullptr) return false;
    char line[256];
    bool listed = false;
    while (std::fgets(line, sizeof line, cards) != nullptr) {
        if (std::strstr(line, "no soundcards") != nullptr) break;
        if (line[0] != '\n') listed = true;
    }
    std::fclose(cards);
    return listed;
}

bool OpenSdlDevice(Driver& d) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No sound server answered, so the kernel's layer was taken: it is asked only when it has a card.
    const char* const chosen = SDL_GetCurrentAudioDriver();
    if (chosen != nullptr && std::strcmp(chosen, "alsa") == 0 && !SoundCardListed()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = d.rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kSdlBufferFrames;
    want.callback = SdlAudioCallback;
    SDL_AudioSpec have{};
    d.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.sdlDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(d.sdlDevice, 0);
    return true;
}

}  // namespace

int SoundTimerStart(uint32_t, int) { return 0; }
void SoundTimerStop(int) {}

int SoundTimerRegisterEvent(int rate, TimerRoutine routine, int* handle) {
    const int registered = RegisterTimerRoutine(routine, rate);
    if (handle != nullptr) *handle = registered;
    return registered > 0 ? 0 : 1;
}

void SoundTimerRemoveEvent(int handle) { UnregisterTimerRoutine(handle); }

int SoundDetectStart() { return 0; }
int SoundDetectStop() { return 0; }

int SoundFindCard(uint32_t cardId, char* description, size_t size) {
    if (cardId == 0) return 1;
    if (description != nullptr && size > 0) std::snprintf(description, size, "Sound device %04X", cardId);
    return 0;
}

int SoundGetCardSettings(SoundCardSettings* settings) {
    if (settings == nullptr) return 1;
    settings->port = 0x220;
    settings->irq = 5;
    settings->dma = 1;
    return 0;
}

void SoundDigitalStart() {}
void SoundDigitalStop() {}

SoundDevice ChosenSoundDevice() {
    const std::string device = Setting("SOUND");
    if (device == "null") return SoundDevice::Null;
    if (device == "capture" || (device.empty() && !Setting("SOUND_CAPTURE").empty()))
        return SoundDevice::Capture;
    if (device == "sdl") return SoundDevice::Sdl;
    // The host's audio plays at the host's pace: a game on a clock of its own takes its samples on the
    // silent device, at the pace of that clock, as a movie that follows its sound needs.
    if (CurrentClockMode() != ClockMode::Real) return SoundDevice::Null;
    return Setting("VIDEO") == "headless" ? SoundDevice::Null : SoundDevice::Sdl;
}

SoundDevice OpenSoundDevice() {
    InterruptsOff off;
    return TheDriver().open ? TheDriver().device : SoundDevice::Null;
}

int SoundOpenDriver(uint32_t cardId, const SoundCardSettings&, const SoundOpenParameters& open, int* driver,
                    TimerRoutine* service) {
    if (cardId == 0 || open.rate <= 0 || (open.bits != 8 && open.bits != 16)) return 1;
    SoundDevice device = ChosenSoundDevice();
    {
        InterruptsOff off;
        Driver& d = TheDriver();
        if (d.open) return 2;
        d = Driver{};
        d.rate = open.rate;
        d.bits = open.bits;
        d.capturePath = Setting("SOUND_CAPTURE");
        if (device == SoundDevice::Capture && d.capturePath.empty()) device = SoundDevice::Null;
    }
    // The SDL device is opened outside the lock: its audio thread takes the lock to mix.
    Driver& d = TheDriver();
    if (device == SoundDevice::Sdl && !OpenSdlDevice(d)) {
        device = SoundDevice::Null;
        // Said once a run, however often the sound is started again.
        static bool told = false;
        if (!told) std::fprintf(stderr, "No sound device answers: the game plays on the silent device.\n");
        told = true;
    }
    InterruptsOff off;
    d.device = device;
    d.clockStart = ClockTime();
    d.open = true;
    if (driver != nullptr) *driver = kDriverHandle;
    if (service != nullptr) *service = device == SoundDevice::Sdl ? SdlDeviceService : SilentDeviceService;
    return 0;
}

void SoundCloseDriver(int driver, int, int) {
    Driver& d = TheDriver();
    SDL_AudioDeviceID sdlDevice = 0;
    {
        InterruptsOff off;
        if (!d.open || driver != kDriverHandle) return;
        d.open = false;
        for (Voice& voice : d.voices) voice.active = false;
        sdlDevice = d.sdlDevice;
        d.sdlDevice = 0;
        if (d.device == SoundDevice::Capture) {
            WavData wav;
            wav.rate = d.rate;
            wav.channels = 2;
            wav.bits = 16;
            for (const int16_t value : d.captured) {
                wav.bytes.push_back(static_cast<uint8_t>(value));
                wav.bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
            }
            if (!WriteWavFile(d.capturePath, wav))
                std::fprintf(stderr, "Cannot write the sound capture %s\n", d.capturePath.c_str());
        }
    }
    // Closing waits for the audio thread, which may be waiting for the lock: never under it.
    if (sdlDevice != 0) {
        SDL_CloseAudioDevice(sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int SoundStartSample(int driver, const SoundSampleRecord& record) {
    InterruptsOff off;
    Driver& d = TheDriver();
    if (!d.open || driver != kDriverHandle || record.data == nullptr) return -1;
    for (size_t i = 0; i < d.voices.size(); ++i) {
        Voice& voice = d.voices[i];
        if (voice.active) continue;
        d.generation = (d.generation + 1) & 0xFFFFF;
        voice = Voice{};
        voice.active = true;
        voice.handle = d.generation * kSoundVoiceCount + static_cast<int>(i);
        voice.current = record;
        return voice.handle;
    }
    return -1;
}

int SoundContinueSample(int driver, int sample, const SoundSampleRecord& record) {
    InterruptsOff off;
    Voice* voice = FindVoice(driver, sample);
    if (voice == nullptr || record.data == nullptr) return -1;
    SoundSampleRecord next = record;
    next.pan = voice->current.pan;  // the pan belongs to the sample, not to the block
    if (voice->current.data == nullptr) {
        voice->current = next;  // the block was used up: asked from the fill routine
    } else {
        voice->next = next;
        voice->hasNext = true;
    }
    return sample;
}

void SoundStopSample(int driver, int sample) {
    InterruptsOff off;
    if (Voice* voice = FindVoice(driver, sample)) voice->active = false;
}

bool SoundSampleDone(int driver, int sample) {
    InterruptsOff off;
    return FindVoice(driver, sample) == nullptr;
}

void SoundSetSampleVolume(int driver, int sample, uint32_t volume) {
    InterruptsOff off;
    if (Voice* voice = FindVoice(driver, sample)) {
        voice->current.volume = volume;
        voice->next.volume = volume;
    }
}

void SoundMixNow(int frames) {
    InterruptsOff off;
    Driver& d = TheDriver();
    if (!d.open || d.device == SoundDevice::Sdl || frames <= 0) return;
    MixAndKeep(frames);
}

std::vector<int16_t> SoundCapturedFrames() {
    InterruptsOff off;
    return TheDriver().captured;
}

int64_t SoundMixedFrames() {
    InterruptsOff off;
    return TheDriver().mixedFrames;
}

int SoundDriverRate(int driver) {
    InterruptsOff off;
    return TheDriver().open && driver == kDriverHandle ? TheDriver().rate : 0;
}

int SoundDriverBits(int driver) {
    InterruptsOff off;
    return TheDriver().open && driver == kDriverHandle ? TheDriver().bits : 0;
}

}  // namespace platform
