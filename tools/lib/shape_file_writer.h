#pragma once

#include <cstdint>
#include <vector>

// The writer of shape files (core/shape_file.h).

struct ShapeImage {
    int width = 0;                // 1 to 65535
    int height = 0;               // 1 to 255
    std::vector<uint8_t> pixels;  // width × height colours, 0 transparent
};

enum class ShapeStorage { kPacked, kStored };

// The pixel stream of an image: non-zero pixels as they are (or as their index into the colour
// table when one is given), runs of colour 0 as a zero byte and a count. False when a colour is
// not in the table (entries 1 to 15).
bool EncodeShapePixels(const ShapeImage& image, const uint8_t* colourTable, std::vector<uint8_t>& stream);

// One shape: header, colour table when given, and the pixel stream run-copy packed or stored.
// Empty when the image does not fit the header's fields or a colour is not in the table.
std::vector<uint8_t> WriteShape(const ShapeImage& image, ShapeStorage storage,
                                const uint8_t* colourTable = nullptr);

// A file of shapes with its offset table; empty when a shape cannot be written.
std::vector<uint8_t> WriteShapeFile(const std::vector<ShapeImage>& images, ShapeStorage storage,
                                    const uint8_t* colourTable = nullptr);
