// Random AUD files decode block by block through two ring parts cut at a point the input chooses,
// with each codec, never writing past a block or reading past the parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/aud_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t codecs[] = {kAudCodecDelta8, kAudCodecAdpcm, 0};
    const uint8_t codec = codecs[data[0] % 3];
    const uint8_t flags = data[1];
    // With flag bit 7 the input is the body as it is; otherwise it describes chunks (sizes, a magic
    // that is wrong when its byte is 0, then the packed bytes), so that the decoders see chunks.
    std::vector<uint8_t> body;
    if (flags & 0x80) {
        body.assign(data + 2, data + size);
    } else {
        size_t at = 2;
        while (at + 5 <= size) {
            const uint32_t packed = (data[at] | data[at + 1] << 8) % 2200;
            const uint32_t unpacked = (data[at + 2] | data[at + 3] << 8) % 4200;
            const uint32_t magic = data[at + 4] != 0 ? kAudChunkMagic : 0xDEAE;
            at += 5;
            const uint8_t header[8] = {static_cast<uint8_t>(packed),
                                       static_cast<uint8_t>(packed >> 8),
                                       static_cast<uint8_t>(unpacked),
                                       static_cast<uint8_t>(unpacked >> 8),
                                       static_cast<uint8_t>(magic),
                                       static_cast<uint8_t>(magic >> 8),
                                       0,
                                       0};
            body.insert(body.end(), header, header + 8);
            const size_t take = std::min<size_t>(packed, size - at);
            body.insert(body.end(), data + at, data + at + take);
            at += take;
        }
    }
    const size_t cut = body.empty() ? 0 : (static_cast<size_t>(data[0]) * 131 + flags) % (body.size() + 1);
    // Each part in a buffer of its own size, so that a read past it is caught.
    const std::vector<uint8_t> first(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::vector<uint8_t> second(body.begin() + static_cast<std::ptrdiff_t>(cut), body.end());

    AudioSource source{first.data(), static_cast<int32_t>(first.size()), second.data(),
                       static_cast<int32_t>(second.size())};
    AdpcmState state;
    state.bits = (flags & kAudFlag16Bit) ? 16 : 8;
    state.channels = (flags & kAudFlagStereo) ? 2 : 1;
    AdpcmInit(&state);
    std::vector<uint8_t> work(kChunkWorkBufferSize);
    std::vector<uint8_t> block(kDecodeBlockSize);
    for (int i = 0; i < 256; ++i) {
        const int got = DecodeAudioBlock(&source, &state, work.data(), block.data(), kDecodeBlockSize, codec);
        if (got < 0 || got > kDecodeBlockSize) __builtin_trap();
        if (got == 0) break;
    }
    return 0;
}
