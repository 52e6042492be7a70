// Random AUD files decode block by block through two ring parts cut at a point the input chooses,
// with each codec, never writing past a block or reading past the parts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/aud_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t codecs[] = {kAudCodecDelta8, kAudCodecAdpcm, 0};
    const uint8_t codec = codecs[data[0] % 3];
    const uint8_t flags = data[1];
    const std::vector<uint8_t> body(data + 2, data + size);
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
