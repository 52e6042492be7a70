// kvtool aud encode / decode / info
#include <cstdio>
#include <string>
#include <vector>

#include "media/aud_codec.h"
#include "platform/wav_file.h"
#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/file_io.h"

namespace {

// Just the two chunked codecs are told apart by number; any other value in a header prints as
// "raw".
const char* CodecName(uint8_t codec) {
    if (codec == kAudCodecDelta8) return "delta8";
    if (codec == kAudCodecAdpcm) return "adpcm";
    return "raw";
}

int Encode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    // The codec is settled before a file is opened, so a mistyped name fails without reading the
    // input or touching the output.
    const std::string codecName = arguments.Has("codec") ? arguments.Text("codec") : "adpcm";
    AudCodec codec;
    if (codecName == "adpcm") {
        codec = AudCodec::Adpcm;
    } else if (codecName == "delta8") {
        codec = AudCodec::Delta8;
    } else if (codecName == "raw") {
        codec = AudCodec::Raw;
    } else {
        return KvtoolFail("unknown codec %s (adpcm, delta8 or raw)", codecName.c_str());
    }
    const std::string& in = arguments.positional[0];
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(in, bytes)) return KvtoolFail("cannot read %s", in.c_str());
    platform::WavData wav;
    std::string error;
    if (!platform::DecodeWav(bytes, &wav, &error)) return KvtoolFail("%s: %s", in.c_str(), error.c_str());
    // The limit is the largest signed 16-bit value: 22050 passes, while 44100 is refused here
    // instead of being cut down to fit.
    if (wav.rate <= 0 || wav.rate > 32767)
        return KvtoolFail("%s: a sample rate of %d does not fit the format (at most 32767)", in.c_str(),
                          wav.rate);
    PcmSound sound;
    sound.rate = wav.rate;
    sound.channels = wav.channels;
    sound.bits = wav.bits;
    // The samples are moved, not copied, so wav.bytes must not be used after this line.
    sound.bytes = std::move(wav.bytes);
    const std::string& out = arguments.positional[1];
    if (!WriteWholeFile(out, EncodeAud(sound, codec))) return KvtoolFail("cannot write %s", out.c_str());
    return 0;
}

// Prints its own failure, so callers just return 1. Success means the file holds at least a whole
// header, which Info relies on when it subtracts the header size from the file size.
bool ReadAud(const char* path, std::vector<uint8_t>& file, AudHeader& header) {
    if (!ReadWholeFile(path, file)) {
        KvtoolFail("cannot read %s", path);
        return false;
    }
    if (!ReadAudHeader(file.data(), file.size(), &header)) {
        KvtoolFail("%s: shorter than the 12-byte header", path);
        return false;
    }
    return true;
}

int Decode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> file;
    AudHeader header;
    if (!ReadAud(args[0], file, header)) return 1;
    PcmSound sound;
    // On failure the message sets the number of bytes in sound against the size the header
    // promises.
    if (!DecodeAudFile(file, &sound))
        return KvtoolFail("%s: the data decodes to %zu of %u bytes", args[0], sound.bytes.size(),
                          header.unpackedSize);
    platform::WavData wav;
    wav.rate = sound.rate;
    wav.channels = sound.channels;
    wav.bits = sound.bits;
    wav.bytes = std::move(sound.bytes);
    if (!platform::WriteWavFile(args[1], wav)) return KvtoolFail("cannot write %s", args[1]);
    return 0;
}

int Info(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    AudHeader header;
    if (!ReadAud(args[0], file, header)) return 1;
    std::printf("rate %d, %s, %d-bit, codec %u (%s)\n", header.rate, header.Stereo() ? "stereo" : "mono",
                header.Bits16() ? 16 : 8, header.codec, CodecName(header.codec));
    // The first number is the header's claim and the second what really follows the header, so a
    // cut-off file shows as a difference.
    std::printf("data %u bytes (%zu in the file), unpacked %u bytes\n", header.dataSize,
                file.size() - kAudHeaderSize, header.unpackedSize);
    // One frame is a sample for every channel: 4 bytes for 16-bit stereo, 1 for 8-bit mono.
    const int frameBytes = (header.Stereo() ? 2 : 1) * (header.Bits16() ? 2 : 1);
    // The rate comes straight from the file, and a zero would divide by zero below.
    if (header.rate > 0) {
        const uint32_t frames = header.unpackedSize / static_cast<uint32_t>(frameBytes);
        // The remainder is scaled to milliseconds before dividing, or the fraction would be lost:
        // 33075 frames at 22050 give 1 second and 11025 * 1000 / 22050 = 500, printed as 1.500.
        std::printf("%u frames, %u.%03u seconds\n", frames, frames / static_cast<uint32_t>(header.rate),
                    frames % static_cast<uint32_t>(header.rate) * 1000 / static_cast<uint32_t>(header.rate));
    }
    if (header.codec == kAudCodecDelta8 || header.codec == kAudCodecAdpcm) {
        size_t at = kAudHeaderSize;
        int chunks = 0;
        // Asks for a whole chunk header before reading its fields; fewer bytes left at the end
        // stop the walk without a message.
        while (at + kAudChunkHeaderSize <= file.size()) {
            // Both chunk fields are stored low byte first, the magic at offsets 4 and 5 and the
            // data size at 0 and 1.
            if ((file[at + 4] | file[at + 5] << 8) != kAudChunkMagic) {
                std::printf("chunk %d at %zu: wrong magic\n", chunks, at);
                break;
            }
            // Steps over the header and the data behind it; size bytes 0x00 0x02 mean 512 bytes of
            // data. A last chunk whose data runs past the end of the file is still counted, since
            // the loop then simply ends.
            at += kAudChunkHeaderSize + static_cast<size_t>(file[at] | file[at + 1] << 8);
            ++chunks;
        }
        std::printf("%d chunks\n", chunks);
    }
    return 0;
}

const KvtoolCommand kEncode("aud", "encode", "IN.wav OUT.AUD [--codec=adpcm|delta8|raw]", Encode);
const KvtoolCommand kDecode("aud", "decode", "IN.AUD OUT.wav", Decode);
const KvtoolCommand kInfo("aud", "info", "IN.AUD", Info);

}  // namespace
