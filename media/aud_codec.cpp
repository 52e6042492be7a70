/*
 * Turns the packed data of a sample into PCM. DecodeAudioBlock drives the work: it takes a chunk
 * header, gathers the packed bytes through CopyFromRing into one contiguous work buffer, and
 * passes them to Delta8Decode or AdpcmDecode, which write straight to the output. The delta codec
 * starts afresh with each chunk, while ADPCM carries its channel state onward, so a reused state
 * needs AdpcmInit before another sample and its chunks must be decoded in order.
 */
#include "media/aud_codec.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

// Leaves the header untouched when it returns false.
bool ReadAudHeader(const uint8_t* sample, size_t size, AudHeader* header) {
    if (sample == nullptr || size < static_cast<size_t>(kAudHeaderSize)) return false;
    // The cast makes values above 32,767 negative: 44,100 is read as -21,436.
    header->rate = static_cast<int16_t>(ReadLittle16(sample));
    header->dataSize = ReadLittle32(sample + 2);
    header->unpackedSize = ReadLittle32(sample + 6);
    header->flags = sample[10];
    header->codec = sample[11];
    return true;
}

// The destination must have room for kAudHeaderSize bytes.
void WriteAudHeader(uint8_t* destination, const AudHeader& header) {
    WriteLittle16(destination, static_cast<uint32_t>(header.rate));
    WriteLittle32(destination + 2, header.dataSize);
    WriteLittle32(destination + 6, header.unpackedSize);
    destination[10] = header.flags;
    destination[11] = header.codec;
}

// ---------------------------------------------------------------------------------------------------
// IMA ADPCM

const uint16_t kAdpcmStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the whole code; both halves are alike because the sign bit does not affect the step.
// Magnitudes 0 to 3 lower the index by one, 4 to 7 raise it by 2 to 8.
const int8_t kAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

void AdpcmInit(AdpcmState* state) {
    for (AdpcmChannel* channel : {&state->left, &state->right}) {
        channel->predictor = 0;
        channel->index = 0;
        channel->step = kAdpcmStepTable[0];
        channel->nibbleCount = 0;
    }
}

// Rounds once, after the multiplication: code 3 at step 7 gives 49 >> 3 = 6. The sign is applied
// after the shift, so code 11 gives -6, where shifting -49 would give -7.
int32_t AdpcmMonoDifference(int code, int step) {
    const int32_t magnitude = ((2 * (code & 7) + 1) * step) >> 3;
    return (code & 8) != 0 ? -magnitude : magnitude;
}

// Each term is cut to an integer by itself, so code 3 at step 7 gives 0 + 3 + 1 = 4, not the mono
// form's 6.
int32_t AdpcmStereoDifference(int code, int step) {
    int32_t magnitude = step >> 3;
    if (code & 4) magnitude += step;
    if (code & 2) magnitude += step >> 1;
    if (code & 1) magnitude += step >> 2;
    return (code & 8) != 0 ? -magnitude : magnitude;
}

// The code must be 0 to 15, as it indexes the table unchecked. The difference uses the step left
// by the previous code; only then is the step replaced. From a reset channel, mono code 7 gives
// predictor 13, index 8 and step 16.
void AdpcmApplyCode(AdpcmChannel* channel, int code, bool stereoForm) {
    channel->code = static_cast<uint16_t>(code);
    channel->difference =
        stereoForm ? AdpcmStereoDifference(code, channel->step) : AdpcmMonoDifference(code, channel->step);
    channel->predictor = std::clamp(channel->predictor + channel->difference, -32768, 32767);
    // Clamped so that the index stays inside the 89 entries of the step table.
    const int index = std::clamp(channel->index + kAdpcmIndexTable[code], 0, 88);
    channel->index = static_cast<uint16_t>(index);
    channel->step = kAdpcmStepTable[index];
}

namespace {

// The 8-bit form keeps the high byte and shifts it to unsigned: -32768 becomes 0, 0 becomes 128
// and 32767 becomes 255.
void WriteAdpcmSample(uint8_t* out, int32_t predictor, bool bits16) {
    if (bits16) {
        WriteLittle16(out, static_cast<uint32_t>(predictor));
    } else {
        *out = static_cast<uint8_t>((predictor >> 8) + 128);
    }
}

// Decodes `samples` samples of one channel whose bytes lie `byteStride` apart from `source`, writing
// each to `out` and stepping `outStride` bytes. Returns the samples written before the input ended.
int DecodeAdpcmChannel(AdpcmChannel* channel, const uint8_t* source, int sourceSize, int firstByte,
                       int byteStride, uint8_t* out, int outStride, int samples, bool bits16,
                       bool stereoForm) {
    // Restarts the byte position for this input; predictor, index and step are kept.
    channel->nibbleCount = 0;
    for (int i = 0; i < samples; ++i) {
        int code;
        if ((channel->nibbleCount & 1) == 0) {
            // Two codes share a byte. For the right channel, first byte 1 and stride 2 visit bytes
            // 1, 3, 5 and so on.
            const int at = firstByte + (channel->nibbleCount >> 1) * byteStride;
            if (at >= sourceSize) return i;
            // Kept in the channel because the next pass takes the high nibble from it.
            channel->byte = source[at];
            code = channel->byte & 0x0F;
        } else {
            code = channel->byte >> 4;
        }
        ++channel->nibbleCount;
        AdpcmApplyCode(channel, code, stereoForm);
        WriteAdpcmSample(out + static_cast<ptrdiff_t>(i) * outStride, channel->predictor, bits16);
    }
    return samples;
}

}  // namespace

int AdpcmDecode(AdpcmState* state, int n, int sourceSize) {
    if (state == nullptr || state->source == nullptr || state->destination == nullptr || n <= 0) return 0;
    const bool bits16 = state->bits == 16;
    const int sampleBytes = bits16 ? 2 : 1;
    // Rounds down, so an odd n leaves its last byte unwritten in 16-bit output.
    const int samples = n / sampleBytes;
    // Any channel count other than 2 is decoded as mono.
    if (state->channels != 2) {
        const int written = DecodeAdpcmChannel(&state->left, state->source, sourceSize, 0, 1,
                                               state->destination, sampleBytes, samples, bits16, false);
        return written * sampleBytes;
    }
    const int perChannel = samples / 2;
    const int frame = 2 * sampleBytes;
    const int left = DecodeAdpcmChannel(&state->left, state->source, sourceSize, 0, 2, state->destination,
                                        frame, perChannel, bits16, true);
    // Starts one sample into the frame, filling the gaps left by the first pass.
    const int right = DecodeAdpcmChannel(&state->right, state->source, sourceSize, 1, 2,
                                         state->destination + sampleBytes, frame, perChannel, bits16, true);
    // Counts only frames that have both channels: 3 input bytes give 4 left samples but 2 right
    // ones, hence 2 frames.
    return std::min(left, right) * frame;
}

// ---------------------------------------------------------------------------------------------------
// The 8-bit delta codec

namespace {

constexpr int kDelta4Table[16] = {-9, -8, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8};
constexpr int kDelta2Table[4] = {-2, -1, 0, 1};

uint8_t Saturate(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// The top two bits of a code byte choose the operation; in all but case 2 the low six bits hold
// the count less one.
int Delta8Decode(const uint8_t* source, int sourceSize, uint8_t* destination, int n, int* written) {
    int in = 0;
    int out = 0;
    // Set before the argument check, so that a caller reads 0 even when nothing is decoded.
    if (written != nullptr) *written = 0;
    if (source == nullptr || destination == nullptr || n <= 0 || sourceSize <= 0) return 0;
    int v = 128;
    while (out < n && in < sourceSize) {
        const uint8_t c = source[in++];
        const int count = (c & 0x3F) + 1;
        switch (c >> 6) {
            case 2:
                if (c & 0x20) {
                    // Sign-extends five bits: 0x1F becomes -1 and 0x10 becomes -16.
                    const int delta = (c & 0x1F) >= 16 ? (c & 0x1F) - 32 : (c & 0x1F);
                    // Wraps instead of saturating, unlike the table deltas: 5 with delta -16
                    // becomes 245.
                    v = (v + delta) & 0xFF;
                    destination[out++] = static_cast<uint8_t>(v);
                } else {
                    const int copy = std::min({(c & 0x1F) + 1, n - out, sourceSize - in});
                    // Reached when no input is left; this leaves the switch, and the loop
                    // condition then ends the decoding.
                    if (copy <= 0) break;
                    std::memcpy(destination + out, source + in, static_cast<size_t>(copy));
                    in += copy;
                    out += copy;
                    // Later deltas continue from the last literal byte.
                    v = destination[out - 1];
                }
                break;
            case 1:
                // Each byte gives two samples, low nibble first.
                for (int i = 0; i < count && out < n && in < sourceSize; ++i) {
                    const uint8_t b = source[in++];
                    v = Saturate(v + kDelta4Table[b & 0x0F]);
                    destination[out++] = static_cast<uint8_t>(v);
                    // An odd n can fill up between the two nibbles.
                    if (out == n) break;
                    v = Saturate(v + kDelta4Table[b >> 4]);
                    destination[out++] = static_cast<uint8_t>(v);
                }
                break;
            case 0:
                // Each byte gives four samples, lowest bit pair first: from 128, byte 0xE4 gives
                // 126, 125, 125, 126.
                for (int i = 0; i < count && out < n && in < sourceSize; ++i) {
                    const uint8_t b = source[in++];
                    for (int shift = 0; shift < 8 && out < n; shift += 2) {
                        v = Saturate(v + kDelta2Table[(b >> shift) & 3]);
                        destination[out++] = static_cast<uint8_t>(v);
                    }
                }
                break;
            default: {
                // Repeats the current value: code 0xC3 writes it four times.
                const int repeat = std::min(count, n - out);
                std::memset(destination + out, v, static_cast<size_t>(repeat));
                out += repeat;
                break;
            }
        }
    }
    if (written != nullptr) *written = out;
    return in;
}

// ---------------------------------------------------------------------------------------------------
// Blocks

int CopyFromRing(AudioSource* source, uint8_t* destination, int n) {
    int copied = 0;
    while (copied < n) {
        if (source->left <= 0) {
            // The following part moves up and its slot is emptied, so the caller must supply
            // another part before this one runs out.
            source->pointer = source->nextPart;
            source->left = source->nextPartSize;
            source->nextPart = nullptr;
            source->nextPartSize = 0;
        }
        // Nothing followed, so the copy ends short.
        if (source->pointer == nullptr || source->left <= 0) break;
        const int k = std::min(n - copied, static_cast<int>(source->left));
        std::memcpy(destination + copied, source->pointer, static_cast<size_t>(k));
        source->pointer += k;
        source->left -= k;
        copied += k;
    }
    return copied;
}

namespace {

// Reads the next chunk header and accepts it only when the chunk can be decoded into `space` bytes;
// a refused header stays unread.
bool TakeChunkHeader(AudioSource* source, int space, AudChunkHeader* chunk) {
    // Reads through a copy of the position, which is stored back only once the header is accepted.
    // The header itself may lie across two parts.
    AudioSource peek = *source;
    uint8_t bytes[kAudChunkHeaderSize];
    if (CopyFromRing(&peek, bytes, kAudChunkHeaderSize) != kAudChunkHeaderSize) return false;
    chunk->packedSize = ReadLittle16(bytes);
    chunk->unpackedSize = ReadLittle16(bytes + 2);
    chunk->magic = ReadLittle32(bytes + 4);
    if (chunk->unpackedSize > space || chunk->magic != kAudChunkMagic) return false;
    // Stored chunks are exempt because they never pass through the work buffer.
    if (chunk->packedSize != chunk->unpackedSize && chunk->packedSize > kChunkWorkBufferSize) return false;
    *source = peek;
    return true;
}

}  // namespace

int DecodeAudioBlock(AudioSource* source, AdpcmState* adpcm, uint8_t* workBuffer, uint8_t* destination,
                     int space, uint8_t codec) {
    if (source == nullptr || destination == nullptr || space <= 0) return 0;
    if (codec != kAudCodecDelta8 && codec != kAudCodecAdpcm) return CopyFromRing(source, destination, space);
    // Checked before any chunk is seen, so even stored chunks need these buffers.
    if (workBuffer == nullptr || (codec == kAudCodecAdpcm && adpcm == nullptr)) return 0;

    int written = 0;
    while (written < space) {
        AudChunkHeader chunk;
        if (!TakeChunkHeader(source, space - written, &chunk)) break;
        uint8_t* out = destination + written;
        const int unpacked = chunk.unpackedSize;
        if (chunk.packedSize == chunk.unpackedSize) {
            // Goes directly to the output and leaves the ADPCM state as it was.
            const int copied = CopyFromRing(source, out, unpacked);
            written += copied;
            if (copied < unpacked) break;
            continue;
        }
        const int packed = CopyFromRing(source, workBuffer, chunk.packedSize);
        // A chunk cut short is not decoded, though its bytes have been taken from the source.
        if (packed < chunk.packedSize) break;
        int produced;
        if (codec == kAudCodecDelta8) {
            Delta8Decode(workBuffer, packed, out, unpacked, &produced);
        } else {
            // Only the two pointers are set here; bits and channels must already match the sample.
            adpcm->source = workBuffer;
            adpcm->destination = out;
            produced = AdpcmDecode(adpcm, unpacked, packed);
        }
        written += produced;
        // A chunk that yields less than it announced ends the block, and the bytes it did yield
        // are counted.
        if (produced < unpacked) break;
    }
    return written;
}
