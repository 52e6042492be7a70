#pragma once

#include <cstddef>
#include <cstdint>

// Full-screen pictures: CPS files and IFF pictures in the ILBM and PBM forms. The loaders here work
// on files held in memory; every size and offset in a file is checked against what was loaded.
//
// CPS file (little-endian):
//   0    u16          size: the bytes that follow this field (file length - 2)
//   2    8 bytes      CpsHeader
//   10   palette size palette (768 bytes: 256 entries of 6-bit red, green, blue), when not 0
//   ...               picture data
//
// IFF picture: a "FORM" of type "ILBM" (interleaved bit planes) or "PBM " (one byte per pixel) with
// the chunks "BMHD", "CMAP" (optional) and "BODY"; lengths and BMHD fields are big-endian and chunks
// are padded to even length. The picture that comes out is always 320 × 200 bytes.

struct CpsHeader {
    uint8_t method = 0;  // 4 run-copy; 3 nothing is written; anything else stored as is
    uint8_t unused = 0;
    uint32_t uncompressedSize = 0;
    uint16_t paletteSize = 0;
};

constexpr size_t kCpsHeaderSize = 8;
constexpr uint8_t kCpsRunCopy = 4;
constexpr uint8_t kCpsNothing = 3;
constexpr uint8_t kCpsStored = 0;
constexpr size_t kCpsPaletteSize = 768;

CpsHeader ReadCpsHeader(const uint8_t* bytes);

// The IFF picture header, fields in host order (the transparent colour as read).
struct BitmapHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t planes = 0;
    uint8_t masking = 0;      // 0 none, 1 a mask plane follows every row's planes, 2 transparent colour
    uint8_t compression = 0;  // 0 none, 1 byte-run
    uint8_t pad = 0;
    uint16_t transparentColour = 0;
    uint8_t xAspect = 0;
    uint8_t yAspect = 0;
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
};

constexpr size_t kBitmapHeaderSize = 20;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr size_t kPictureSize = 64000;
constexpr int kIffMaxPlanes = 8;

BitmapHeader ReadBitmapHeader(const uint8_t* bytes);

// A chunk id as the four bytes read as a little-endian 32-bit value ('F','O','R','M').
constexpr uint32_t IffId(const char (&id)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

// Finds chunk `id` among the chunks behind the form type of an IFF file in memory. Sets `data` and
// `length` (cut to what the file holds) and returns true, or false when the file is no "FORM" or
// holds no such chunk.
bool FindIffChunk(const uint8_t* file, size_t fileSize, uint32_t id, const uint8_t** data, size_t* length);

// Expands the picture data behind the 8-byte header at `header` (behind the header's palette) into
// `output`. `available` is the number of bytes from the header on. Returns the uncompressed size;
// 0, with the output untouched, when a pointer is null or the sizes do not fit: the palette or the
// stored data reaching past `available`, or the uncompressed size exceeding `outputSize`. Data that
// overlaps the output (unpacking in place) is expanded from a copy.
uint32_t CpsExpand(const uint8_t* header, size_t available, uint8_t* output, size_t outputSize);

// Loads a CPS file held in memory into `picture`; the palette, when the file has one, goes to
// `palette` (768 bytes) when that is given. Returns the uncompressed size, 0 when the file is refused.
uint32_t CpsLoadFromMemory(const uint8_t* file, size_t fileSize, uint8_t* picture, size_t pictureSize,
                           uint8_t* palette);

// Loads an ILBM or PBM file held in memory: BODY into the picture block, the rows unpacked into the
// work block, then converted (ILBM) or copied (PBM) into the picture block as 320 × 200 bytes. With
// `palette` given and `storePalette` set, CMAP's 8-bit colours go to it as 6-bit values. False, with
// both blocks and the palette untouched, for another form type, a missing BMHD, masking above 2,
// compression above 1, more than 8 planes, or blocks too small for the picture; true otherwise
// (also when BODY is missing, after the palette was stored). A byte run that crosses a row end ends
// the unpacking there.
bool IffPictureFromMemory(const uint8_t* file, size_t fileSize, uint8_t* work, size_t workSize,
                          uint8_t* picture, size_t pictureSize, uint8_t* palette, bool storePalette);

// Converts 200 rows of planar data (row r holds, per plane p, 40 bytes at r × planes × 40 + p × 40;
// the top bit of a plane byte is the leftmost pixel) into 320 × 200 chunky pixels. `work` holds
// 200 × planes × 40 bytes, `planes` is 1 to 8.
void PlanarToChunky(const uint8_t* work, uint8_t* picture, int planes);
