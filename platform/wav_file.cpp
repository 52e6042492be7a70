/*
 * Converts between PCM samples held in memory and the bytes of a RIFF WAVE file. Encoding builds
 * the whole file in one vector, header first, from helpers that append little-endian fields; the
 * file writer encodes the same way and puts the result on disk. Decoding walks the chunks of a
 * file already in memory, needs the format chunk before the data chunk and stops at the first data
 * chunk.
 */
#include "platform/wav_file.h"

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value);
    Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The result is unsigned 32-bit so that the shift by 16 in Get32 cannot overflow a signed int.
// Callers check beforehand that the bytes exist.
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

constexpr size_t kStreamedDataSize = 0x7FFF0000;

}  // namespace

std::vector<uint8_t> EncodeWav(const WavData& wav) {
    // Two channels of 16 bits give 4 bytes a frame, so a rate of 22050 is stored as 88200 bytes a
    // second.
    const uint32_t frameBytes = static_cast<uint32_t>(wav.channels * wav.bits / 8);
    std::vector<uint8_t> out;
    out.reserve(44 + wav.bytes.size() + 1);
    PutTag(out, "RIFF");
    // 36 is the 44-byte header less the RIFF tag and this size field.
    Put32(out, static_cast<uint32_t>(36 + wav.bytes.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // integer PCM
    Put16(out, static_cast<uint32_t>(wav.channels));
    Put32(out, static_cast<uint32_t>(wav.rate));
    Put32(out, static_cast<uint32_t>(wav.rate) * frameBytes);
    Put16(out, frameBytes);
    Put16(out, static_cast<uint32_t>(wav.bits));
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(wav.bytes.size()));
    out.insert(out.end(), wav.bytes.begin(), wav.bytes.end());
    if (wav.bytes.size() & 1) out.push_back(0);
    return out;
}

// The format fields are stored as they are read, so a failure can leave them changed; the samples
// are replaced only on success.
bool DecodeWav(const std::vector<uint8_t>& file, WavData* wav, std::string* error) {
    auto fail = [error](const char* reason) {
        if (error != nullptr) *error = reason;
        return false;
    };
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(&file[8], "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    bool haveFormat = false;
    size_t at = 12;
    // A full chunk header must fit, which also keeps the subtraction for the available bytes from
    // wrapping.
    while (at + 8 <= file.size()) {
        const uint8_t* chunk = &file[at];
        const size_t size = Get32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = file.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) return fail("short format chunk");
            const uint8_t* f = &file[body];
            if (Get16(f) != 1) return fail("not integer PCM");
            wav->channels = static_cast<int>(Get16(f + 2));
            wav->rate = static_cast<int32_t>(Get32(f + 4));
            wav->bits = static_cast<int>(Get16(f + 14));
            if (wav->channels < 1 || wav->channels > 2) return fail("only one or two channels");
            // These limits also keep the frame size between 1 and 4, so the division below is
            // never by zero.
            if (wav->bits != 8 && wav->bits != 16) return fail("only 8- or 16-bit samples");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail("data before the format chunk");
            // A data chunk that claims more than the file holds is a file cut short: its sound would
            // end early without a word. A writer that streams its output, not knowing the length,
            // puts a size near 2 or 4 GB there instead; such a chunk runs to the end of the file.
            const bool streamed = size >= kStreamedDataSize;
            if (size > available && !streamed) return fail("the data chunk is cut short");
            const size_t take = size < available ? size : available;
            const size_t frame = static_cast<size_t>(wav->channels * wav->bits / 8);
            // Drops a partial last frame: 10 bytes of 4-byte frames keep 8.
            wav->bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                              file.begin() + static_cast<std::ptrdiff_t>(body + take / frame * frame));
            return true;
        }
        if (size > available) break;
        // Odd bodies are followed by a pad byte: a 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return fail("no data chunk");
}

bool WriteWavFile(const std::string& path, const WavData& wav) {
    const std::vector<uint8_t> bytes = EncodeWav(wav);
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that it happens even after a short write; buffered data
    // may fail only here.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace platform
