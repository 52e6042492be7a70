#pragma once

#include <cstdint>

// Streams of the sound system (media/sound_system.h).
//
// A stream reads an AUD file block by block (8,320 bytes) into the stream ring of 32 blocks, shared by
// all streams, and plays it on one tracker: the main loop reads the file into the ring, the
// interrupt-time routines hand ring blocks to the decoder and decoded blocks to the driver. Chunks
// straddle ring blocks freely; only the first block holds the AUD header.

// Opens the file and starts streaming it on a tracker taken at priority 255; the tracker or -1. Flag
// bit 0: preload in the background (two blocks a service pass) before the stream starts.
int AudioFileStream(const char* name, int32_t volume, int32_t flags);
constexpr int32_t kStreamPreload = 0x01;
int StreamFileDefault(const char* name, int32_t flags);

// Reads the first blocks (up to 20) and starts the stream when they are there or the file ended.
void StreamFill(int tracker);
// Plays one ring block (its header's data size patched to the block) as a stream-owned sample, at the
// music's volume.
int PlayStreamBlock(uint8_t* block, int32_t size, int (*callback)(int), int32_t volume, int tracker);
// Refills the ring from the file and hands the decoder its next part; 1 while blocks remain buffered.
int StreamFillCallback(int tracker);

// Once per background pass: preloads, refills, stops faded trackers and closes finished streams.
void SoundService();

// Refill threshold of the ring: below it a refill starts.
constexpr int32_t kRefillThreshold = 29;
constexpr int32_t kLazyRefillThreshold = 16;

// While one lives, a stream's block hand-over refills the ring only below kLazyRefillThreshold: the
// score screens' animated pauses and the side's background animation run in it. Its end ends the
// mode, an inner one's too: a frame of the background animation drawn between two of its pauses
// refills at the usual threshold.
class LazyStreamRefill {
  public:
    LazyStreamRefill();
    ~LazyStreamRefill();
    LazyStreamRefill(const LazyStreamRefill&) = delete;
    LazyStreamRefill& operator=(const LazyStreamRefill&) = delete;
};
constexpr int32_t kStartBlocks = 20;
constexpr int32_t kMaxBufferedBlocks = 30;
