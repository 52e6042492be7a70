#include "media/sound_stream.h"

#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/memory.h"
#include "media/sound_system.h"
#include "platform/interrupts.h"
#include "platform/sound_kit.h"

namespace {

constexpr int32_t kPreloadBlocksPerCall = 2;

uint8_t* RingSlot(int32_t count) { return StreamRing + (count % kStreamBlockCount) * kStreamBlockSize; }

// Gives the decoder the oldest buffered block as its next part.
void HandOverBlock(SoundTracker& t) {
    t.source.nextPart = RingSlot(t.blocksHandedOver);
    --t.blocksBuffered;
    ++t.blocksHandedOver;
    t.source.nextPartSize = t.blocksBuffered == 0 ? t.lastBlockSize : kStreamBlockSize;
}

bool CanHandOver(const SoundTracker& t) { return t.source.nextPart == nullptr && t.blocksBuffered > 0; }

void CloseFile(SoundTracker& t) {
    if (t.fileHandle == -1) return;
    HandleClose(t.fileHandle);
    t.fileHandle = -1;
}

// True when the driver volume of a tracker is scaled by the music volume.
uint32_t DriverVolume(const SoundTracker& t) {
    return (t.volume >> 8) * (t.Is(kTrackerStreamOwned) ? ScoreVolume : SoundVolume);
}

}  // namespace

int AudioFileStream(const char* name, int32_t volume, int32_t flags) {
    if (DriverHandle == -1 || name == nullptr || !FileExists(name)) return -1;
    if (StreamRing == nullptr) {
        StreamRing = static_cast<uint8_t*>(MemAllocate(kStreamBlockCount * kStreamBlockSize, kMemLock));
        if (StreamRing == nullptr) return -1;
        for (SoundTracker& tracker : Trackers) tracker.streamRing = StreamRing;
    }
    const int16_t file = HandleOpen(name, FileRights::Read);
    if (file == -1) return -1;
    const int tracker = AllocateTracker(255);
    if (tracker == -1) {
        HandleClose(file);
        return -1;
    }
    {
        platform::InterruptsOff off;
        SoundTracker& t = Trackers[tracker];
        t.flags |= kTrackerStreamOwned;
        t.blocksBuffered = 0;
        t.lastBlockSize = 0;
        if (flags & kStreamPreload) {
            t.flags |= kTrackerPreload;
        } else {
            t.flags &= static_cast<uint8_t>(~kTrackerPreload);
        }
        t.volume = static_cast<uint32_t>(volume);
        t.fileHandle = file;
    }
    StreamFill(tracker);
    return tracker;
}

int StreamFileDefault(const char* name, int32_t flags) { return AudioFileStream(name, 255, flags); }

void StreamFill(int tracker) {
    if (tracker < 0 || tracker >= TrackerCount || StreamRing == nullptr) return;
    SoundTracker& t = Trackers[tracker];
    const bool preload = t.Is(kTrackerPreload);
    bool ended = false;
    // Before the start nothing is handed over, so the blocks fill the ring from slot 0. The reading
    // runs outside the interrupt lock: these slots belong to no playing sample yet.
    for (int32_t reads = 0; t.blocksBuffered < kStartBlocks && !(preload && reads >= kPreloadBlocksPerCall);
         ++reads) {
        const int32_t got = HandleRead(t.fileHandle, RingSlot(t.blocksBuffered), kStreamBlockSize);
        if (got > 0) {
            ++t.blocksBuffered;
            t.lastBlockSize = got;
        }
        if (got < kStreamBlockSize) {
            ended = true;
            break;
        }
    }
    if (!ended && t.blocksBuffered < kStartBlocks) return;

    platform::InterruptsOff off;
    if (t.blocksBuffered == 0) {  // an empty file: nothing to play
        t.flags &= static_cast<uint8_t>(~kTrackerPreload);
        CloseFile(t);
        return;
    }
    const int32_t firstSize = t.blocksBuffered == 1 ? t.lastBlockSize : kStreamBlockSize;
    TrackerPassOver = true;
    PlayStreamBlock(RingSlot(0), firstSize, StreamFillCallback, static_cast<int32_t>(t.volume), tracker);
    TrackerPassOver = false;
    t.flags &= static_cast<uint8_t>(~kTrackerPreload);
    --t.blocksBuffered;
    if (t.blocksBuffered == 0) {
        t.blocksHandedOver = 0;
        t.source.nextPart = nullptr;
        t.source.nextPartSize = 0;
        t.lastBlockSize = 0;
        t.streamCallback = nullptr;
        CloseFile(t);
        return;
    }
    --t.blocksBuffered;
    t.blocksHandedOver = 2;
    t.source.nextPart = RingSlot(1);
    t.source.nextPartSize = t.blocksBuffered == 0 ? t.lastBlockSize : kStreamBlockSize;
    if (ended) CloseFile(t);
}

int PlayStreamBlock(uint8_t* block, int32_t size, int (*callback)(int), int32_t volume, int tracker) {
    if (block == nullptr || size == 0 || DriverHandle == -1) return -1;
    platform::InterruptsOff off;
    const uint32_t dataSize = ReadLittle32(block + 2);
    WriteLittle32(block + 2, static_cast<uint32_t>(size - kAudHeaderSize));
    const int result = PlaySampleInTracker(block, 255, volume, 0, tracker, SampleVolume::Score);
    WriteLittle32(block + 2, dataSize);
    if (result != -1) {
        Trackers[tracker].streamCallback = callback;
        Trackers[tracker].blocksHandedOver = 0;
    }
    return result;
}

LazyStreamRefill::LazyStreamRefill() { StreamLazyRefill = true; }

LazyStreamRefill::~LazyStreamRefill() { StreamLazyRefill = false; }

int StreamFillCallback(int tracker) {
    if (tracker < 0 || tracker >= TrackerCount || StreamRing == nullptr) return 0;
    SoundTracker& t = Trackers[tracker];
    {
        platform::InterruptsOff off;
        t.flags |= kTrackerBusy;
        if (CanHandOver(t)) HandOverBlock(t);
        t.flags &= static_cast<uint8_t>(~kTrackerBusy);
    }
    SoundMaintenance();

    const int32_t threshold = StreamLazyRefill ? kLazyRefillThreshold : kRefillThreshold;
    if (t.blocksBuffered < threshold && t.fileHandle != -1) {
        const int32_t reads = kMaxBufferedBlocks - t.blocksBuffered;
        for (int32_t i = 0; i < reads && t.fileHandle != -1; ++i) {
            // The slot after the buffered ones is neither the current nor the next part.
            const int32_t got =
                HandleRead(t.fileHandle, RingSlot(t.blocksHandedOver + t.blocksBuffered), kStreamBlockSize);
            if (got < kStreamBlockSize) CloseFile(t);
            if (got > 0) {
                {
                    platform::InterruptsOff off;
                    t.flags |= kTrackerBusy;
                    t.lastBlockSize = got;
                    ++t.blocksBuffered;
                    t.flags &= static_cast<uint8_t>(~kTrackerBusy);
                }
                SoundMaintenance();
            }
        }
        {
            platform::InterruptsOff off;
            t.flags |= kTrackerBusy;
            if (CanHandOver(t)) HandOverBlock(t);
            t.flags &= static_cast<uint8_t>(~kTrackerBusy);
        }
        SoundMaintenance();
    }
    platform::InterruptsOff off;
    return t.blocksBuffered > 0 ? 1 : 0;
}

void SoundService() {
    if (DriverHandle == -1) return;
    for (int i = 0; i < TrackerCount; ++i) {
        SoundTracker& t = Trackers[i];
        uint8_t flags;
        {
            platform::InterruptsOff off;
            flags = t.flags;
        }
        if (flags & kTrackerPreload) {
            StreamFill(i);
        } else if (flags & kTrackerPlaying) {
            bool stop = false;
            bool refill = false;
            {
                platform::InterruptsOff off;
                stop = t.fadeStep != 0 && t.volume == 0;
                refill = t.streamCallback != nullptr &&
                         (t.source.nextPart == nullptr ||
                          (t.fileHandle != -1 && t.blocksBuffered < kRefillThreshold));
            }
            if (stop) {
                TrackerStop(i);
            } else if (refill && t.streamCallback(i) == 0) {
                platform::InterruptsOff off;
                t.streamCallback = nullptr;
            }
        } else {
            CloseFile(t);  // a stream whose tracker stopped (its end, an underrun or a stop) ends here
        }
    }
}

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
    t.pendingBytes = 0;
    record.flags = t.driverFlags;
    record.pitchStep = t.pitchStep;
    record.channelMode = t.channelMode;
    record.loop = false;
    record.fill = SampleFillCallback;
    record.volume = DriverVolume(t);
    platform::SoundSetSampleVolume(DriverHandle, t.driverHandle, record.volume);
    t.pendingBuffer ^= 1;
    if (t.source.left > 0 || t.source.nextPart != nullptr || t.streamCallback != nullptr ||
        t.blocksBuffered > 0) {
        t.decodeDue = 1;
        DecodePending = true;
    }
    platform::SoundContinueSample(DriverHandle, t.driverHandle, record);
}

void SoundMaintenance() {
    platform::InterruptsOff off;
    if (DecodePending && DriverHandle != -1 && MaintenanceNesting == 0) {
        ++MaintenanceNesting;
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
            if (!t.Is(kTrackerBusy) && CanHandOver(t)) HandOverBlock(t);
        }
        --MaintenanceNesting;
    }
    if (MaintenanceNesting == 0) {
        ++MaintenanceNesting;
        for (int i = 0; i < TrackerCount; ++i) {
            SoundTracker& t = Trackers[i];
            if (!t.Is(kTrackerPlaying) || t.fadeStep == 0 || t.volume == 0) continue;
            t.volume = t.fadeStep < t.volume ? t.volume - t.fadeStep : 0;
            platform::SoundSetSampleVolume(DriverHandle, t.driverHandle, DriverVolume(t));
        }
        --MaintenanceNesting;
    }
}

void EmptySoundTimerEvent() {}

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
        if (t.sample != nullptr && !t.Is(kTrackerStreamOwned)) {
            UnlockMemory(t.sample, static_cast<uint32_t>(t.sampleLength));
            t.sample = nullptr;
        }
    }
}
