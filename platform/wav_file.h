#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RIFF WAVE files of integer PCM: the sound kit's capture device writes them, the tools read them.

namespace platform {

struct WavData {
    int32_t rate = 22050;
    int channels = 1;            // 1 or 2
    int bits = 16;               // 8 (unsigned) or 16 (signed)
    std::vector<uint8_t> bytes;  // the PCM as stored, interleaved
};

std::vector<uint8_t> EncodeWav(const WavData& wav);
// False, with a reason, for anything but a WAVE file of 8- or 16-bit PCM in one or two channels, and
// for one whose data chunk is cut short (a streamed one, of a size near 2 or 4 GB, runs to the end).
bool DecodeWav(const std::vector<uint8_t>& file, WavData* wav, std::string* error);

bool WriteWavFile(const std::string& path, const WavData& wav);

}  // namespace platform
