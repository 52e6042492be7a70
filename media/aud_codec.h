#pragma once

#include <cstddef>
#include <cstdint>

// The AUD sample format and its two decoders: the 8-bit delta codec (codec 1) and IMA ADPCM
// (codec 99). Every sample, speech and music file is an AUD file: a 12-byte header, then for the two
// compressed codecs a sequence of chunks, each an 8-byte chunk header and its packed bytes.
//
//   AudHeader (12 bytes, little-endian)        AudChunkHeader (8 bytes)
//   0  u16 sample rate (at most 32,767)        0  u16 packed size
//   2  u32 data size (bytes after the header)  2  u16 unpacked size
//   6  u32 unpacked size (bytes of PCM)        4  u32 magic 0x0000DEAF
//   10 u8  flags: bit 0 stereo, bit 1 16-bit
//   11 u8  codec: 1 delta, 99 ADPCM, any other value raw PCM (no chunks)
//
// A chunk whose packed size equals its unpacked size is stored as it is. Chunks tile the 4,096-byte
// decode block: no chunk straddles two blocks. PCM is unsigned for 8-bit samples and signed
// little-endian for 16-bit samples; stereo is interleaved left, right.

constexpr int kAudHeaderSize = 12;
constexpr int kAudChunkHeaderSize = 8;
constexpr uint32_t kAudChunkMagic = 0x0000DEAF;
constexpr int kChunkWorkBufferSize = 2098;  // the largest packed size of a compressed chunk
constexpr int kDecodeBlockSize = 4096;

constexpr uint8_t kAudFlagStereo = 0x01;
constexpr uint8_t kAudFlag16Bit = 0x02;
constexpr uint8_t kAudCodecDelta8 = 1;
constexpr uint8_t kAudCodecAdpcm = 99;

struct AudHeader {
    int32_t rate = 0;  // the u16 field read as signed
    uint32_t dataSize = 0;
    uint32_t unpackedSize = 0;
    uint8_t flags = 0;
    uint8_t codec = 0;

    bool Stereo() const { return (flags & kAudFlagStereo) != 0; }
    bool Bits16() const { return (flags & kAudFlag16Bit) != 0; }
};

struct AudChunkHeader {
    uint16_t packedSize = 0;
    uint16_t unpackedSize = 0;
    uint32_t magic = 0;
};

// Reads the header at the start of `sample`; false when fewer than 12 bytes are given.
bool ReadAudHeader(const uint8_t* sample, size_t size, AudHeader* header);
void WriteAudHeader(uint8_t* destination, const AudHeader& header);

// The IMA ADPCM step-size and index-adjustment tables.
extern const uint16_t kAdpcmStepTable[89];
extern const int8_t kAdpcmIndexTable[16];

struct AdpcmChannel {
    int32_t nibbleCount = 0;
    int32_t predictor = 0;
    int32_t difference = 0;
    uint16_t byte = 0;
    uint16_t code = 0;
    uint16_t step = 7;
    uint16_t index = 0;
};

// The ADPCM decoder state of one sample; predictor, step and index carry over from chunk to chunk.
struct AdpcmState {
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    uint32_t dataSize = 0;
    uint32_t outputSize = 0;
    AdpcmChannel left;
    AdpcmChannel right;
    uint16_t bits = 16;     // output sample width, 8 or 16
    uint16_t channels = 1;  // 1 or 2
};

// Resets both channels: predictor 0, index 0, step 7. Keeps bits, channels and the sizes.
void AdpcmInit(AdpcmState* state);

// The difference one 4-bit code makes at `step`. Mono chunks use ((2 × (code & 7) + 1) × step) >> 3,
// stereo chunks the shift-and-add form; the two differ (step 7, code 7: 13 against 11).
int32_t AdpcmMonoDifference(int code, int step);
int32_t AdpcmStereoDifference(int code, int step);

// Applies one code to a channel: the new predictor (clamped to 16 bits), index and step.
void AdpcmApplyCode(AdpcmChannel* channel, int code, bool stereoForm);

// Decodes from the state's source to its destination until `n` bytes of PCM are written or the
// `sourceSize` input bytes are used up, and returns the bytes written. Every call starts with the low
// nibble of its first input byte. Stereo input bytes alternate left, right, each giving two samples
// of its channel.
int AdpcmDecode(AdpcmState* state, int n, int sourceSize);

// Decodes delta codes from `source` (at most `sourceSize` bytes) into `destination` until `n` bytes
// are written, and returns the source bytes used; `written`, when given, receives the bytes written.
// The current value starts at 128. A group that would run past `n` is cut there; a code whose operands
// lie past the input ends the decoding.
int Delta8Decode(const uint8_t* source, int sourceSize, uint8_t* destination, int n, int* written = nullptr);

// The compressed data of a sample being played: the current part and the part that follows it (a
// stream reads its file into ring blocks, and chunks straddle the blocks).
struct AudioSource {
    const uint8_t* pointer = nullptr;
    int32_t left = 0;
    const uint8_t* nextPart = nullptr;
    int32_t nextPartSize = 0;
};

// Copies up to `n` bytes, going on in the next part when the current one runs out; returns the
// bytes copied.
int CopyFromRing(AudioSource* source, uint8_t* destination, int n);

// Turns compressed data into PCM: for codecs 1 and 99 whole chunks until `space` is filled or the
// data stops (a short read, a wrong magic, a packed size over the work buffer, or a chunk that does
// not fit the space left, whose header is then left unread for the next block); any other codec is
// copied as it is. `workBuffer` holds kChunkWorkBufferSize bytes. Returns the bytes written.
int DecodeAudioBlock(AudioSource* source, AdpcmState* adpcm, uint8_t* workBuffer, uint8_t* destination,
                     int space, uint8_t codec);
