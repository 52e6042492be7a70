#pragma once

#include <cstdint>
#include <vector>

// Writers of icon sets: the in-memory image that the map code reads, and the IFF "ICON" file form of
// the same data.

struct IconSetSource {
    int width = 24;
    int height = 24;
    std::vector<uint8_t> pixels;        // the stored icons, each width × height bytes
    std::vector<uint8_t> map;           // the stored icon of each position (may be empty)
    std::vector<uint8_t> transparency;  // one flag per stored icon
};

// The image layout: 32-byte header, pixels, map, transparency flags (owned flag 0).
std::vector<uint8_t> BuildIconSetImage(const IconSetSource& source);

// The IFF form: "FORM" of type "ICON" with SINF, SSET, TRNS and "MAP " chunks (8 bits a pixel).
std::vector<uint8_t> BuildIconSetFile(const IconSetSource& source);
