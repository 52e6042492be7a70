/*
 * Lays the same icon data out in two forms: a flat memory image with little-endian fields and
 * offsets, and a chunked file with big-endian lengths. The image is joined first and its header
 * filled in afterwards; the file's chunks are gathered in a body whose size then goes in front.
 */
#include "tools/lib/icon_set_writer.h"

#include <cstddef>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

void AppendId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

void AppendBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    AppendId(out, id);
    AppendBig32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The pad byte keeps the next chunk at an even offset; the length written before does not
    // count it.
    if (data.size() % 2) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> BuildIconSetImage(const IconSetSource& source) {
    constexpr size_t kHeader = 32;
    // Width and height must not be 0. At 24 × 24 an icon takes 576 bytes, so 5760 bytes of pixels
    // are 10 icons.
    const size_t stored = source.pixels.size() / (static_cast<size_t>(source.width) * source.height);
    std::vector<uint8_t> image(kHeader);
    // With those 10 icons the map starts at 32 + 5760 = 5792, and a map of 20 positions puts the
    // flags at 5812.
    const uint32_t mapOffset = static_cast<uint32_t>(kHeader + source.pixels.size());
    const uint32_t transparencyOffset = mapOffset + static_cast<uint32_t>(source.map.size());
    image.insert(image.end(), source.pixels.begin(), source.pixels.end());
    image.insert(image.end(), source.map.begin(), source.map.end());
    image.insert(image.end(), source.transparency.begin(), source.transparency.end());
    Put16(image, 0, static_cast<uint32_t>(source.width));
    Put16(image, 2, static_cast<uint32_t>(source.height));
    Put16(image, 4, static_cast<uint32_t>(source.map.empty() ? stored : source.map.size()));
    Put16(image, 6, 0);
    // The total size is known only now that all three parts are appended.
    Put32(image, 8, static_cast<uint32_t>(image.size()));
    Put32(image, 12, kHeader);
    Put32(image, 24, transparencyOffset);
    Put32(image, 28, mapOffset);
    return image;
}

std::vector<uint8_t> BuildIconSetFile(const IconSetSource& source) {
    std::vector<uint8_t> body;
    AppendId(body, "ICON");
    // The sizes are in units of 8 pixels: 24 becomes 3.
    AppendChunk(body, "SINF",
                {static_cast<uint8_t>(source.width / 8), static_cast<uint8_t>(source.height / 8), 0, 8});
    AppendChunk(body, "SSET", source.pixels);
    AppendChunk(body, "TRNS", source.transparency);
    AppendChunk(body, "MAP ", source.map);
    std::vector<uint8_t> file;
    AppendId(file, "FORM");
    AppendBig32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
