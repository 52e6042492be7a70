/*
 * Packs PCM sound into AUD files and unpacks them again. EncodeAud cuts the sound into
 * decoder-sized blocks and either copies them raw or packs them into chunks, each stored unpacked
 * when packing saves nothing. The two packers follow the decoder's state step by step: a delta
 * chunk starts afresh from 128, while ADPCM state runs on from chunk to chunk. DecodeAudFile goes
 * the other way, feeding the data to the block decoder until the declared size is reached or no
 * more comes out.
 */
#include "tools/lib/aud_writer.h"

#include <algorithm>
#include <cstdlib>

#include "core/byte_order.h"
#include "tools/lib/byte_writer.h"

namespace {

// The index is the code that goes into the file, so the order is part of the format. The steps are
// not even: -7 and 7 are missing, and a change of 7 therefore ends a four-bit run.
constexpr int kDelta4Table[16] = {-9, -8, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8};

// A delta chunk of at most this many PCM bytes stays within the work buffer even when every byte has
// to be copied literally (33 packed bytes for 32).
constexpr int kDelta8ChunkBytes = 2048;
// A control byte keeps its group count less one in the low six bits, which allows 1 to 64.
constexpr int kGroupMax = 64;
// Literal counts have only five bits, since bit 0x20 tells a literal run (0x80) from a single
// delta (0xA0).
constexpr int kLiteralMax = 32;

int Delta4Code(int delta) {
    for (int code = 0; code < 16; ++code) {
        if (kDelta4Table[code] == delta) return code;
    }
    return -1;
}

// The shortest way round the byte circle, from -128 to 127: from 250 to 3 is 9, and from 3 to 250
// is -9.
int WrappedDelta(int from, int to) {
    const int delta = (to - from) & 0xFF;
    return delta >= 128 ? delta - 256 : delta;
}

// How many samples from `pcm[at]` on can each be reached from the one before (starting from `v`)
// with a delta that `fits` accepts, up to `limit`.
template <typename Fits>
int RunLength(const uint8_t* pcm, int at, int count, int v, int limit, Fits fits) {
    // `v` is a copy, so measuring a run does not move the caller's position. The differences are
    // plain ones without wrapping: 250 followed by 3 counts as -247 and ends the two-bit and
    // four-bit runs.
    int length = 0;
    while (at + length < count && length < limit && fits(pcm[at + length] - v)) {
        v = pcm[at + length];
        ++length;
    }
    return length;
}

}  // namespace

// Greedy packing: at each position the three kinds of run are measured and the first one long
// enough is written, cheapest per sample first, with a single delta or literals as the fallback.
// `v` mirrors the last byte the decoder has produced and must be kept up to date in each branch.
std::vector<uint8_t> Delta8EncodeChunk(const uint8_t* pcm, int count) {
    std::vector<uint8_t> out;
    int v = 128;
    int at = 0;
    while (at < count) {
        const int repeats = RunLength(pcm, at, count, v, kGroupMax, [](int d) { return d == 0; });
        // Measured in samples, then cut down to whole groups of four: a run of 7 counts as one
        // group and the other 3 samples are left for the next round.
        const int twoBit =
            RunLength(pcm, at, count, v, kGroupMax * 4, [](int d) { return d >= -2 && d <= 1; }) / 4;
        const int fourBit =
            RunLength(pcm, at, count, v, kGroupMax * 2, [](int d) { return Delta4Code(d) >= 0; }) / 2;
        if (repeats >= 4) {
            // One byte for up to 64 samples; five repeats give 0xC4. `v` needs no update because
            // all the repeated samples equal it.
            out.push_back(static_cast<uint8_t>(0xC0 | (repeats - 1)));
            at += repeats;
        } else if (twoBit >= 2) {
            out.push_back(static_cast<uint8_t>(twoBit - 1));
            for (int g = 0; g < twoBit; ++g) {
                uint8_t packed = 0;
                for (int k = 0; k < 4; ++k) {
                    // Adding 2 maps the deltas -2 to 1 onto 0 to 3, with the first sample in the
                    // lowest bits. Deltas 1, 0, -1, -2 become 3, 2, 1, 0 and pack to 0x1B.
                    packed |= static_cast<uint8_t>((pcm[at] - v + 2) << (2 * k));
                    v = pcm[at++];
                }
                out.push_back(packed);
            }
        } else if (fourBit >= 2) {
            out.push_back(static_cast<uint8_t>(0x40 | (fourBit - 1)));
            for (int g = 0; g < fourBit; ++g) {
                // `v` has to move on between the two codes, as the second delta counts from the
                // first sample of the pair. Deltas 1 and -1 have codes 9 and 7 and give the byte
                // 0x79.
                const int low = Delta4Code(pcm[at] - v);
                v = pcm[at++];
                const int high = Delta4Code(pcm[at] - v);
                v = pcm[at++];
                out.push_back(static_cast<uint8_t>(low | high << 4));
            }
        } else if (const int delta = WrappedDelta(v, pcm[at]); delta >= -16 && delta <= 15) {
            // The delta is kept as five bits in two's complement: -3 becomes 0x1D and the byte
            // 0xBD.
            out.push_back(static_cast<uint8_t>(0xA0 | (delta & 0x1F)));
            v = pcm[at++];
        } else {
            // Literal bytes up to the next one that a single delta reaches.
            int length = 1;
            while (at + length < count && length < kLiteralMax &&
                   std::abs(WrappedDelta(pcm[at + length - 1], pcm[at + length])) > 16)
                ++length;
            // The first literal is taken without a test, because the branches above have already
            // failed for it. Three literals are written as 0x82 and the three bytes.
            out.push_back(static_cast<uint8_t>(0x80 | (length - 1)));
            out.insert(out.end(), pcm + at, pcm + at + length);
            at += length;
            v = pcm[at - 1];
        }
    }
    return out;
}

namespace {

// The code whose reconstruction lies nearest `target`. Both difference forms are close to
// step × (2m + 1) / 8 for the magnitude m of a code, so only the codes next to the m that this gives
// need to be tried.
int NearestAdpcmCode(const AdpcmChannel& channel, int target, bool stereoForm) {
    const int difference = target - channel.predictor;
    const int sign = difference < 0 ? 8 : 0;
    // Solves the formula above for m. With step 16 and a difference of 20, 8 * 20 / 16 is 10, and
    // (10 - 1) / 2 gives 4, so 3, 4 and 5 are tried. The lower bound on the step guards the
    // division against zero.
    const int estimate =
        std::clamp((8 * std::abs(difference) / std::max<int>(channel.step, 1) - 1) / 2, 0, 7);
    // Each trial reconstructs only the predictor, as applying the code would.
    int best = 0;
    // Larger than any real error, which is at most 65535 between two 16-bit values, so the first
    // trial always replaces it.
    int bestError = 1 << 30;
    for (int magnitude = std::max(estimate - 1, 0); magnitude <= std::min(estimate + 1, 7); ++magnitude) {
        const int code = sign | magnitude;
        const int32_t difference =
            stereoForm ? AdpcmStereoDifference(code, channel.step) : AdpcmMonoDifference(code, channel.step);
        // Clamped before comparing, because near the ends of the range a large code may land on
        // the limit and be a better match than its raw difference suggests.
        const int32_t predictor = std::clamp(channel.predictor + difference, -32768, 32767);
        const int error = std::abs(predictor - target);
        if (error < bestError || (error == bestError && code < best)) {
            best = code;
            bestError = error;
        }
    }
    return best;
}

// `index` counts samples, not bytes. 8-bit samples are unsigned around 128 and are scaled up to
// the 16-bit range: 0 gives -32768, 128 gives 0 and 255 gives 32512.
int SampleAt(const uint8_t* pcm, int index, bool bits16) {
    return bits16 ? static_cast<int16_t>(ReadLittle16(pcm + 2 * index)) : (pcm[index] - 128) * 256;
}

// Encodes `samples` samples of one channel (every `stride`-th sample from `first`) into the nibbles of
// every `byteStride`-th byte from `firstByte`.
void EncodeAdpcmChannel(AdpcmChannel* channel, const uint8_t* pcm, int first, int stride, int samples,
                        bool bits16, bool stereoForm, std::vector<uint8_t>& out, int firstByte,
                        int byteStride) {
    for (int i = 0; i < samples; ++i) {
        const int code = NearestAdpcmCode(*channel, SampleAt(pcm, first + i * stride, bits16), stereoForm);
        // Moves the predictor to what the decoder will have after this code. The next code is
        // chosen against that value and not the true sample, so rounding errors are corrected as
        // they arise and do not pile up.
        AdpcmApplyCode(channel, code, stereoForm);
        uint8_t& byte = out[static_cast<size_t>(firstByte + (i >> 1) * byteStride)];
        // Even samples set the whole byte and odd ones add the high nibble, so with an odd count
        // the last high nibble stays 0. `out` must already have its full size.
        byte = static_cast<uint8_t>((i & 1) == 0 ? code : byte | code << 4);
    }
}

}  // namespace

// Advances `state`, so chunks have to be passed in playing order, and a caller that may throw the
// result away should pass a copy.
std::vector<uint8_t> AdpcmEncodeChunk(AdpcmState* state, const uint8_t* pcm, int bytes) {
    const bool bits16 = state->bits == 16;
    const int samples = bytes / (bits16 ? 2 : 1);
    if (state->channels != 2) {
        std::vector<uint8_t> out(static_cast<size_t>((samples + 1) / 2));
        EncodeAdpcmChannel(&state->left, pcm, 0, 1, samples, bits16, false, out, 0, 1);
        return out;
    }
    const int perChannel = samples / 2;
    // Left codes go in the even bytes and right codes in the odd ones, so each channel is rounded
    // up to whole bytes by itself: 5 samples per channel take 3 bytes each, 6 in all.
    std::vector<uint8_t> out(static_cast<size_t>((perChannel + 1) / 2 * 2));
    EncodeAdpcmChannel(&state->left, pcm, 0, 2, perChannel, bits16, true, out, 0, 2);
    EncodeAdpcmChannel(&state->right, pcm, 1, 2, perChannel, bits16, true, out, 1, 2);
    return out;
}

namespace {

void PutChunk(std::vector<uint8_t>& file, const std::vector<uint8_t>& packed, const uint8_t* pcm,
              int unpacked) {
    // Equal size counts as stored, so a packed chunk always has a first size smaller than its
    // second. EncodeAud repeats this test in reverse to decide on the ADPCM state; the two must
    // change together.
    const bool stored = static_cast<int>(packed.size()) >= unpacked;
    PutLittle16(file, static_cast<uint32_t>(stored ? unpacked : static_cast<int>(packed.size())));
    PutLittle16(file, static_cast<uint32_t>(unpacked));
    PutLittle32(file, kAudChunkMagic);
    if (stored) {
        file.insert(file.end(), pcm, pcm + unpacked);
    } else {
        file.insert(file.end(), packed.begin(), packed.end());
    }
}

PcmSound ReducedTo8Bits(const PcmSound& sound) {
    if (sound.bits == 8) return sound;
    PcmSound reduced = sound;
    reduced.bits = 8;
    reduced.bytes.clear();
    for (size_t i = 0; i + 1 < sound.bytes.size(); i += 2) {
        const int value = static_cast<int16_t>(ReadLittle16(&sound.bytes[i]));
        // Keeps the high byte and moves it to unsigned: -32768 gives 0, 0 gives 128 and 32767
        // gives 255.
        reduced.bytes.push_back(static_cast<uint8_t>((value >> 8) + 128));
    }
    return reduced;
}

}  // namespace

std::vector<uint8_t> EncodeAud(const PcmSound& input, AudCodec codec) {
    // The delta codec works on single bytes, so 16-bit input is reduced first. From here on
    // everything, the header flags included, describes the reduced sound.
    const PcmSound sound = codec == AudCodec::Delta8 ? ReducedTo8Bits(input) : input;
    const int frame = sound.FrameBytes();
    // Drops an incomplete frame at the end: 10 bytes of 4-byte frames leave 8.
    const int total = static_cast<int>(sound.bytes.size()) / frame * frame;
    const uint8_t* pcm = sound.bytes.data();

    // Leaves room for the header, which can be filled in only when the packed size is known. The
    // vector may move as it grows, so its data pointer is taken again at the end.
    std::vector<uint8_t> file(kAudHeaderSize);
    AdpcmState state;
    state.bits = static_cast<uint16_t>(sound.bits);
    state.channels = static_cast<uint16_t>(sound.channels);
    AdpcmInit(&state);
    for (int block = 0; block < total; block += kDecodeBlockSize) {
        const int blockEnd = std::min(total, block + kDecodeBlockSize);
        if (codec == AudCodec::Raw) {
            file.insert(file.end(), pcm + block, pcm + blockEnd);
        } else if (codec == AudCodec::Delta8) {
            // Chunks are cut anew within each block and do not cross its end, even if that makes
            // the last one short.
            for (int at = block; at < blockEnd; at += kDelta8ChunkBytes) {
                const int length = std::min(kDelta8ChunkBytes, blockEnd - at);
                PutChunk(file, Delta8EncodeChunk(pcm + at, length), pcm + at, length);
            }
        } else {
            // A stored chunk leaves the decoder's state alone, so the encoder's state moves on only
            // with a chunk that is really packed.
            AdpcmState trial = state;
            const std::vector<uint8_t> packed = AdpcmEncodeChunk(&trial, pcm + block, blockEnd - block);
            if (static_cast<int>(packed.size()) < blockEnd - block) state = trial;
            PutChunk(file, packed, pcm + block, blockEnd - block);
        }
    }
    AudHeader header;
    header.rate = sound.rate;
    // Counts the chunk headers as well as the packed bytes, but not the file header.
    header.dataSize = static_cast<uint32_t>(file.size() - kAudHeaderSize);
    header.unpackedSize = static_cast<uint32_t>(total);
    header.flags = static_cast<uint8_t>((sound.channels == 2 ? kAudFlagStereo : 0) |
                                        (sound.bits == 16 ? kAudFlag16Bit : 0));
    header.codec = codec == AudCodec::Raw ? 0 : codec == AudCodec::Delta8 ? kAudCodecDelta8 : kAudCodecAdpcm;
    WriteAudHeader(file.data(), header);
    return file;
}

bool DecodeAudFile(const std::vector<uint8_t>& file, PcmSound* sound) {
    AudHeader header;
    if (!ReadAudHeader(file.data(), file.size(), &header)) return false;
    const size_t available = file.size() - kAudHeaderSize;
    AudioSource source;
    source.pointer = file.data() + kAudHeaderSize;
    // The smaller of the declared and the real size, so a cut file does not lead the decoder past
    // its end.
    source.left = static_cast<int32_t>(std::min<size_t>(header.dataSize, available));
    AdpcmState state;
    state.bits = header.Bits16() ? 16 : 8;
    state.channels = header.Stereo() ? 2 : 1;
    AdpcmInit(&state);
    std::vector<uint8_t> work(kChunkWorkBufferSize);
    sound->rate = header.rate;
    sound->channels = state.channels;
    sound->bits = state.bits;
    // The declared size comes from the file: the sound grows only by what the data really decodes to,
    // so that a header claiming gigabytes allocates nothing it cannot fill.
    sound->bytes.clear();
    std::vector<uint8_t> block(kDecodeBlockSize);
    uint32_t written = 0;
    while (written < header.unpackedSize) {
        // The last block is limited to what is still missing, which keeps the sound from growing
        // beyond the declared size.
        const int space =
            static_cast<int>(std::min<uint32_t>(kDecodeBlockSize, header.unpackedSize - written));
        const int got = DecodeAudioBlock(&source, &state, work.data(), block.data(), space, header.codec);
        // No output means the data has ended or cannot be decoded. The function then returns
        // false, but `sound` keeps what was decoded up to that point.
        if (got <= 0) break;
        sound->bytes.insert(sound->bytes.end(), block.begin(), block.begin() + got);
        written += static_cast<uint32_t>(got);
    }
    return written == header.unpackedSize;
}

std::vector<int16_t> PcmToSigned16(const PcmSound& sound) {
    std::vector<int16_t> out;
    if (sound.bits == 16) {
        // Stops before a lone last byte, which is not a whole sample.
        for (size_t i = 0; i + 1 < sound.bytes.size(); i += 2)
            out.push_back(static_cast<int16_t>(ReadLittle16(&sound.bytes[i])));
    } else {
        for (const uint8_t b : sound.bytes) out.push_back(static_cast<int16_t>((b - 128) * 256));
    }
    return out;
}
