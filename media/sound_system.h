#pragma once

#include <cstdint>

#include "media/aud_codec.h"

// The sound system: a few sample players (trackers) that hand the sound kit's driver 4,096-byte
// blocks of decoded PCM from two decode buffers each. A sample in memory or a file stream plays on one
// tracker; callers hold the tracker index (-1 none). Streams are in media/sound_stream.h, above this
// module; the interrupt-time routines that serve both are here.
//
// The kit's fill routine and the 60 Hz maintenance run on the kit's threads under the interrupt lock;
// the main loop takes the lock (platform::InterruptsOff) for every change of the tracker table, and
// sets a tracker's busy bit while it changes the stream fields, so that the maintenance postpones that
// tracker's decoding.

constexpr int kMaxTrackers = 5;
constexpr int kDecodeBufferStride = 4128;  // room reserved per decode buffer
constexpr int kStreamBlockSize = 8320;
constexpr int kStreamBlockCount = 32;
constexpr int kOutputRate = 22050;

// SoundTracker flag bits.
constexpr uint8_t kTrackerPlaying = 0x01;      // the driver owns a sample handle
constexpr uint8_t kTrackerPreload = 0x02;      // a stream is being read before its start
constexpr uint8_t kTrackerBusy = 0x04;         // the main loop is changing the stream fields
constexpr uint8_t kTrackerStreamOwned = 0x08;  // the sample lies in the stream ring

// Refills a stream's next part; 1 while blocks remain buffered, else 0.
using StreamCallback = int (*)(int tracker);

struct SoundTracker {
    uint8_t flags = 0;
    uint8_t* sample = nullptr;  // the AUD sample: its header, then its data
    int32_t sampleLength = 0;   // header plus data bytes
    uint8_t* decodeBuffer[2] = {nullptr, nullptr};
    int32_t pendingBytes = 0;  // decoded into the pending buffer, not yet handed to the driver
    int32_t pendingBuffer = 0;
    AudioSource source;  // the compressed data left: current part, next part
    int32_t priority = 0;
    int32_t driverHandle = -1;  // the kit's sample handle
    uint32_t volume = 0;        // the caller's volume × 128
    uint32_t fadeStep = 0;      // taken from the volume at every maintenance tick
    int32_t channelMode = 0;
    uint8_t codec = 0;
    uint32_t pitchStep = 0;
    uint32_t driverFlags = 0;
    int32_t decodeDue = 0;
    StreamCallback streamCallback = nullptr;
    int32_t blocksHandedOver = 0;
    int32_t blocksBuffered = 0;
    int32_t lastBlockSize = 0;
    int16_t fileHandle = -1;
    uint8_t* streamRing = nullptr;
    AdpcmState adpcm;

    bool Is(uint8_t bit) const { return (flags & bit) != 0; }
};

// The timer events the sound start registers, and the driver's own service routine.
struct SoundEvents {
    int tick = 0;
    int service = 0;
    int maintenance = 0;
    void (*driverService)() = nullptr;
};

// What the sound system keeps for the whole run: the tracker table and what the interrupt-time
// routines share with the main loop, then what the main loop alone uses. SoundStart opens the driver
// with the card's settings; SoundStop gives back the driver and the buffers.
struct SoundSystemState {
    SoundTracker trackers[kMaxTrackers];
    int32_t tracker_count = kMaxTrackers;
    int32_t driver_handle = -1;  // -1 while no driver runs
    bool decode_pending = false;
    uint8_t* chunk_work_buffer = nullptr;
    uint8_t sound_volume = 255;
    uint8_t score_volume = 255;
    int32_t maintenance_nesting = 0;
    int32_t output_rate = kOutputRate;

    int32_t output_bits = 16;
    bool reverse_stereo = false;
    uint32_t card_id = 0;
    uint8_t* decode_buffer_pool = nullptr;
    uint8_t* stream_ring = nullptr;
    bool tracker_pass_over = false;
    bool stream_lazy_refill = false;
    int32_t no_digital_sound = 0;  // set by the command-line switch that turns digital sound off
    // The program entry sets these once the sound system has started and once the archives are
    // registered (media/sound_game_hooks.h names them).
    bool started = false;
    bool music_ready = false;
    SoundEvents events;
};
extern SoundSystemState TheSoundSystem;

// The fields of TheSoundSystem by their own names.
inline SoundTracker (&Trackers)[kMaxTrackers] = TheSoundSystem.trackers;
inline int32_t& TrackerCount = TheSoundSystem.tracker_count;
inline int32_t& DriverHandle = TheSoundSystem.driver_handle;
inline bool& DecodePending = TheSoundSystem.decode_pending;
inline uint8_t*& ChunkWorkBuffer = TheSoundSystem.chunk_work_buffer;
inline uint8_t& SoundVolume = TheSoundSystem.sound_volume;
inline uint8_t& ScoreVolume = TheSoundSystem.score_volume;
inline int32_t& MaintenanceNesting = TheSoundSystem.maintenance_nesting;
inline int32_t& OutputRate = TheSoundSystem.output_rate;
inline int32_t& OutputBits = TheSoundSystem.output_bits;
inline bool& ReverseStereo = TheSoundSystem.reverse_stereo;
inline uint32_t& SoundCardId = TheSoundSystem.card_id;
inline uint8_t*& DecodeBufferPool = TheSoundSystem.decode_buffer_pool;
inline uint8_t*& StreamRing = TheSoundSystem.stream_ring;
inline bool& TrackerPassOver = TheSoundSystem.tracker_pass_over;
inline bool& StreamLazyRefill = TheSoundSystem.stream_lazy_refill;
inline int32_t& NoDigitalSoundFlag = TheSoundSystem.no_digital_sound;

// Starts the kit's timer and, for a card identifier other than 0, the driver. Returns 0 for card 0,
// else 1 (also when the driver could not be opened; the driver handle then stays -1 and a message says
// why). Port, IRQ or DMA -1 asks the kit to detect the card's settings.
int SoundStart(uint32_t cardId, int32_t port, int32_t irq, int32_t dma, int32_t outputRate,
               int32_t outputBits, int32_t trackerCount, bool reverseStereo);
int SoundStartAutoDetect(uint32_t cardId, int32_t outputRate, int32_t outputBits, int32_t trackerCount,
                         bool reverseStereo);
void SoundStop();

// The messages of a failed start, as the console shows them.
constexpr const char kTextNoDetection[] = "Cannot initialize detection system (%d).\n";
constexpr const char kTextNoCard[] = "Cannot find sound card specified.\n";
constexpr const char kTextNoCardSettings[] = "Cannot get sound card settings.\n";
constexpr const char kTextNoDriver[] = "Unable to initialize the sound driver.\n";
constexpr const char kTextNoFillHandler[] = "Unable to regiser the fill handler.\n";
constexpr const char kTextNoMaintenance[] = "Unable to initialize the maintenance callback.\n";

// The overall volume a sample's own volume is scaled by: the effects' (SoundVolume) or, for a stream's
// block, the music's (ScoreVolume).
enum class SampleVolume : uint8_t { Sound, Score };

// The stream ring's slots and their hand-over to a tracker's decoder, shared by the streams
// (media/sound_stream.h) and the maintenance. RingSlot is the slot of the count-th block read;
// CanHandOver is true when the decoder has no next part and a block is buffered, and HandOverBlock
// gives it the oldest buffered block.
uint8_t* RingSlot(int32_t count);
bool CanHandOver(const SoundTracker& t);
void HandOverBlock(SoundTracker& t);

// Interrupt-time routines: the driver's fill routine and the 60 Hz maintenance (decoding and fades).
void SampleFillCallback(int driver, int code, int sample);
void SoundMaintenance();
void EmptySoundTimerEvent();

// Set the sound system's defaults; locking is a no-op on this platform.
void LockSoundCode();
void UnlockSoundCode();

// Plays an AUD sample: a tracker by priority, then PlaySampleInTracker at the effects' volume. The
// tracker index or -1.
int SamplePlay(const void* sample, int32_t priority, int32_t volume, int32_t pan);
int AllocateTracker(int32_t priority);
int PlaySampleInTracker(const void* sample, int32_t priority, int32_t volume, int32_t pan, int tracker,
                        SampleVolume scale);
void TrackerStop(int tracker);
// True while the tracker plays or a stream is being preloaded for it.
bool TrackerBusy(int tracker);
bool SamplePlaying(const void* sample);
void SampleStop(const void* sample);
// Fades the tracker out over `steps` maintenance ticks (0: stops it at once).
void FadeTracker(int tracker, int32_t steps);

// Store v & 255 and return the old value.
uint8_t SetSoundVolume(int32_t volume);
uint8_t SetScoreVolume(int32_t volume);
int32_t SoundDriverHandle();

// The playing time of a sample in 1/60 s; 0 for null.
int32_t SampleLengthTicks(const void* sample);

// Reads a whole sample file into a new block (MemAllocate), or null when no driver runs or the file is
// missing. FreeSample releases it (null ignored).
void* LoadSampleFile(const char* name);
void FreeSample(void* sample);
// Reads the file into `buffer` (at most `size` bytes); the bytes read, 0 on failure.
int32_t LoadSampleInto(const char* name, void* buffer, int32_t size);
// Reads the 12-byte header and at most min(size - 12, data size) data bytes; stores the header at the
// buffer's start. The bytes read, 0 for a null buffer, handle -1 or a size of 12 or less.
int32_t ReadSample(int16_t handle, void* buffer, int32_t size);

constexpr int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
