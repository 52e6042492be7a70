#include "core/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/run_copy_codec.h"

namespace {

uint16_t LittleU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t LittleU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t BigU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t BigU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

bool Overlaps(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
    return a < b + bSize && b < a + aSize;
}

constexpr size_t kIffFormHeaderSize = 12;  // "FORM", its length, the form type
constexpr size_t kIffChunkHeaderSize = 8;
constexpr int kPlaneRowBytes = kPictureWidth / 8;

// Unpacks `rows` rows of `rowBytes` bytes from the BODY data into `work`, dropping the last
// `maskBytes` of every row. Stops at the end of the body or at a run that crosses a row end.
void UnpackRows(const uint8_t* body, size_t bodySize, int compression, size_t rows, size_t rowBytes,
                size_t maskBytes, uint8_t* work) {
    std::vector<uint8_t> row(rowBytes);
    const size_t keptBytes = rowBytes - maskBytes;
    size_t in = 0;
    for (size_t r = 0; r < rows; ++r) {
        size_t filled = 0;
        bool damaged = false;
        if (compression == 0) {
            filled = std::min(rowBytes, bodySize - in);
            std::memcpy(row.data(), body + in, filled);
            in += filled;
        } else {
            while (filled < rowBytes && in < bodySize && !damaged) {
                const int8_t count = static_cast<int8_t>(body[in++]);
                if (count == -128) continue;
                if (count >= 0) {
                    const size_t n = static_cast<size_t>(count) + 1;
                    damaged = n > rowBytes - filled || n > bodySize - in;
                    if (damaged) break;
                    std::memcpy(row.data() + filled, body + in, n);
                    in += n;
                    filled += n;
                } else {
                    const size_t n = static_cast<size_t>(1 - count);
                    damaged = n > rowBytes - filled || in >= bodySize;
                    if (damaged) break;
                    std::memset(row.data() + filled, body[in++], n);
                    filled += n;
                }
            }
        }
        std::memcpy(work + r * keptBytes, row.data(), std::min(filled, keptBytes));
        if (filled < rowBytes) return;
    }
}

}  // namespace

CpsHeader ReadCpsHeader(const uint8_t* bytes) {
    CpsHeader header;
    header.method = bytes[0];
    header.unused = bytes[1];
    header.uncompressedSize = LittleU32(bytes + 2);
    header.paletteSize = LittleU16(bytes + 6);
    return header;
}

BitmapHeader ReadBitmapHeader(const uint8_t* bytes) {
    BitmapHeader header;
    header.width = BigU16(bytes + 0);
    header.height = BigU16(bytes + 2);
    header.x = static_cast<int16_t>(BigU16(bytes + 4));
    header.y = static_cast<int16_t>(BigU16(bytes + 6));
    header.planes = bytes[8];
    header.masking = bytes[9];
    header.compression = bytes[10];
    header.pad = bytes[11];
    header.transparentColour = LittleU16(bytes + 12);  // kept as stored
    header.xAspect = bytes[14];
    header.yAspect = bytes[15];
    header.pageWidth = static_cast<int16_t>(BigU16(bytes + 16));
    header.pageHeight = static_cast<int16_t>(BigU16(bytes + 18));
    return header;
}

bool FindIffChunk(const uint8_t* file, size_t fileSize, uint32_t id, const uint8_t** data, size_t* length) {
    if (!file || fileSize < kIffFormHeaderSize || LittleU32(file) != IffId("FORM")) return false;
    size_t position = kIffFormHeaderSize;
    while (fileSize - position >= kIffChunkHeaderSize) {
        const uint32_t chunkId = LittleU32(file + position);
        const size_t chunkLength = BigU32(file + position + 4);
        const size_t start = position + kIffChunkHeaderSize;
        const size_t held = std::min(chunkLength, fileSize - start);
        if (chunkId == id) {
            *data = file + start;
            *length = held;
            return true;
        }
        if (held < chunkLength) return false;
        const size_t padded = chunkLength + (chunkLength & 1);
        if (padded > fileSize - start) return false;
        position = start + padded;
    }
    return false;
}

uint32_t CpsExpand(const uint8_t* header, size_t available, uint8_t* output, size_t outputSize) {
    if (!header || !output || available < kCpsHeaderSize) return 0;
    const CpsHeader fields = ReadCpsHeader(header);
    if (available - kCpsHeaderSize < fields.paletteSize || fields.uncompressedSize > outputSize) return 0;
    const uint8_t* data = header + kCpsHeaderSize + fields.paletteSize;
    const size_t dataSize = available - kCpsHeaderSize - fields.paletteSize;
    const size_t size = fields.uncompressedSize;
    if (fields.method == kCpsRunCopy) {
        if (Overlaps(data, dataSize, output, size)) {
            const std::vector<uint8_t> copy(data, data + dataSize);
            RunCopyDecode(copy.data(), copy.size(), output, size);
        } else {
            RunCopyDecode(data, dataSize, output, size);
        }
    } else if (fields.method != kCpsNothing) {
        if (dataSize < size) return 0;
        std::memmove(output, data, size);
    }
    return fields.uncompressedSize;
}

uint32_t CpsLoadFromMemory(const uint8_t* file, size_t fileSize, uint8_t* picture, size_t pictureSize,
                           uint8_t* palette) {
    if (!file || !picture || fileSize < 2 + kCpsHeaderSize) return 0;
    const size_t size = LittleU16(file);
    if (size > fileSize - 2 || size < kCpsHeaderSize) return 0;
    const uint8_t* header = file + 2;
    const CpsHeader fields = ReadCpsHeader(header);
    if (fields.paletteSize > size - kCpsHeaderSize) return 0;
    if (fields.uncompressedSize > pictureSize) return 0;
    const uint32_t result = CpsExpand(header, size, picture, pictureSize);
    if (result != 0 && palette && fields.paletteSize != 0) {
        std::memcpy(palette, header + kCpsHeaderSize, std::min<size_t>(fields.paletteSize, kCpsPaletteSize));
    }
    return result;
}

bool IffPictureFromMemory(const uint8_t* file, size_t fileSize, uint8_t* work, size_t workSize,
                          uint8_t* picture, size_t pictureSize, uint8_t* palette, bool storePalette) {
    if (!file || !work || !picture || fileSize < kIffFormHeaderSize || LittleU32(file) != IffId("FORM"))
        return false;
    const uint32_t formType = LittleU32(file + 8);
    const bool planar = formType == IffId("ILBM");
    if (!planar && formType != IffId("PBM ")) return false;
    const uint8_t* chunk = nullptr;
    size_t length = 0;
    if (!FindIffChunk(file, fileSize, IffId("BMHD"), &chunk, &length) || length < kBitmapHeaderSize)
        return false;
    const BitmapHeader header = ReadBitmapHeader(chunk);
    if (header.masking > 2 || header.compression > 1) return false;
    if (header.planes < 1 || header.planes > kIffMaxPlanes) return false;
    const size_t planeBytes = header.width / 8;
    const size_t rowBytes = header.planes * planeBytes + (header.masking == 1 ? planeBytes : 0);
    const size_t unpackedSize = static_cast<size_t>(header.height) * header.planes * planeBytes;
    const size_t convertedSize =
        planar ? static_cast<size_t>(kPictureHeight) * header.planes * kPlaneRowBytes : kPictureSize;
    if (pictureSize < kPictureSize || workSize < std::max(unpackedSize, convertedSize)) return false;

    if (palette && FindIffChunk(file, fileSize, IffId("CMAP"), &chunk, &length)) {
        const size_t colours = std::min(length, (size_t{1} << header.planes) * 3);
        if (colours > 0 && storePalette) {
            for (size_t i = 0; i < colours; ++i) palette[i] = chunk[i] >> 2;
        }
    }
    if (!FindIffChunk(file, fileSize, IffId("BODY"), &chunk, &length)) return true;
    const size_t bodySize = std::min(length, pictureSize);
    std::memmove(picture, chunk, bodySize);
    UnpackRows(picture, bodySize, header.compression, header.height, rowBytes,
               header.masking == 1 ? planeBytes : 0, work);
    if (planar) {
        PlanarToChunky(work, picture, header.planes);
    } else {
        std::memcpy(picture, work, kPictureSize);
    }
    return true;
}

void PlanarToChunky(const uint8_t* work, uint8_t* picture, int planes) {
    for (int row = 0; row < kPictureHeight; ++row) {
        const uint8_t* rowStart = work + static_cast<size_t>(row) * planes * kPlaneRowBytes;
        uint8_t* out = picture + static_cast<size_t>(row) * kPictureWidth;
        for (int column = 0; column < kPlaneRowBytes; ++column) {
            for (int bit = 0; bit < 8; ++bit) {
                uint8_t pixel = 0;
                for (int plane = 0; plane < planes; ++plane) {
                    pixel |= ((rowStart[plane * kPlaneRowBytes + column] >> (7 - bit)) & 1) << plane;
                }
                out[column * 8 + bit] = pixel;
            }
        }
    }
}
