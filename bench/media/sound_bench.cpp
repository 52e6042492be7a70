// The sound hot paths beside plain baselines of the same run: decoding one 4,096-byte block of ADPCM
// and of delta codes against memcpy of the block, and the driver's mixer with five voices for one
// second of output (real time is one second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/aud_codec.h"
#include "platform/settings.h"
#include "platform/sound_kit.h"
#include "platform/timer_service.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/byte_writer.h"

namespace {

// Builds a mono test tone from two sines. Their amplitudes add up to at most 0.6, so no sample can
// overflow: 16-bit values stay within about 19,660 either side of zero, and 8-bit values, unsigned
// around 128, stay between 52 and 204.
PcmSound Music(int frames, int bits) {
    PcmSound sound;
    sound.bits = bits;
    for (int i = 0; i < frames; ++i) {
        const double value = 0.4 * std::sin(i * 0.031) + 0.2 * std::sin(i * 0.177);
        if (bits == 16) {
            PutLittle16(sound.bytes, static_cast<uint32_t>(static_cast<int16_t>(value * 32767)));
        } else {
            sound.bytes.push_back(static_cast<uint8_t>(128 + static_cast<int>(value * 127)));
        }
    }
    return sound;
}

// Takes a whole encoded file, header included. The header is read and both buffers are allocated
// once, ahead of the timed loop, so neither counts towards the decoding time.
void DecodeOneBlock(benchmark::State& state, const std::vector<uint8_t>& file) {
    AudHeader header;
    ReadAudHeader(file.data(), file.size(), &header);
    std::vector<uint8_t> work(kChunkWorkBufferSize);
    std::vector<uint8_t> block(kDecodeBlockSize);
    for (auto _ : state) {
        // The source and the decoder state are built anew on each pass, so each decode starts at
        // the first byte after the header with no state carried over.
        AudioSource source{file.data() + kAudHeaderSize, static_cast<int32_t>(header.dataSize), nullptr, 0};
        AdpcmState adpcm;
        adpcm.bits = header.Bits16() ? 16 : 8;
        AdpcmInit(&adpcm);
        benchmark::DoNotOptimize(
            DecodeAudioBlock(&source, &adpcm, work.data(), block.data(), kDecodeBlockSize, header.codec));
        benchmark::ClobberMemory();
    }
    // Counts decoded bytes, not the smaller encoded input, so the rate compares directly with the
    // memcpy baseline.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodeBlockSize);
}

void BM_MemcpyBlock(benchmark::State& state) {
    std::vector<uint8_t> source(kDecodeBlockSize, 7);
    std::vector<uint8_t> block(kDecodeBlockSize);
    for (auto _ : state) {
        std::memcpy(block.data(), source.data(), kDecodeBlockSize);
        benchmark::DoNotOptimize(block.data());
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodeBlockSize);
}
BENCHMARK(BM_MemcpyBlock);

void BM_AdpcmBlock(benchmark::State& state) {
    // 2,048 frames of 2 bytes each give 4,096 decoded bytes, exactly one block.
    DecodeOneBlock(state, EncodeAud(Music(2048, 16), AudCodec::Adpcm));
}
BENCHMARK(BM_AdpcmBlock);

void BM_Delta8Block(benchmark::State& state) {
    // At one byte a frame, 4,096 frames are needed to fill the same block.
    DecodeOneBlock(state, EncodeAud(Music(4096, 8), AudCodec::Delta8));
}
BENCHMARK(BM_Delta8Block);

// Five voices (mono and stereo, one at another rate, panned) mixed for one second at 22,050 Hz.
void BM_MixFiveVoicesOneSecond(benchmark::State& state) {
    platform::SetSetting("SOUND", "null");
    platform::SetClockMode(platform::ClockMode::Manual);
    int driver = -1;
    platform::TimerRoutine service = nullptr;
    platform::SoundOpenDriver(0xE001, {}, {}, &driver, &service);
    // 661,500 samples, or 1,323,000 bytes: 30 seconds as mono at 22,050 Hz, but 15 when read as
    // stereo pairs. The voices' records point into this buffer, so it is declared to outlive the
    // mixing loop.
    const std::vector<uint8_t> block = Music(22050 * 30, 16).bytes;
    std::vector<int> voices;
    auto start = [&](int i) {
        platform::SoundSampleRecord record;
        record.data = block.data();
        record.lengthMinusOne = static_cast<uint32_t>(block.size() - 1);
        record.channelMode = i == 1 ? platform::kSoundChannelStereo : platform::kSoundChannelMono;
        record.volume = 20000;
        // Spreads the voices evenly: 0x3000, 0x5000, 0x7000, 0x9000 and 0xB000 for voices 0 to 4.
        record.pan = 0x3000 + 0x2000 * static_cast<uint32_t>(i);
        record.flags = i == 2 ? platform::kSoundFlagRateConversion : 0;
        record.pitchStep = 0x8000;
        return platform::SoundStartSample(driver, record);
    };
    for (int i = 0; i < 5; ++i) voices.push_back(start(i));
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            // A finished voice is restarted under its own index, with the same settings, so the
            // mixer's load does not fall away during a long run.
            if (platform::SoundSampleDone(driver, voices[static_cast<size_t>(i)]))
                voices[static_cast<size_t>(i)] = start(i);
        }
        platform::SoundMixNow(22050);
    }
    platform::SoundCloseDriver(driver, 1, 1);
    platform::SetSetting("SOUND", "");
}
BENCHMARK(BM_MixFiveVoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
