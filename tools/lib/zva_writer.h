#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes ZVA animations (media/zva_animation.h): each frame the XOR delta to the one before it, packed
// with the run-copy compressor, with the work size chosen so that every delta unpacks in place at the
// end of the delta buffer.

struct ZvaSource {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::vector<uint8_t>> frames;  // width × height pixels each
    const uint8_t* palette = nullptr;          // 768 bytes of 6-bit colours, or null for none
    bool loop = false;                         // add the delta from the last frame back to the first
    bool xorFirstFrame = false;                // the first frame is XORed onto the picture beneath
    bool noFirstFrame = false;                 // frame 0 is the picture beneath; no delta is stored
};

// The file, or false with a message when the source cannot be written (no frames, sizes that do not
// agree, a delta too large for the 16-bit work size).
bool WriteZva(const ZvaSource& source, std::vector<uint8_t>& file, std::string& error);
