/*
 * Checks the sound decoders against hand-worked byte streams, then checks the encoder by decoding
 * what it writes. Small helpers build a chunk (an 8-byte header and its packed data) and run one
 * through the block decoder, so a test only has to state bytes and expected samples. The first
 * tests call the Delta8 and ADPCM decoders directly, the next go through DecodeAudioBlock with
 * good, broken and split input, and the last ones encode generated sound and read it back. An
 * ADPCM state must go through AdpcmInit before its first decode, and it keeps its predictor and
 * index from chunk to chunk, while Delta8 starts afresh in each chunk.
 */
#include "media/aud_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/byte_order.h"
#include "tests/media/sound_fixture.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/byte_writer.h"

namespace {

// Decodes into exactly n bytes. The 0xEE filling makes a sample the decoder failed to write show
// up in the comparison, where a zero could pass for a decoded value.
std::vector<uint8_t> Delta8(const std::vector<uint8_t>& codes, int n) {
    std::vector<uint8_t> out(static_cast<size_t>(n), 0xEE);
    Delta8Decode(codes.data(), static_cast<int>(codes.size()), out.data(), n);
    return out;
}

// Header layout: packed size at offset 0, unpacked size at 2, the magic at 4, all little-endian,
// with the data from offset 8. The caller states the unpacked size and nothing here checks it
// against the data, so a wrong number makes a malformed chunk.
std::vector<uint8_t> Chunk(const std::vector<uint8_t>& packed, int unpacked) {
    std::vector<uint8_t> chunk;
    PutLittle16(chunk, static_cast<uint32_t>(packed.size()));
    PutLittle16(chunk, static_cast<uint32_t>(unpacked));
    PutLittle32(chunk, kAudChunkMagic);
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    return chunk;
}

// Returns the number of bytes decoded, while out keeps its full size of space bytes with zeros
// after the decoded part, so callers compare only the front. Pass an AdpcmState that has been
// through AdpcmInit to decode ADPCM or to look at the state afterwards; the local one used
// otherwise is not initialised here and serves the other codecs.
int DecodeBlock(const std::vector<uint8_t>& data, uint8_t codec, std::vector<uint8_t>& out,
                AdpcmState* adpcm = nullptr, int space = kDecodeBlockSize) {
    AudioSource source;
    source.pointer = data.data();
    source.left = static_cast<int32_t>(data.size());
    AdpcmState local;
    if (adpcm == nullptr) adpcm = &local;
    std::vector<uint8_t> work(kChunkWorkBufferSize);
    out.assign(static_cast<size_t>(space), 0);
    return DecodeAudioBlock(&source, adpcm, work.data(), out.data(), space, codec);
}

}  // namespace

TEST(Delta8Decode, WorkedVectors) {
    struct Case {
        const char* what;
        std::vector<uint8_t> codes;
        std::vector<uint8_t> expected;
    };
    // The top two bits of a code byte choose the mode and the rest hold a count less one or a
    // 5-bit delta; the running sample starts at 128. So 0xA5 is a delta of +5, giving 133, and
    // 0xC3 repeats that 3 + 1 times. In the 2-bit case the fields of the second byte are read as
    // 3, 2, 1, 0, meaning +1, 0, -1, -2: 129, 129, 128, 126. The 2-bit and 4-bit deltas saturate,
    // but the 5-bit one wraps.
    const Case cases[] = {
        {"4-bit pair: low nibble 8 (0) then high nibble 9 (+1)", {0x40, 0x98}, {128, 129}},
        {"5-bit -1 wraps below 0", {0x82, 0, 0, 0, 0xBF}, {0, 0, 0, 255}},
        {"4-bit -9 saturates at 0", {0x80, 3, 0x40, 0x00}, {3, 0, 0}},
        {"repeat 0xC3 writes the value four times", {0xA5, 0xC3}, {133, 133, 133, 133, 133}},
        {"copy 0x82 copies three bytes", {0x82, 7, 200, 9, 0xA1}, {7, 200, 9, 10}},
        {"2-bit fields from bits 0-1 up", {0x00, 0b00'01'10'11}, {129, 129, 128, 126}},
        {"2-bit +1 saturates at 255", {0x80, 255, 0x00, 0xFF}, {255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Delta8(c.codes, static_cast<int>(c.expected.size())), c.expected) << c.what;
    }
}

TEST(Delta8Decode, CountsSourceBytesAndStopsAtTheOutputSize) {
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof out);
    int written = 0;
    // A repeat of 64 into room for 3 stops at 3 and never writes past it.
    const uint8_t repeat[] = {0xFF};
    // The return value counts source bytes used and the last argument receives the samples
    // written. The two differ here: one code byte is used up although only 3 of its 64 samples
    // fit.
    EXPECT_EQ(Delta8Decode(repeat, 1, out, 3, &written), 1);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(out[3], 0xEE);
    // A copy whose bytes run past the input copies what is there.
    const uint8_t copy[] = {0x9F, 1, 2};
    // 0x9F asks for 31 + 1 bytes but two follow it, so the code and both bytes count as used (3)
    // and two samples are written.
    EXPECT_EQ(Delta8Decode(copy, 3, out, 8, &written), 3);
    EXPECT_EQ(written, 2);
    // With no source the given length of 3 is ignored, and written is set to 0 instead of keeping
    // the 2 of the previous call.
    EXPECT_EQ(Delta8Decode(nullptr, 3, out, 8, &written), 0);
    EXPECT_EQ(written, 0);
}

TEST(AdpcmDecode, MonoFirstSampleFromTheInitialState) {
    AdpcmState state;
    state.bits = 16;
    state.channels = 1;
    AdpcmInit(&state);
    // The low nibble comes first, so this byte's first code is 7. At the initial step of 7 the
    // mono form gives (2 * 7 + 1) * 7 / 8 = 13, and code 7 moves the step index up by 8, where the
    // step is 16.
    const uint8_t input[] = {0x07};
    uint8_t out[2];
    state.source = input;
    state.destination = out;
    EXPECT_EQ(AdpcmDecode(&state, 2, 1), 2);
    EXPECT_EQ(static_cast<int16_t>(ReadLittle16(out)), 13);
    EXPECT_EQ(state.left.index, 8);
    EXPECT_EQ(state.left.step, 16);
}

TEST(AdpcmDecode, MonoAndStereoDifferenceFormsDiffer) {
    // The mono form multiplies first and rounds once: 105 / 8 = 13. The stereo form adds shifted
    // steps that are each cut off: (7 >> 3) + (7 >> 2) + (7 >> 1) + 7 = 0 + 1 + 3 + 7 = 11. The
    // two must not be merged, or the decoded stereo samples drift. Bit 3 of the code is the sign,
    // so 15 is the negative of 7.
    EXPECT_EQ(AdpcmMonoDifference(7, 7), 13);
    EXPECT_EQ(AdpcmStereoDifference(7, 7), 11);
    EXPECT_EQ(AdpcmMonoDifference(15, 7), -13);
    EXPECT_EQ(AdpcmStereoDifference(15, 7), -11);

    // Stereo: byte 0 feeds the left channel twice, byte 1 the right channel twice.
    AdpcmState state;
    state.bits = 16;
    state.channels = 2;
    AdpcmInit(&state);
    const uint8_t input[] = {0x07, 0x0F};
    uint8_t out[8];
    state.source = input;
    state.destination = out;
    ASSERT_EQ(AdpcmDecode(&state, 8, 2), 8);
    EXPECT_EQ(static_cast<int16_t>(ReadLittle16(out + 0)), 11);              // left, code 7
    EXPECT_EQ(static_cast<int16_t>(ReadLittle16(out + 2)), -11);             // right, code 15
    EXPECT_EQ(static_cast<int16_t>(ReadLittle16(out + 4)), 11 + (16 >> 3));  // left, code 0 at step 16
    // The right channel has its own step, also 16 after code 15, and the high nibble of 0x0F is
    // code 0, so 16 >> 3 = 2 is added: -9.
    EXPECT_EQ(static_cast<int16_t>(ReadLittle16(out + 6)), -11 + 2);
}

TEST(AdpcmDecode, EightBitOutputAndStateCarriedAcrossChunks) {
    // Two one-byte chunks decode to what one two-byte chunk does: the state carries over, only the
    // nibble position restarts.
    AdpcmState whole;
    whole.bits = 8;
    whole.channels = 1;
    AdpcmInit(&whole);
    const uint8_t input[] = {0x77, 0x73};
    uint8_t expected[4];
    whole.source = input;
    whole.destination = expected;
    ASSERT_EQ(AdpcmDecode(&whole, 4, 2), 4);
    // An 8-bit sample is the high byte of the 16-bit predictor moved to unsigned: 13 >> 8 is 0, so
    // the first sample is 128.
    EXPECT_EQ(expected[0], (13 >> 8) + 128);

    AdpcmState split;
    split.bits = 8;
    split.channels = 1;
    AdpcmInit(&split);
    // Each chunk packs one byte into two 8-bit samples. The sizes differ, which matters because a
    // chunk with equal sizes is taken as stored and copied without decoding.
    const std::vector<uint8_t> data = [&] {
        std::vector<uint8_t> d = Chunk({0x77}, 2);
        const std::vector<uint8_t> second = Chunk({0x73}, 2);
        d.insert(d.end(), second.begin(), second.end());
        return d;
    }();
    std::vector<uint8_t> out;
    ASSERT_EQ(DecodeBlock(data, kAudCodecAdpcm, out, &split), 4);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4),
              std::vector<uint8_t>(expected, expected + 4));
    EXPECT_EQ(split.left.predictor, whole.left.predictor);
    EXPECT_EQ(split.left.index, whole.left.index);
}

TEST(AdpcmDecode, StopsWhereTheInputEnds) {
    AdpcmState state;
    // Bits and channels are left alone here, and the result expected below is that of 16-bit mono.
    AdpcmInit(&state);
    const uint8_t input[] = {0x11};
    std::vector<uint8_t> out(64, 0xEE);
    state.source = input;
    state.destination = out.data();
    EXPECT_EQ(AdpcmDecode(&state, 64, 1), 4);  // one byte: two 16-bit samples
    EXPECT_EQ(out[4], 0xEE);
}

TEST(DecodeAudioBlock, StoredChunkAndTheRawCodec) {
    std::vector<uint8_t> out;
    // Packed and unpacked sizes are both 3, which marks the data as stored: the bytes come out as
    // they are even though the codec is Delta8.
    EXPECT_EQ(DecodeBlock(Chunk({1, 2, 3}, 3), kAudCodecDelta8, out), 3);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t>{1, 2, 3}));

    std::vector<uint8_t> raw(5000);
    std::iota(raw.begin(), raw.end(), 0);
    // Codec 0 has no chunk headers; the block is simply filled from the source, 4096 of the 5000
    // bytes, and the rest stays for a later call.
    EXPECT_EQ(DecodeBlock(raw, 0, out), 4096);
    EXPECT_EQ(out[4095], static_cast<uint8_t>(4095));
}

TEST(DecodeAudioBlock, MalformedChunksEndTheBlockWithoutLosingTheHeader) {
    const std::vector<uint8_t> good = Chunk({0x40, 0x98}, 2);
    struct Case {
        const char* what;
        std::vector<uint8_t> bad;
    };
    std::vector<uint8_t> wrongMagic = Chunk({0x40, 0x98}, 2);
    // Offset 4 is the low byte of the magic, so both sizes stay valid and the magic alone is
    // wrong.
    wrongMagic[4] = 0xAD;
    std::vector<uint8_t> oversized;
    // The 4000 unpacked bytes would fit in the 4094 left after the good chunk, and all 2099 packed
    // bytes are supplied below, so the packed size is the only reason to refuse this chunk.
    PutLittle16(oversized, 2099);
    PutLittle16(oversized, 4000);
    PutLittle32(oversized, kAudChunkMagic);
    oversized.resize(oversized.size() + 2099, 0xC0);
    const Case cases[] = {
        {"wrong magic", wrongMagic},
        {"packed size over the work buffer", oversized},
        {"packed bytes past the input", {2, 0, 8, 0, 0xAF, 0xDE, 0, 0, 0x40}},
        {"header cut short", {2, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = good;
        data.insert(data.end(), c.bad.begin(), c.bad.end());
        std::vector<uint8_t> out;
        // The 2 bytes of the good chunk must still be reported: a bad chunk ends the block early
        // but does not turn the result into an error.
        EXPECT_EQ(DecodeBlock(data, kAudCodecDelta8, out), 2) << c.what;
    }

    // A chunk that does not fit the space left stays unread: the next block starts with it.
    std::vector<uint8_t> data = good;
    const std::vector<uint8_t> second = Chunk({0xC1}, 2);
    data.insert(data.end(), second.begin(), second.end());
    AudioSource source{data.data(), static_cast<int32_t>(data.size()), nullptr, 0};
    std::vector<uint8_t> work(kChunkWorkBufferSize);
    uint8_t out[4];
    // With room for 3, the first chunk takes 2 and the second needs 2 more, so it is put off whole
    // and its header stays in the source. The second call then finds that header and uses the
    // source up.
    EXPECT_EQ(DecodeAudioBlock(&source, nullptr, work.data(), out, 3, kAudCodecDelta8), 2);
    EXPECT_EQ(DecodeAudioBlock(&source, nullptr, work.data(), out, 4, kAudCodecDelta8), 2);
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(source.left, 0);
}

TEST(CopyFromRing, ChunksStraddleTwoParts) {
    // A file cut into two ring parts in the middle of a chunk header, then inside its data.
    std::vector<uint8_t> data = Chunk({0x41, 0x98, 0x99}, 4);
    const std::vector<uint8_t> tail = Chunk({0xA1, 0xC1}, 3);
    data.insert(data.end(), tail.begin(), tail.end());
    // Tries each split from 1 to size - 1, so neither part is empty and the cut falls within both
    // headers, within both packed data and between the chunks. The 7 samples must not depend on
    // it: 4 from the first chunk, then 129 three times from the second, which starts again from
    // 128.
    for (size_t cut = 1; cut < data.size(); ++cut) {
        const std::vector<uint8_t> first(data.begin(), data.begin() + static_cast<long>(cut));
        const std::vector<uint8_t> second(data.begin() + static_cast<long>(cut), data.end());
        AudioSource source{first.data(), static_cast<int32_t>(first.size()), second.data(),
                           static_cast<int32_t>(second.size())};
        std::vector<uint8_t> work(kChunkWorkBufferSize);
        uint8_t out[kDecodeBlockSize];
        ASSERT_EQ(DecodeAudioBlock(&source, nullptr, work.data(), out, kDecodeBlockSize, kAudCodecDelta8), 7)
            << "cut at " << cut;
        EXPECT_EQ(std::vector<uint8_t>(out, out + 7),
                  (std::vector<uint8_t>{128, 129, 130, 131, 129, 129, 129}));
        // The source has moved on to its second part and cleared the pointer, so a later read
        // cannot enter that part twice.
        EXPECT_EQ(source.nextPart, nullptr);
    }
    AudioSource empty;
    uint8_t byte;
    EXPECT_EQ(CopyFromRing(&empty, &byte, 1), 0);
}

TEST(AudWriter, RoundTripsEveryCodecAndLayout) {
    struct Case {
        AudCodec codec;
        int channels;
        int bits;
        int tolerance;  // largest error in 16-bit units
    };
    const Case cases[] = {
        {AudCodec::Raw, 1, 16, 0},     {AudCodec::Raw, 2, 8, 0},       {AudCodec::Delta8, 1, 8, 0},
        {AudCodec::Delta8, 2, 8, 0},   {AudCodec::Adpcm, 1, 16, 1200}, {AudCodec::Adpcm, 2, 16, 1200},
        {AudCodec::Adpcm, 1, 8, 1200}, {AudCodec::Adpcm, 2, 8, 1200},
    };
    for (const Case& c : cases) {
        // Raw and Delta8 must return the exact samples, hence a tolerance of 0. ADPCM is lossy, so
        // its error is only bounded, in 16-bit units whatever the sample size.
        const PcmSound sound = SinePcm(9001, c.channels, c.bits, 22050, 220);
        const std::vector<uint8_t> file = EncodeAud(sound, c.codec);
        AudHeader header;
        ASSERT_TRUE(ReadAudHeader(file.data(), file.size(), &header));
        EXPECT_EQ(header.dataSize, file.size() - kAudHeaderSize);
        EXPECT_EQ(header.unpackedSize, sound.bytes.size());
        EXPECT_EQ(header.Stereo(), c.channels == 2);
        EXPECT_EQ(header.Bits16(), c.bits == 16);
        PcmSound decoded;
        ASSERT_TRUE(DecodeAudFile(file, &decoded)) << static_cast<int>(c.codec) << " " << c.channels;
        const std::vector<int16_t> a = PcmToSigned16(sound);
        const std::vector<int16_t> b = PcmToSigned16(decoded);
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        // ADPCM needs a few samples for its step to grow to the signal's slope.
        for (size_t i = c.tolerance == 0 ? 0 : 64; i < a.size(); ++i)
            worst = std::max(worst, std::abs(a[i] - b[i]));
        EXPECT_LE(worst, c.tolerance) << static_cast<int>(c.codec) << " " << c.channels << " " << c.bits;
    }
}

TEST(AudWriter, ChunksTileEveryDecodeBlock) {
    for (const AudCodec codec : {AudCodec::Delta8, AudCodec::Adpcm}) {
        const std::vector<uint8_t> file = EncodeAud(SinePcm(20000, 1, 16, 22050, 440), codec);
        size_t at = kAudHeaderSize;
        int inBlock = 0;
        while (at < file.size()) {
            const int packed = ReadLittle16(&file[at]);
            const int unpacked = ReadLittle16(&file[at + 2]);
            ASSERT_EQ(ReadLittle32(&file[at + 4]), kAudChunkMagic);
            EXPECT_LE(packed, kChunkWorkBufferSize);
            inBlock += unpacked;
            // The decoder puts off a chunk that does not fit the space left, so a chunk crossing a
            // 4096-byte boundary would leave a block short. The sum must therefore hit the block
            // size exactly before it starts again at 0; only the last block may end below it.
            ASSERT_LE(inBlock, kDecodeBlockSize);
            if (inBlock == kDecodeBlockSize) inBlock = 0;
            at += kAudChunkHeaderSize + static_cast<size_t>(packed);
        }
        EXPECT_EQ(at, file.size());
    }
}

TEST(AudWriter, DeltaEncoderUsesEveryMode) {
    // Flat, gently moving, steeper, jumping: each stretch suits another mode.
    std::vector<uint8_t> pcm(40, 128);
    for (int i = 0; i < 16; ++i) pcm.push_back(static_cast<uint8_t>(128 + (i & 1)));
    for (int i = 0; i < 16; ++i) pcm.push_back(static_cast<uint8_t>(130 + 6 * i));
    for (int i = 0; i < 8; ++i) pcm.push_back(static_cast<uint8_t>(i * 97));
    // A single step of +12 lies within the -16 to 15 of a signed 5-bit delta, which gives the
    // encoder a place for the one-sample mode.
    pcm.push_back(static_cast<uint8_t>(pcm.back() + 12));
    const std::vector<uint8_t> packed = Delta8EncodeChunk(pcm.data(), static_cast<int>(pcm.size()));
    EXPECT_EQ(Delta8(packed, static_cast<int>(pcm.size())), pcm);
    int modes = 0;
    // Walks the code bytes as the decoder would, setting one bit per mode: 1 for 2-bit, 2 for
    // 4-bit, 4 for the 5-bit delta, 8 for copy and 16 for repeat, 31 together. The data bytes
    // after a code have to be skipped exactly, or one of them would be read as a code. The 5-bit
    // delta and the repeat have none.
    for (size_t i = 0; i < packed.size();) {
        const uint8_t c = packed[i++];
        const int count = (c & 0x3F) + 1;
        switch (c >> 6) {
            case 0: modes |= 1, i += static_cast<size_t>(count); break;
            case 1: modes |= 2, i += static_cast<size_t>(count); break;
            case 2:
                modes |= (c & 0x20) ? 4 : 8, i += (c & 0x20) ? 0 : static_cast<size_t>((c & 0x1F) + 1);
                break;
            default: modes |= 16; break;
        }
    }
    EXPECT_EQ(modes, 31);
}
