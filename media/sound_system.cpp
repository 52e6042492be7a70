/*
 * Plays samples on a fixed set of trackers through the platform's sound driver.
 * PlaySampleInTracker decodes up to two blocks and starts the driver on the first. Whenever the
 * driver asks for more, SampleFillCallback gives it the decoded block and marks the tracker, and
 * SoundMaintenance, run from a timer and by the stream code, decodes the next one into the buffer
 * just freed. SoundStart has to succeed before a sample can play, and a DriverHandle of -1 turns
 * the playing calls away. The trackers are shared with interrupt-time code, so changes to a
 * playing one are made under InterruptsOff.
 */
#include "media/sound_system.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/timer.h"
#include "platform/input_script.h"
#include "platform/interrupts.h"
#include "platform/settings.h"
#include "platform/sound_kit.h"

SoundSystemState TheSoundSystem;

namespace {

constexpr uint32_t kTimerStartParameters = 0xFF00;
constexpr int32_t kDecodePoolSlack = 2048;
constexpr int kTickRate = 60;
constexpr int kFastServiceRate = 120;
constexpr uint32_t kFirstFastCard = 0xE023;
constexpr uint32_t kLastFastCard = 0xE026;

SoundEvents& Events = TheSoundSystem.events;

bool ValidTracker(int tracker) { return tracker >= 0 && tracker < TrackerCount; }

// A failed start: the message on the console and a key wait, without one when no key can come.
int StartFailed(const char* message, int code = 0) {
    // The code is passed for each message; printf ignores it where the text has no place for it.
    std::printf(message, code);
    std::fflush(stdout);
    const bool keyCanArrive =
        platform::InputScriptEventsLeft() > 0 || platform::Setting("VIDEO") != "headless";
    if (KeyboardInstalled() && keyCanArrive) KeyGetAscii();
    return 1;
}

void ReleaseSample(SoundTracker& tracker) {
    // A stream's sample pointer lies in the ring, which was never locked through the tracker.
    if (tracker.Is(kTrackerStreamOwned)) return;
    // The length must be the one PlaySampleInTracker locked, header included.
    if (tracker.sample != nullptr) UnlockMemory(tracker.sample, static_cast<uint32_t>(tracker.sampleLength));
    tracker.sample = nullptr;
}

void CloseStreamFile(SoundTracker& tracker) {
    if (tracker.fileHandle == -1) return;
    HandleClose(tracker.fileHandle);
    tracker.fileHandle = -1;
}

bool DriverRunning() { return DriverHandle != -1; }

// A stream's state on its tracker: the refill callback, the ring's block counts and the next part.
// A stopped stream leaves none behind, so that the next sample on the tracker plays only itself.
void ClearStreamState(SoundTracker& t) {
    t.streamCallback = nullptr;
    t.blocksBuffered = 0;
    t.blocksHandedOver = 0;
    t.lastBlockSize = 0;
    t.source.nextPart = nullptr;
    t.source.nextPartSize = 0;
}

// True when the driver volume of a tracker is scaled by the music volume.
uint32_t DriverVolume(const SoundTracker& t) {
    // The tracker volume is the caller's 0..255 times 128. At full, 32640 >> 8 is 127, and 127 *
    // 255 gives the driver 32385.
    return (t.volume >> 8) * (t.Is(kTrackerStreamOwned) ? ScoreVolume : SoundVolume);
}

}  // namespace

// Returns 0 when no card is asked for and 1 otherwise, after a failure too; only DriverHandle
// tells a running driver from a failed start. The timer and its tick event start before the card
// is looked at, so they run without sound as well and stay until SoundStop.
int SoundStart(uint32_t cardId, int32_t port, int32_t irq, int32_t dma, int32_t outputRate,
               int32_t outputBits, int32_t trackerCount, bool reverseStereo) {
    LockSoundCode();
    for (SoundTracker& tracker : Trackers) tracker = SoundTracker{};
    OutputRate = outputRate;
    OutputBits = outputBits;

    platform::SoundTimerStart(kTimerStartParameters, 0);
    if (TimerSystemInstalled()) {
        platform::SoundTimerRegisterEvent(kTickRate, TimerTick, &Events.tick);
        TickClock.Start();
    } else {
        platform::SoundTimerRegisterEvent(kTickRate, EmptySoundTimerEvent, &Events.tick);
    }
    if (cardId == 0) return 0;

    platform::SoundCardSettings settings{port, irq, dma};
    // One missing port, IRQ or DMA setting is enough for detection, which then fills in all of the
    // settings.
    if (port == -1 || irq == -1 || dma == -1) {
        if (const int code = platform::SoundDetectStart(); code != 0)
            return StartFailed(kTextNoDetection, code);
        char description[80];
        if (platform::SoundFindCard(cardId, description, sizeof description) != 0) {
            platform::SoundDetectStop();
            return StartFailed(kTextNoCard);
        }
        const bool found = platform::SoundGetCardSettings(&settings) == 0;
        platform::SoundDetectStop();
        if (!found) return StartFailed(kTextNoCardSettings);
    }

    platform::SoundDigitalStart();
    platform::SoundOpenParameters open;
    open.rate = outputRate;
    open.bits = outputBits;
    int driver = -1;
    if (platform::SoundOpenDriver(cardId, settings, open, &driver, &Events.driverService) != 0) {
        platform::SoundDigitalStop();
        return StartFailed(kTextNoDriver);
    }
    // The four card ids 0xE023 to 0xE026 have their driver serviced 120 times a second, the others
    // 60 times.
    const int serviceRate =
        cardId >= kFirstFastCard && cardId <= kLastFastCard ? kFastServiceRate : kTickRate;
    if (platform::SoundTimerRegisterEvent(serviceRate, Events.driverService, &Events.service) != 0) {
        platform::SoundCloseDriver(driver, 1, 1);
        platform::SoundDigitalStop();
        return StartFailed(kTextNoFillHandler);
    }

    // The count is held to 1..kMaxTrackers, as it sizes the pool and bounds the loops over
    // Trackers.
    TrackerCount = MinInt(trackerCount < 1 ? 1 : trackerCount, kMaxTrackers);
    ChunkWorkBuffer = static_cast<uint8_t*>(MemAllocate(kChunkWorkBufferSize, kMemLock));
    const int32_t poolSize = TrackerCount * 2 * kDecodeBufferStride + kDecodePoolSlack;
    DecodeBufferPool = static_cast<uint8_t*>(MemAllocate(static_cast<uint32_t>(poolSize), kMemLock));
    if (ChunkWorkBuffer != nullptr) std::memset(ChunkWorkBuffer, 0, kChunkWorkBufferSize);
    if (DecodeBufferPool != nullptr) std::memset(DecodeBufferPool, 0, static_cast<size_t>(poolSize));
    for (int i = 0; i < TrackerCount; ++i) {
        // Each tracker owns two neighbouring strides of the pool: tracker 3 has strides 6 and 7.
        Trackers[i].decodeBuffer[0] = DecodeBufferPool + 2 * i * kDecodeBufferStride;
        Trackers[i].decodeBuffer[1] = DecodeBufferPool + (2 * i + 1) * kDecodeBufferStride;
        Trackers[i].fileHandle = -1;
        // The ring outlives SoundStop, so a restart gives it back to the freshly reset trackers.
        // Before the first stream it is null, and AudioFileStream sets it later.
        Trackers[i].streamRing = StreamRing;
    }

    {
        platform::InterruptsOff off;
        // Published only now that buffers and trackers are ready, since SampleFillCallback and
        // SoundMaintenance take a handle other than -1 as leave to use them.
        DriverHandle = driver;
    }
    if (platform::SoundTimerRegisterEvent(kTickRate, SoundMaintenance, &Events.maintenance) != 0) {
        // Undone in reverse order: the service event goes before the driver it serves. The buffers
        // stay until SoundStop releases them.
        platform::SoundTimerRemoveEvent(Events.service);
        {
            platform::InterruptsOff off;
            DriverHandle = -1;
        }
        platform::SoundCloseDriver(driver, 1, 1);
        platform::SoundDigitalStop();
        return StartFailed(kTextNoMaintenance);
    }
    SoundCardId = cardId;
    ReverseStereo = reverseStereo;
    return 1;
}

int SoundStartAutoDetect(uint32_t cardId, int32_t outputRate, int32_t outputBits, int32_t trackerCount,
                         bool reverseStereo) {
    return SoundStart(cardId, -1, -1, -1, outputRate, outputBits, trackerCount, reverseStereo);
}

// Also cleans up after a start that failed or had no card: the driver part is skipped, while the
// buffers, the tick event and the timer are still released.
void SoundStop() {
    if (DriverRunning()) {
        // Both events go first, because they run driver code and decode into the buffers released
        // below.
        platform::SoundTimerRemoveEvent(Events.service);
        platform::SoundTimerRemoveEvent(Events.maintenance);
        Events.service = Events.maintenance = 0;
        int driver;
        {
            platform::InterruptsOff off;
            driver = DriverHandle;
            // From here on a late fill callback sees no driver and returns at once.
            DriverHandle = -1;
        }
        platform::SoundCloseDriver(driver, 1, 1);
        platform::SoundDigitalStop();
    }
    for (int i = 0; i < kMaxTrackers; ++i) CloseStreamFile(Trackers[i]);
    MemRelease(DecodeBufferPool);
    DecodeBufferPool = nullptr;
    MemRelease(ChunkWorkBuffer);
    ChunkWorkBuffer = nullptr;
    for (SoundTracker& tracker : Trackers) tracker.decodeBuffer[0] = tracker.decodeBuffer[1] = nullptr;
    platform::SoundTimerRemoveEvent(Events.tick);
    Events.tick = 0;
    platform::SoundTimerStop(0);
    UnlockSoundCode();
    SoundCardId = 0;
}

int SamplePlay(const void* sample, int32_t priority, int32_t volume, int32_t pan) {
    // A failed allocation needs no test here: PlaySampleInTracker turns tracker -1 away.
    return PlaySampleInTracker(sample, priority, volume, pan, AllocateTracker(priority), SampleVolume::Sound);
}

// Looks for an idle tracker from the highest down. If there is none, it stops the first one from 0
// up whose priority is not above the request, which need not be the lowest: with priorities 40 and
// 10, a request at 50 takes tracker 0. Returns -1 when all of them rank higher.
int AllocateTracker(int32_t priority) {
    platform::InterruptsOff off;
    int chosen = -1;
    for (int i = TrackerCount - 1; i >= 0 && chosen == -1; --i) {
        const SoundTracker& tracker = Trackers[i];
        if (tracker.Is(kTrackerPlaying) || tracker.Is(kTrackerPreload)) continue;
        if (tracker.Is(kTrackerStreamOwned) && !TrackerPassOver) {
            TrackerPassOver = true;  // the last stream's tracker is left for it once
            continue;
        }
        chosen = i;
    }
    for (int i = 0; i < TrackerCount && chosen == -1; ++i) {
        if (Trackers[i].priority <= priority) {
            TrackerStop(i);
            chosen = i;
        }
    }
    if (chosen == -1) return -1;
    SoundTracker& tracker = Trackers[chosen];
    // A sample that ended by itself only lost its playing flag in SampleFillCallback, so its file,
    // memory lock and stream state are cleared here, before the tracker is used again.
    CloseStreamFile(tracker);
    ReleaseSample(tracker);
    // Cleared after ReleaseSample, which tests this bit to keep from unlocking a ring block.
    tracker.flags &= static_cast<uint8_t>(~kTrackerStreamOwned);
    ClearStreamState(tracker);
    return chosen;
}

// Starts a sample on a tracker already taken with AllocateTracker and returns that tracker, or -1.
// The memory is used in place and not copied, so it must stay valid until the tracker is done with
// it.
int PlaySampleInTracker(const void* sample, int32_t priority, int32_t volume, int32_t pan, int tracker,
                        SampleVolume scale) {
    if (sample == nullptr || !DriverRunning() || !ValidTracker(tracker)) return -1;
    AudHeader header;
    ReadAudHeader(static_cast<const uint8_t*>(sample), kAudHeaderSize, &header);

    platform::InterruptsOff off;
    SoundTracker& t = Trackers[tracker];
    t.codec = header.codec;
    t.sample = static_cast<uint8_t*>(const_cast<void*>(sample));
    t.sampleLength = static_cast<int32_t>(header.dataSize) + kAudHeaderSize;
    // Interrupt-time decoding reads the sample, so it is locked until ReleaseSample or
    // UnlockSoundCode. Ring memory was allocated locked.
    if (!t.Is(kTrackerStreamOwned)) LockMemory(t.sample, static_cast<uint32_t>(t.sampleLength));
    t.priority = priority;
    t.flags &= static_cast<uint8_t>(~kTrackerBusy);
    t.fadeStep = 0;
    t.source.pointer = t.sample + kAudHeaderSize;
    t.source.left = static_cast<int32_t>(header.dataSize);
    t.source.nextPart = nullptr;
    t.source.nextPartSize = 0;
    t.blocksHandedOver = 0;
    t.decodeDue = 0;
    if (t.codec == kAudCodecAdpcm) {
        t.adpcm.channels = header.Stereo() ? 2 : 1;
        t.adpcm.bits = header.Bits16() ? 16 : 8;
        t.adpcm.dataSize = header.dataSize;
        // Each packed byte unpacks to two samples: 1,000 bytes give 4,000 at 16 bits and 2,000 at
        // 8.
        t.adpcm.outputSize = header.dataSize * (header.Bits16() ? 4 : 2);
        AdpcmInit(&t.adpcm);
    }

    const int first =
        DecodeAudioBlock(&t.source, &t.adpcm, ChunkWorkBuffer, t.decodeBuffer[0], kDecodeBlockSize, t.codec);
    if (first <= 0) return -1;  // the driver is never handed an empty block
    // A full first block may have more behind it, so the second is decoded ahead of the driver's
    // first request. A shorter one is the whole sound, and pendingBytes 0 ends it at that request.
    if (first == kDecodeBlockSize) {
        t.pendingBytes = DecodeAudioBlock(&t.source, &t.adpcm, ChunkWorkBuffer, t.decodeBuffer[1],
                                          kDecodeBlockSize, t.codec);
        t.pendingBuffer = 1;
    } else {
        t.pendingBytes = 0;
        t.pendingBuffer = 0;
    }

    platform::SoundSampleRecord record;
    record.data = t.decodeBuffer[0];
    record.lengthMinusOne = static_cast<uint32_t>(first - 1);
    record.loop = false;
    record.fill = SampleFillCallback;
    record.id = static_cast<uint32_t>(tracker);
    t.driverFlags = 0;
    t.pitchStep = 0x10000;
    if (header.rate != OutputRate && OutputRate > 0) {
        const uint32_t rate = static_cast<uint32_t>(header.rate);
        const uint32_t out = static_cast<uint32_t>(OutputRate);
        // The step is 16.16 fixed point, source rate over output rate. 33075 Hz on a 22050 Hz
        // output gives 1 with remainder 11025, so 0x10000 | 0x8000 = 0x18000. The remainder is
        // shifted in 64 bits so that it cannot overflow.
        t.pitchStep = (rate / out) << 16 | static_cast<uint32_t>((uint64_t{rate % out} << 16) / out);
        t.driverFlags |= platform::kSoundFlagRateConversion;
    }
    if (header.Bits16() != (OutputBits == 16)) t.driverFlags |= platform::kSoundFlagWidthConversion;
    t.channelMode = header.Stereo() ? platform::kSoundChannelStereo : platform::kSoundChannelMono;
    // The factor 128 leaves low bits below the part the driver sees, so a fade can go down in
    // finer steps.
    t.volume = static_cast<uint32_t>(volume) * 128;
    record.volume = (t.volume >> 8) * (scale == SampleVolume::Score ? ScoreVolume : SoundVolume);
    record.pan = platform::kSoundPanCentre;
    const int16_t signedPan = static_cast<int16_t>(pan);
    if (signedPan != 0 && !header.Stereo()) {
        // Pan is an offset from 0x8000, mirrored for reversed speakers: 0x1000 becomes 0x9000, or
        // 0x7000 with ReverseStereo. Stereo samples stay centred.
        record.pan = static_cast<uint32_t>(ReverseStereo ? 0x8000 - signedPan : 0x8000 + signedPan);
    }
    record.channelMode = t.channelMode;
    record.pitchStep = t.pitchStep;
    record.flags = t.driverFlags;

    const int handle = platform::SoundStartSample(DriverHandle, record);
    if (handle < 0) return -1;
    t.driverHandle = handle;
    // Set only after the driver took the sample, and with its handle stored first:
    // SampleFillCallback finds a tracker by the two together.
    t.flags |= kTrackerPlaying;
    return tracker;
}

void TrackerStop(int tracker) {
    if (!DriverRunning() || !ValidTracker(tracker)) return;
    platform::InterruptsOff off;
    SoundTracker& t = Trackers[tracker];
    // An idle tracker is left as it is, so stopping one twice does no harm.
    if (!t.Is(kTrackerPlaying) && !t.Is(kTrackerPreload)) return;
    const bool onlyPreloading = !t.Is(kTrackerPlaying);
    t.flags &= static_cast<uint8_t>(~kTrackerPlaying);
    ReleaseSample(t);
    // Any later request of priority 0 or more may now take the tracker.
    t.priority = 0;
    // A tracker that was only preloading has no driver sample, and its driverHandle may belong to
    // an earlier one.
    if (!onlyPreloading) platform::SoundStopSample(DriverHandle, t.driverHandle);
    t.flags &= static_cast<uint8_t>(~kTrackerPreload);
    CloseStreamFile(t);
    ClearStreamState(t);
}

bool TrackerBusy(int tracker) {
    if (!DriverRunning() || !ValidTracker(tracker)) return false;
    platform::InterruptsOff off;
    const SoundTracker& t = Trackers[tracker];
    if (t.Is(kTrackerPreload)) return true;
    // The flag alone can lag behind the driver, so the driver is asked too. A preloading stream
    // counts as busy before it makes a sound.
    return t.Is(kTrackerPlaying) && !platform::SoundSampleDone(DriverHandle, t.driverHandle);
}

bool SamplePlaying(const void* sample) {
    if (sample == nullptr) return false;
    for (int i = 0; i < TrackerCount; ++i) {
        // The pointer stays on the tracker after a sample ends by itself, so a match still needs
        // TrackerBusy.
        if (Trackers[i].sample == sample && TrackerBusy(i)) return true;
    }
    return false;
}

void SampleStop(const void* sample) {
    if (sample == nullptr) return;
    for (int i = 0; i < TrackerCount; ++i) {
        if (Trackers[i].sample == sample) {
            TrackerStop(i);
            return;
        }
    }
}

void FadeTracker(int tracker, int32_t steps) {
    if (!TrackerBusy(tracker)) return;
    platform::InterruptsOff off;
    SoundTracker& t = Trackers[tracker];
    if (steps <= 0 || t.Is(kTrackerPreload)) {
        TrackerStop(tracker);
        return;
    }
    // The added 1 keeps the step above zero and finishes within the given steps: volume 32640 over
    // 60 steps falls by 545, leaving 485 after 59 and 0 after 60. Each SoundMaintenance call takes
    // one step, and SoundService stops the tracker once it is silent.
    t.fadeStep = t.volume / static_cast<uint32_t>(steps) + 1;
}

// Keeps only the low eight bits, so 256 turns into 0, and returns the old value for a later
// restore. A playing sample takes up the change at its next block or fade step.
uint8_t SetSoundVolume(int32_t volume) {
    platform::InterruptsOff off;
    const uint8_t old = SoundVolume;
    SoundVolume = static_cast<uint8_t>(volume & 255);
    return old;
}

uint8_t SetScoreVolume(int32_t volume) {
    platform::InterruptsOff off;
    const uint8_t old = ScoreVolume;
    ScoreVolume = static_cast<uint8_t>(volume & 255);
    return old;
}

int32_t SoundDriverHandle() { return DriverHandle; }

int32_t SampleLengthTicks(const void* sample) {
    if (sample == nullptr) return 0;
    AudHeader header;
    ReadAudHeader(static_cast<const uint8_t*>(sample), kAudHeaderSize, &header);
    int32_t length = static_cast<int32_t>(header.unpackedSize);
    if (header.Bits16()) length /= 2;
    if (header.Stereo()) length /= 2;
    // One second of 16-bit mono at 22050 Hz is 44,100 bytes, so 22,050 samples; at 367 a tick that
    // is 60 ticks. A rate below 60 gives 0 here, and the sample count is returned undivided.
    const int32_t perTick = header.rate / 60;
    return perTick != 0 ? length / perTick : length;
}

// The caller owns the returned buffer and releases it with FreeSample; null means no driver, no
// file, no memory or no full header.
void* LoadSampleFile(const char* name) {
    if (!DriverRunning() || name == nullptr || !FileExists(name)) return nullptr;
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle == -1) return nullptr;
    const int32_t size = HandleSize(handle) + kAudHeaderSize;
    void* buffer = MemAllocate(static_cast<uint32_t>(size), 0);
    // A file too short for its header gives no sample rather than one of uninitialised bytes.
    if (buffer != nullptr && ReadSample(handle, buffer, size) == 0) {
        MemRelease(buffer);
        buffer = nullptr;
    }
    HandleClose(handle);
    return buffer;
}

void FreeSample(void* sample) { MemRelease(sample); }

int32_t LoadSampleInto(const char* name, void* buffer, int32_t size) {
    if (!DriverRunning() || name == nullptr || buffer == nullptr || size == 0 || !FileExists(name)) return 0;
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle == -1) return 0;
    const int32_t read = ReadSample(handle, buffer, size);
    HandleClose(handle);
    return read;
}

// Reads the header and as much data as both the buffer and the header's claim allow, and returns
// the bytes stored, header included. A return of 0 means that not even the header could be read.
int32_t ReadSample(int16_t handle, void* buffer, int32_t size) {
    if (buffer == nullptr || handle == -1 || size <= kAudHeaderSize) return 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (HandleRead(handle, bytes, kAudHeaderSize) != kAudHeaderSize) return 0;
    const uint32_t claimed = ReadLittle32(bytes + 2);
    // Compared unsigned, so a huge claimed size is cut to the buffer and does not turn negative.
    const int32_t want =
        static_cast<int32_t>(MinUnsigned(static_cast<uint32_t>(size - kAudHeaderSize), claimed));
    const int32_t read = HandleRead(handle, bytes + kAudHeaderSize, want);
    // Only the bytes that were read are played: the header's data size is cut to them.
    WriteLittle32(bytes + 2, static_cast<uint32_t>(read < 0 ? 0 : read));
    return kAudHeaderSize + (read < 0 ? 0 : read);
}

// Takes a running block count, not a slot: blocksHandedOver keeps growing through a stream, and
// count 33 wraps to slot 1 of 32.
uint8_t* RingSlot(int32_t count) { return StreamRing + (count % kStreamBlockCount) * kStreamBlockSize; }

// Gives the decoder the oldest buffered block as its next part.
void HandOverBlock(SoundTracker& t) {
    t.source.nextPart = RingSlot(t.blocksHandedOver);
    // What leaves one count enters the other, so their sum still names the next free slot for
    // StreamFillCallback.
    --t.blocksBuffered;
    ++t.blocksHandedOver;
    // Only the last block of a file can be short, and it is the one that empties the count.
    t.source.nextPartSize = t.blocksBuffered == 0 ? t.lastBlockSize : kStreamBlockSize;
}

bool CanHandOver(const SoundTracker& t) { return t.source.nextPart == nullptr && t.blocksBuffered > 0; }

// Called for the driver: code 2 ends the sample, code 0 asks for the next block and other codes
// are ignored. It only passes on what is already decoded and leaves the decoding to
// SoundMaintenance.
void SampleFillCallback(int driver, int code, int sample) {
    platform::InterruptsOff off;
    if (driver != DriverHandle || DriverHandle == -1) return;
    SoundTracker* found = nullptr;
    for (int i = 0; i < TrackerCount && found == nullptr; ++i) {
        if (Trackers[i].Is(kTrackerPlaying) && Trackers[i].driverHandle == sample) found = &Trackers[i];
    }
    if (found == nullptr) return;
    SoundTracker& t = *found;
    if (code == 2) {
        t.flags &= static_cast<uint8_t>(~kTrackerPlaying);
        return;
    }
    if (code != 0) return;
    if (t.pendingBytes <= 0) {
        t.flags &= static_cast<uint8_t>(~kTrackerPlaying);  // nothing decoded in time: the sample ends
        return;
    }
    platform::SoundSampleRecord record;
    record.data = t.decodeBuffer[t.pendingBuffer];
    record.lengthMinusOne = static_cast<uint32_t>(t.pendingBytes - 1);
    // Marks the block as used; if no new one is decoded before the next request, the sample ends
    // there.
    t.pendingBytes = 0;
    record.flags = t.driverFlags;
    record.pitchStep = t.pitchStep;
    record.channelMode = t.channelMode;
    record.loop = false;
    record.fill = SampleFillCallback;
    record.volume = DriverVolume(t);
    platform::SoundSetSampleVolume(DriverHandle, t.driverHandle, record.volume);
    // The driver now plays the block just given, so the next decode goes into the other buffer.
    // Starting with buffer 0 playing and 1 pending, the first request gives out 1 and frees 0.
    t.pendingBuffer ^= 1;
    // A stream with its callback still set counts as unfinished even when the decoder has run dry,
    // since the main loop may yet bring blocks.
    if (t.source.left > 0 || t.source.nextPart != nullptr || t.streamCallback != nullptr ||
        t.blocksBuffered > 0) {
        t.decodeDue = 1;
        DecodePending = true;
    }
    platform::SoundContinueSample(DriverHandle, t.driverHandle, record);
}

// Runs both from its timer event and directly from StreamFillCallback; the nesting count keeps a
// second entry out of the shared work buffer.
void SoundMaintenance() {
    platform::InterruptsOff off;
    if (DecodePending && DriverHandle != -1 && MaintenanceNesting == 0) {
        ++MaintenanceNesting;
        // Cleared before the scan, so that a busy tracker can set it again for the next call.
        DecodePending = false;
        for (int i = 0; i < TrackerCount; ++i) {
            SoundTracker& t = Trackers[i];
            if (!t.Is(kTrackerPlaying)) continue;
            if (t.decodeDue) {
                if (t.Is(kTrackerBusy)) {
                    DecodePending = true;  // the next tick tries again
                } else {
                    t.decodeDue = 0;
                    t.pendingBytes =
                        DecodeAudioBlock(&t.source, &t.adpcm, ChunkWorkBuffer,
                                         t.decodeBuffer[t.pendingBuffer], kDecodeBlockSize, t.codec);
                }
            }
            // The decode above may have used up the next part, so the following block moves up at
            // once.
            if (!t.Is(kTrackerBusy) && CanHandOver(t)) HandOverBlock(t);
        }
        --MaintenanceNesting;
    }
    if (MaintenanceNesting == 0) {
        ++MaintenanceNesting;
        for (int i = 0; i < TrackerCount; ++i) {
            SoundTracker& t = Trackers[i];
            if (!t.Is(kTrackerPlaying) || t.fadeStep == 0 || t.volume == 0) continue;
            // Compared before subtracting, as the unsigned volume would wrap below zero.
            t.volume = t.fadeStep < t.volume ? t.volume - t.fadeStep : 0;
            platform::SoundSetSampleVolume(DriverHandle, t.driverHandle, DriverVolume(t));
        }
        --MaintenanceNesting;
    }
}

// Takes the place of TimerTick when the timer system is not installed, so Events.tick has an event
// to remove either way.
void EmptySoundTimerEvent() {}

// Puts the shared state into its silent form: no driver, no decode waiting, both volumes full.
// SoundStart runs it first, so an early return there leaves the handle at -1. The stream ring is
// not touched.
void LockSoundCode() {
    platform::InterruptsOff off;
    DriverHandle = -1;
    DecodePending = false;
    ChunkWorkBuffer = nullptr;
    SoundVolume = 255;
    ScoreVolume = 255;
    MaintenanceNesting = 0;
    TrackerCount = kMaxTrackers;
}

void UnlockSoundCode() {
    platform::InterruptsOff off;
    for (SoundTracker& t : Trackers) {
        // SoundStop does not stop the trackers one by one, so samples still on them are unlocked
        // here to match the lock taken when they started.
        if (t.sample != nullptr && !t.Is(kTrackerStreamOwned)) {
            UnlockMemory(t.sample, static_cast<uint32_t>(t.sampleLength));
            t.sample = nullptr;
        }
    }
}
