/*
 * Streams audio files through a shared ring of blocks. AudioFileStream opens the file and takes a
 * tracker, and StreamFill reads the first blocks and starts the tracker with PlayStreamBlock. From
 * then on SoundService, which the main loop has to call regularly, runs the tracker's callback to
 * top up the ring and pass blocks to the decoder. Once a stream plays, its block counts are shared
 * with the interrupt-time routines and change under InterruptsOff, while the file reads stay
 * outside the lock.
 */
#include "media/sound_stream.h"

#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/memory.h"
#include "media/sound_system.h"
#include "platform/interrupts.h"
#include "platform/sound_kit.h"

namespace {

// A preload reaches its 20 start blocks in ten calls of StreamFill: the first from
// AudioFileStream, the other nine from SoundService.
constexpr int32_t kPreloadBlocksPerCall = 2;

void CloseFile(SoundTracker& t) {
    if (t.fileHandle == -1) return;
    HandleClose(t.fileHandle);
    t.fileHandle = -1;
}

}  // namespace

int AudioFileStream(const char* name, int32_t volume, int32_t flags) {
    if (DriverHandle == -1 || name == nullptr || !FileExists(name)) return -1;
    // The first stream allocates the ring, and later streams find it in place.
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
        // Set after AllocateTracker, which clears the bit, and before the start, so that the
        // sample locking and unlocking leave the ring memory alone.
        t.flags |= kTrackerStreamOwned;
        t.blocksBuffered = 0;
        t.lastBlockSize = 0;
        if (flags & kStreamPreload) {
            t.flags |= kTrackerPreload;
        } else {
            t.flags &= static_cast<uint8_t>(~kTrackerPreload);
        }
        // The caller's unscaled volume waits here through a preload; PlaySampleInTracker scales it
        // at the start.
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
        // An empty read leaves lastBlockSize alone, so a file that ends exactly on a block
        // boundary keeps a full last block.
        if (got > 0) {
            ++t.blocksBuffered;
            t.lastBlockSize = got;
        }
        if (got < kStreamBlockSize) {
            ended = true;
            break;
        }
    }
    // A preload that has used up its reads keeps its flag, and the next SoundService pass comes
    // back here.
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
    // Left false, so that AllocateTracker's search for an idle tracker passes over a finished
    // stream's tracker once.
    TrackerPassOver = false;
    t.flags &= static_cast<uint8_t>(~kTrackerPreload);
    --t.blocksBuffered;
    if (t.blocksBuffered == 0) {
        // The whole file fitted in one block, so it plays on as a plain sample with no callback to
        // ask for more.
        t.blocksHandedOver = 0;
        t.source.nextPart = nullptr;
        t.source.nextPartSize = 0;
        t.lastBlockSize = 0;
        t.streamCallback = nullptr;
        CloseFile(t);
        return;
    }
    --t.blocksBuffered;
    // Block 0 is the decoder's source and block 1 its next part. With 20 blocks read, 18 stay
    // buffered and the next read goes to slot 2 + 18 = 20.
    t.blocksHandedOver = 2;
    t.source.nextPart = RingSlot(1);
    t.source.nextPartSize = t.blocksBuffered == 0 ? t.lastBlockSize : kStreamBlockSize;
    if (ended) CloseFile(t);
}

int PlayStreamBlock(uint8_t* block, int32_t size, int (*callback)(int), int32_t volume, int tracker) {
    if (block == nullptr || size == 0 || DriverHandle == -1) return -1;
    platform::InterruptsOff off;
    const uint32_t dataSize = ReadLittle32(block + 2);
    // The decoder must stop at the end of this block, so the header claims only the block's own
    // data during the start; the file's figure is put back afterwards.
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

    // SoundService calls in below 29 blocks in either mode. With 20 buffered in the lazy mode, the
    // call can still hand over a block but reads nothing.
    const int32_t threshold = StreamLazyRefill ? kLazyRefillThreshold : kRefillThreshold;
    if (t.blocksBuffered < threshold && t.fileHandle != -1) {
        // At most 30 of the 32 slots are buffered, which leaves two for the parts the decoder
        // holds. A hand-over during a read moves one block from one count to the other, so their
        // sum, and with it the slot read into, stays the same.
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
                    // Size and count change together, because a hand-over that empties the ring
                    // takes lastBlockSize as the size of its block.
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
                // SoundMaintenance only lowers a fading volume to 0; the tracker is stopped here.
                stop = t.fadeStep != 0 && t.volume == 0;
                refill = t.streamCallback != nullptr &&
                         (t.source.nextPart == nullptr ||
                          (t.fileHandle != -1 && t.blocksBuffered < kRefillThreshold));
            }
            if (stop) {
                TrackerStop(i);
            } else if (refill && t.streamCallback(i) == 0) {
                platform::InterruptsOff off;
                // Nothing is buffered after a refill, so the callback goes and the decoder
                // finishes the parts it has.
                t.streamCallback = nullptr;
            }
        } else {
            CloseFile(t);  // a stream whose tracker stopped (its end, an underrun or a stop) ends here
        }
    }
}
