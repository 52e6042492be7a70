#pragma once

#include <cstdint>
#include <vector>

#include "media/aud_codec.h"

// Writing AUD samples (media/aud_codec.h) from PCM: stored as raw PCM, with the 8-bit delta codec or
// with IMA ADPCM. The compressed forms cut the PCM into chunks that tile every 4,096-byte decode block
// and store a chunk as it is whenever packing would not make it smaller.

struct PcmSound {
    int32_t rate = 22050;
    int channels = 1;  // 1 or 2, interleaved left, right
    int bits = 16;     // 8 (unsigned) or 16 (signed little-endian)
    std::vector<uint8_t> bytes;

    int FrameBytes() const { return channels * bits / 8; }
};

enum class AudCodec { Raw, Delta8, Adpcm };

// The whole AUD file. Delta8 works on 8-bit PCM: 16-bit input is reduced to 8 bits first. ADPCM keeps
// the input's width as the output width. The delta coding is lossless; ADPCM is not.
std::vector<uint8_t> EncodeAud(const PcmSound& sound, AudCodec codec);

// The packed bytes of one delta chunk, using every mode where it fits: repeats, 2-bit and 4-bit delta
// runs, single 5-bit deltas and literal copies.
std::vector<uint8_t> Delta8EncodeChunk(const uint8_t* pcm, int count);

// The packed bytes of one ADPCM chunk of `bytes` PCM bytes, advancing `state` as the decoder will.
std::vector<uint8_t> AdpcmEncodeChunk(AdpcmState* state, const uint8_t* pcm, int bytes);

// Decodes a whole AUD file back to PCM (for the tools and the tests): false when the header is short
// or the data does not decode to the unpacked size.
bool DecodeAudFile(const std::vector<uint8_t>& file, PcmSound* sound);

// 16-bit PCM from `sound` whatever its width (8-bit samples scaled up).
std::vector<int16_t> PcmToSigned16(const PcmSound& sound);
