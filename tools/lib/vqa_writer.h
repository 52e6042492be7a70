#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/aud_writer.h"

// Writes VQA movies (media/movie_player.h) that the player shows exactly: every 4 × 2 block of a
// frame is a solid block or an entry of its group's codebook, which holds every other block of the
// group's frames once. The first group's codebook comes whole with frame 0; each later group's comes
// in group-size parts spread over the frames of the group before it, and is used from the group's
// first frame on. Packed forms are used where they are smaller and unpack in place in the player's
// buffers; the frame index is filled in after the layout.

struct VqaCaption {
    uint16_t first = 0;
    uint16_t last = 0;
    uint8_t flags = 0;
    uint8_t letters = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t background = 0;
    uint8_t foreground = 15;
    std::string text;  // "\r" starts a new line
};

enum class VqaAudioCodec { Raw, Delta8, Adpcm };

struct VqaSource {
    int width = 0;
    int height = 0;
    int frameRate = 15;
    int groupSize = 8;  // at least kVqaSmallestGroup, so that the player's slots can play it
    std::vector<std::vector<uint8_t>> frames;    // width × height pixels each
    std::vector<std::vector<uint8_t>> palettes;  // per frame: 768 bytes of 6-bit colours, or empty for
                                                 // the previous frame's
    bool hasAudio = false;
    PcmSound audio;
    VqaAudioCodec audioCodec = VqaAudioCodec::Adpcm;
    std::vector<VqaCaption> captions;
    bool pack = true;              // packed codebooks, palettes and block indices where they gain
    bool frameContainers = false;  // each frame's chunks inside a VQFR (VQFK for key frames)
};

// The smallest group size that six frame slots and three codebook slots play: a group's codebook
// slot is filled again only after every frame drawn with it has been shown.
constexpr int kVqaSmallestGroup = 5;
// The player's frame slots: a movie has at least this many frames.
constexpr int kVqaFrameSlots = 6;

// The file, or false with a message: too few frames, sizes that do not agree, a picture whose width
// or height is not a multiple of the block, a group size the player cannot play, more distinct blocks
// in a group than a codebook can address.
bool WriteVqa(const VqaSource& source, std::vector<uint8_t>& file, std::string& error);
