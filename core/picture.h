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

// Loading through the game-file layer: loose files on the search path and MIX archive members alike.

class DosFile;
class MemoryBlock;

// Reads the whole file into memory from the array allocator (release it with delete[]) and stores
// its size in `size` when given; null when the file cannot be opened or read or memory is short.
uint8_t* LoadFileToMemory(DosFile& file, int32_t* size = nullptr);

// Loads a CPS file by name: the palette (when the file has one) into `palette` when given, else
// skipped; the header and the compressed data at the end of the work block, expanded from there into
// the picture block, so the two blocks may be one. Returns the uncompressed size; 0 when a block
// pointer is null, the file cannot be opened, or the sizes do not fit: data shorter than the header
// and palette, compressed data and header larger than the work block, a picture larger than the
// picture block. Only the first 768 bytes of a larger palette are stored.
uint32_t CpsLoad(const char* name, const MemoryBlock& work, const MemoryBlock& picture, uint8_t* palette);

// The same through a file object: one that is not open is opened for reading and closed again; an
// open one is read from its position and left open. The compressed data goes to the end of the work
// block when work and picture are the same memory, else to its start. Returns the uncompressed size
// as 16 bits, 0 when the file cannot be opened or the sizes do not fit.
uint16_t LoadCompressedPicture(DosFile& file, const MemoryBlock& work, const MemoryBlock& picture,
                               uint8_t* palette);

// Loads an IFF (ILBM or PBM) or CPS picture by name into the picture block, through the work block.
// The palette is stored only in a 256-colour graphics mode (mode 13h or a VESA mode 100h to 10Ch).
// Nothing happens when the name cannot be opened; a refused file changes neither block nor palette.
void PictureLoad(const char* name, const MemoryBlock& work, const MemoryBlock& picture, uint8_t* palette);

// IFF chunk routines over game-file handles. Chunk ids are IffId values.

// A handle positioned at the form type, or -1 (the file closed again) when it does not begin "FORM".
int16_t IffOpen(const char* name);
void IffClose(int16_t handle);  // -1 is ignored

// Looks at the chunk at the current position first, then walks the chunks from offset 12 to the end
// of the file. Returns the chunk's length positioned at its 8-byte header, 0 when not found.
uint32_t IffFindChunk(int16_t handle, uint32_t id);

// Reads min(max, length) bytes of the chunk and positions after it and its pad byte; returns the
// bytes read, 0 when the chunk is not found.
uint32_t IffReadChunk(int16_t handle, uint32_t id, void* buffer, uint32_t max);

// Writes a chunk (id, big-endian length, data, a pad byte when the length is odd) at the current
// position and, when that made the file longer, the FORM length at offset 4. Nothing for length 0.
// Returns the file size.
uint32_t IffWriteChunk(int16_t handle, uint32_t id, const void* data, uint32_t length);

constexpr uint32_t SwapBytes32(uint32_t value) {
    return value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}
constexpr uint16_t SwapBytes16(uint16_t value) { return static_cast<uint16_t>(value >> 8 | value << 8); }
constexpr uint32_t SwapHalves32(uint32_t value) { return value >> 16 | value << 16; }
