/*
 * Turns CPS and IFF pictures into 320 × 200 pixels of one byte each, and reads and writes single
 * IFF chunks through file handles. Both file-based CPS loaders share LoadCpsBody, which places
 * header and data in the work block and ends in CpsExpand, as the in-memory loader does. An IFF
 * picture is read whole; its rows are unpacked from the picture block into the work block and come
 * back as pixels, so the two blocks must be separate there. The chunk routines share no state but
 * the handle's file position, which IffFindChunk leaves on a chunk header for IffReadChunk to
 * continue from.
 */
#include "core/picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "core/byte_order.h"
#include "core/dos_file.h"
#include "core/game_file.h"
#include "core/memory.h"
#include "core/run_copy_codec.h"
#include "core/video_mode.h"

namespace {

// Half-open ranges: blocks that only touch do not overlap. With a at 100 for 10 bytes and b at
// 110, the test 110 < 110 fails.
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
    if (rowBytes == 0) return;  // narrower than one plane byte: no row holds anything
    // Holds one full row including its mask bytes, because runs may cross from the last plane into
    // the mask and have to be decoded before the mask can be dropped.
    std::vector<uint8_t> row(rowBytes);
    const size_t keptBytes = rowBytes - maskBytes;
    size_t in = 0;
    for (size_t r = 0; r < rows; ++r) {
        size_t filled = 0;
        bool damaged = false;
        if (compression == 0) {
            // `in` never passes bodySize, so the subtraction cannot wrap; a body that ends early
            // gives a short row.
            filled = std::min(rowBytes, bodySize - in);
            std::memcpy(row.data(), body + in, filled);
            in += filled;
        } else {
            // Runs may span the planes of a row but not two rows, so `filled` starts again at 0
            // for each row.
            while (filled < rowBytes && in < bodySize && !damaged) {
                // The signed control byte selects the kind of run: 0 to 127 copies the next count
                // + 1 bytes, -1 to -127 repeats the next byte 1 - count times, and -128 does
                // nothing. For example, 0xFD is -3 and gives four copies of one byte.
                const int8_t count = static_cast<int8_t>(body[in++]);
                if (count == -128) continue;
                if (count >= 0) {
                    const size_t n = static_cast<size_t>(count) + 1;
                    // Tested before the copy, against both the room left in the row and the bytes
                    // left in the body; written as subtractions so that neither side can overflow.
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
        // The mask lies at the end of the row, so cutting the copy at keptBytes removes it. A
        // short row still delivers the bytes it got; the rows after it leave `work` as it was.
        std::memcpy(work + r * keptBytes, row.data(), std::min(filled, keptBytes));
        if (filled < rowBytes) return;
    }
}

}  // namespace

// The caller must have kCpsHeaderSize bytes ready. The fields are read one by one because the size
// sits at offset 2 in the file, while alignment puts it elsewhere in the struct.
CpsHeader ReadCpsHeader(const uint8_t* bytes) {
    CpsHeader header;
    header.method = bytes[0];
    header.unused = bytes[1];
    header.uncompressedSize = ReadLittle32(bytes + 2);
    header.paletteSize = ReadLittle16(bytes + 6);
    return header;
}

// Reads kBitmapHeaderSize bytes without checking; IffPictureFromMemory tests the chunk length
// first.
BitmapHeader ReadBitmapHeader(const uint8_t* bytes) {
    BitmapHeader header;
    header.width = ReadBig16(bytes + 0);
    header.height = ReadBig16(bytes + 2);
    header.x = static_cast<int16_t>(ReadBig16(bytes + 4));
    header.y = static_cast<int16_t>(ReadBig16(bytes + 6));
    header.planes = bytes[8];
    header.masking = bytes[9];
    header.compression = bytes[10];
    header.pad = bytes[11];
    header.transparentColour = ReadLittle16(bytes + 12);  // kept as stored
    header.xAspect = bytes[14];
    header.yAspect = bytes[15];
    header.pageWidth = static_cast<int16_t>(ReadBig16(bytes + 16));
    header.pageHeight = static_cast<int16_t>(ReadBig16(bytes + 18));
    return header;
}

// The walk is bounded by fileSize alone; the length stored in the FORM header is not consulted. On
// false, `data` and `length` keep their old values.
bool FindIffChunk(const uint8_t* file, size_t fileSize, uint32_t id, const uint8_t** data, size_t* length) {
    if (!file || fileSize < kIffFormHeaderSize || ReadLittle32(file) != IffId("FORM")) return false;
    size_t position = kIffFormHeaderSize;
    // `position` never exceeds fileSize, which keeps this unsigned subtraction from wrapping; the
    // padded-length test below preserves that for the next round.
    while (fileSize - position >= kIffChunkHeaderSize) {
        const uint32_t chunkId = ReadLittle32(file + position);
        const size_t chunkLength = ReadBig32(file + position + 4);
        const size_t start = position + kIffChunkHeaderSize;
        // A wanted chunk that is cut off is still returned with the bytes present; a cut-off chunk
        // of another id ends the search, since nothing can follow it.
        const size_t held = std::min(chunkLength, fileSize - start);
        if (chunkId == id) {
            *data = file + start;
            *length = held;
            return true;
        }
        if (held < chunkLength) return false;
        // Odd lengths take one pad byte: a chunk at 12 with length 5 has its data at 20 and the
        // next header at 26.
        const size_t padded = chunkLength + (chunkLength & 1);
        if (padded > fileSize - start) return false;
        position = start + padded;
    }
    return false;
}

uint32_t CpsExpand(const uint8_t* header, size_t available, uint8_t* output, size_t outputSize) {
    if (!header || !output || available < kCpsHeaderSize) return 0;
    const CpsHeader fields = ReadCpsHeader(header);
    // The test above guarantees at least a header, so `available - kCpsHeaderSize` cannot wrap.
    // Both limits are tested before the output is touched.
    if (available - kCpsHeaderSize < fields.paletteSize || fields.uncompressedSize > outputSize) return 0;
    const uint8_t* data = header + kCpsHeaderSize + fields.paletteSize;
    const size_t dataSize = available - kCpsHeaderSize - fields.paletteSize;
    const size_t size = fields.uncompressedSize;
    if (fields.method == kCpsRunCopy) {
        if (Overlaps(data, dataSize, output, size)) {
            // Writing the output would overwrite compressed bytes not yet read, so the decoder
            // gets its own copy of the input.
            const std::vector<uint8_t> copy(data, data + dataSize);
            RunCopyDecode(copy.data(), copy.size(), output, size);
        } else {
            RunCopyDecode(data, dataSize, output, size);
        }
    } else if (fields.method != kCpsNothing) {
        // Stored data must be present in full. memmove copes with an overlapping output, so this
        // way needs no separate copy.
        if (dataSize < size) return 0;
        std::memmove(output, data, size);
    }
    // The result is the header's size, not a count of bytes written: kCpsNothing returns it too,
    // with the output unchanged. A header size of 0 looks the same as a refusal.
    return fields.uncompressedSize;
}

uint32_t CpsLoadFromMemory(const uint8_t* file, size_t fileSize, uint8_t* picture, size_t pictureSize,
                           uint8_t* palette) {
    if (!file || !picture || fileSize < 2 + kCpsHeaderSize) return 0;
    const size_t size = ReadLittle16(file);
    // The stored size may be smaller than the rest of the file, and bytes behind it are ignored.
    // At least 8 are needed, which also keeps the palette test below from wrapping.
    if (size > fileSize - 2 || size < kCpsHeaderSize) return 0;
    const uint8_t* header = file + 2;
    const CpsHeader fields = ReadCpsHeader(header);
    if (fields.paletteSize > size - kCpsHeaderSize) return 0;
    if (fields.uncompressedSize > pictureSize) return 0;
    const uint32_t result = CpsExpand(header, size, picture, pictureSize);
    // Copied only after the picture was accepted, so a refused file leaves the palette alone. A
    // palette shorter than 768 bytes changes only the first entries.
    if (result != 0 && palette && fields.paletteSize != 0) {
        std::memcpy(palette, header + kCpsHeaderSize, std::min<size_t>(fields.paletteSize, kCpsPaletteSize));
    }
    return result;
}

bool IffPictureFromMemory(const uint8_t* file, size_t fileSize, uint8_t* work, size_t workSize,
                          uint8_t* picture, size_t pictureSize, uint8_t* palette, bool storePalette) {
    if (!file || !work || !picture || fileSize < kIffFormHeaderSize || ReadLittle32(file) != IffId("FORM"))
        return false;
    const uint32_t formType = ReadLittle32(file + 8);
    const bool planar = formType == IffId("ILBM");
    if (!planar && formType != IffId("PBM ")) return false;
    const uint8_t* chunk = nullptr;
    size_t length = 0;
    if (!FindIffChunk(file, fileSize, IffId("BMHD"), &chunk, &length) || length < kBitmapHeaderSize)
        return false;
    const BitmapHeader header = ReadBitmapHeader(chunk);
    // All tests down to the block sizes come before the first write, which is what lets a refused
    // file leave both blocks and the palette unchanged.
    if (header.masking > 2 || header.compression > 1) return false;
    if (header.planes < 1 || header.planes > kIffMaxPlanes) return false;
    const size_t planeBytes = header.width / 8;
    // Size of a row as stored, mask included: 320 pixels in 5 planes with a mask give 5 × 40 + 40
    // = 240 bytes, of which UnpackRows keeps 200.
    const size_t rowBytes = header.planes * planeBytes + (header.masking == 1 ? planeBytes : 0);
    const size_t unpackedSize = static_cast<size_t>(header.height) * header.planes * planeBytes;
    // What the last step reads from the work block, whatever the picture's height: 200 rows × 5
    // planes × 40 = 40000 bytes for five planes, 64000 for PBM. The block must hold this as well
    // as the unpacked rows, so a picture of 100 rows needs no smaller block.
    const size_t convertedSize =
        planar ? static_cast<size_t>(kPictureHeight) * header.planes * kPlaneRowBytes : kPictureSize;
    if (pictureSize < kPictureSize || workSize < std::max(unpackedSize, convertedSize)) return false;

    if (palette && FindIffChunk(file, fileSize, IffId("CMAP"), &chunk, &length)) {
        // Counts bytes, three to a colour: 5 planes allow 32 colours, so at most 96 bytes are
        // taken from a longer CMAP. With 8 planes the limit is 768.
        const size_t colours = std::min(length, (size_t{1} << header.planes) * 3);
        if (colours > 0 && storePalette) {
            // Dropping the two low bits maps 0 to 255 onto 0 to 63.
            for (size_t i = 0; i < colours; ++i) palette[i] = chunk[i] >> 2;
        }
    }
    if (!FindIffChunk(file, fileSize, IffId("BODY"), &chunk, &length)) return true;
    // The picture block holds the packed body for a while, so a longer body is cut to its size.
    const size_t bodySize = std::min(length, pictureSize);
    // From here on the body is read from the picture block. UnpackRows reads it there while
    // writing `work`, and the conversion then goes the other way.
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

namespace {

// Four bits spread over four bytes, the highest bit into the lowest byte, each as bit 0 of its byte.
constexpr auto kSpreadBits = [] {
    std::array<uint32_t, 16> spread{};
    for (uint32_t n = 0; n < 16; ++n) {
        // Bit 3 of n goes to byte 0 and bit 0 to byte 3: n = 8 gives 0x00000001 and n = 1 gives
        // 0x01000000.
        for (int bit = 0; bit < 4; ++bit) spread[n] |= ((n >> (3 - bit)) & 1u) << (8 * bit);
    }
    return spread;
}();

}  // namespace

void PlanarToChunky(const uint8_t* work, uint8_t* picture, int planes) {
    const int kept = std::min(planes, 8);  // a pixel holds eight planes; the bits of more are lost
    for (int row = 0; row < kPictureHeight; ++row) {
        // The step uses `planes`, not `kept`, because planes that are not converted still take up
        // room in each row.
        const uint8_t* rowStart = work + static_cast<size_t>(row) * planes * kPlaneRowBytes;
        uint8_t* out = picture + static_cast<size_t>(row) * kPictureWidth;
        for (int column = 0; column < kPlaneRowBytes; ++column) {
            // Each plane's byte gives one bit to each of eight pixels, the highest bit to the leftmost.
            uint32_t low = 0;   // pixels 0 to 3, one a byte
            uint32_t high = 0;  // pixels 4 to 7
            for (int plane = 0; plane < kept; ++plane) {
                const uint32_t bits = rowStart[plane * kPlaneRowBytes + column];
                // Table entries only use bit 0 of each byte, so shifting by up to 7 stays inside a
                // pixel's byte and planes cannot disturb each other. A plane 2 byte of 0x80 looks
                // up entry 8, giving 1 << 2, so the leftmost pixel gets 4.
                low |= (kSpreadBits[bits >> 4] << plane);
                high |= (kSpreadBits[bits & 15] << plane);
            }
            uint8_t* pixels = out + column * 8;
            for (int i = 0; i < 4; ++i) {
                // Taking the bytes out by shifts keeps the pixel order independent of the host's
                // byte order.
                pixels[i] = static_cast<uint8_t>(low >> (8 * i));
                pixels[4 + i] = static_cast<uint8_t>(high >> (8 * i));
            }
        }
    }
}

namespace {

// The work of both CPS loaders after the u16 size: reads the header, the palette and the data through
// `read` and `skip` (file positions move as they read).
template <typename Read, typename Skip>
uint32_t LoadCpsBody(uint16_t size, const MemoryBlock& work, const MemoryBlock& picture, uint8_t* palette,
                     bool atEnd, Read read, Skip skip) {
    uint8_t header[kCpsHeaderSize];
    if (size < kCpsHeaderSize || read(header, kCpsHeaderSize) != static_cast<int32_t>(kCpsHeaderSize))
        return 0;
    CpsHeader fields = ReadCpsHeader(header);
    // A negative block size counts as 0, so the comparisons below refuse it instead of seeing a
    // huge unsigned value.
    const size_t workSize = static_cast<size_t>(std::max<int32_t>(work.Size(), 0));
    const size_t pictureSize = static_cast<size_t>(std::max<int32_t>(picture.Size(), 0));
    if (fields.paletteSize > size - kCpsHeaderSize) return 0;
    const size_t compressed = size - kCpsHeaderSize - fields.paletteSize;
    // Header and data must both fit, which also keeps the `place` calculation inside the work
    // block. Refusing here comes before the palette is read, so it stays untouched.
    if (compressed + kCpsHeaderSize > workSize || fields.uncompressedSize > pictureSize) return 0;
    if (fields.paletteSize != 0) {
        const size_t stored = palette ? std::min<size_t>(fields.paletteSize, kCpsPaletteSize) : 0;
        if (stored) read(palette, static_cast<int32_t>(stored));
        // Moves the file position to the picture data whatever part of the palette was stored: of
        // 800 bytes, 768 are read and 32 skipped; without a palette buffer all 800 are skipped.
        if (fields.paletteSize > stored) skip(static_cast<int32_t>(fields.paletteSize - stored));
        // The palette does not go into the work block, where the data follows the header directly.
        // CpsExpand would otherwise step over palette bytes that are not there, so the size field
        // is cleared in this copy; `fields` keeps the real one.
        header[6] = 0;
        header[7] = 0;
    }
    uint8_t* const workStart = static_cast<uint8_t*>(work.Pointer());
    // At the end, the last compressed byte is the last byte of the block: 30000 bytes in a block
    // of 65000 put the header at 34992.
    uint8_t* const place = atEnd ? workStart + workSize - compressed - kCpsHeaderSize : workStart;
    std::memcpy(place, header, kCpsHeaderSize);
    const int32_t got = read(place + kCpsHeaderSize, static_cast<int32_t>(compressed));
    // Only bytes that really arrived are counted, and a failed read counts as none, so CpsExpand
    // refuses stored data that came up short.
    const size_t available = kCpsHeaderSize + static_cast<size_t>(std::max(got, 0));
    return CpsExpand(place, available, static_cast<uint8_t*>(picture.Pointer()), pictureSize);
}

// The value has a meaning only when `ok` comes back true; callers test it before using the length.
uint32_t ReadReadBig32(int16_t handle, bool* ok) {
    uint8_t bytes[4];
    *ok = HandleRead(handle, bytes, 4) == 4;
    return ReadBig32(bytes);
}

}  // namespace

uint8_t* LoadFileToMemory(DosFile& file, int32_t* size) {
    const int32_t length = file.Size();
    if (length < 0) return nullptr;
    // One byte more than the file is allocated; it is neither set nor counted in `size`.
    uint8_t* memory = new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1];
    if (!memory) return nullptr;
    // A partial read counts as failure: the memory is released here and `size` is left unset, so
    // the caller owns something only on a non-null result.
    if (file.Read(memory, length) != length) {
        delete[] memory;
        return nullptr;
    }
    if (size) *size = length;
    return memory;
}

uint32_t CpsLoad(const char* name, const MemoryBlock& work, const MemoryBlock& picture, uint8_t* palette) {
    if (!work.Pointer() || !picture.Pointer()) return 0;
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return 0;
    uint8_t sizeBytes[2];
    uint32_t result = 0;
    // A file too short for the size field falls through with result 0, so the handle is closed on
    // this path as well.
    if (HandleRead(handle, sizeBytes, 2) == 2) {
        result = LoadCpsBody(
            ReadLittle16(sizeBytes), work, picture, palette, true,
            [handle](void* buffer, int32_t count) { return HandleRead(handle, buffer, count); },
            [handle](int32_t count) { HandleSeek(handle, count, 1); });
    }
    HandleClose(handle);
    return result;
}

uint16_t LoadCompressedPicture(DosFile& file, const MemoryBlock& work, const MemoryBlock& picture,
                               uint8_t* palette) {
    if (!work.Pointer() || !picture.Pointer()) return 0;
    // Remembered so that only a file opened here is closed here; the caller's own open file stays
    // open even when loading fails.
    const bool wasOpen = file.IsOpen();
    if (!wasOpen && !file.Open(FileRights::Read)) return 0;
    uint8_t sizeBytes[2];
    uint32_t result = 0;
    if (file.Read(sizeBytes, 2) == 2) {
        result = LoadCpsBody(
            ReadLittle16(sizeBytes), work, picture, palette, work.Pointer() == picture.Pointer(),
            [&file](void* buffer, int32_t count) { return file.Read(buffer, count); },
            [&file](int32_t count) { file.Seek(count, 1); });
    }
    if (!wasOpen) file.Close();
    // A full picture of 64000 bytes fits in 16 bits; larger sizes keep only their low 16 bits.
    return static_cast<uint16_t>(result);
}

void PictureLoad(const char* name, const MemoryBlock& work, const MemoryBlock& picture, uint8_t* palette) {
    int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return;
    uint8_t magic[4];
    // A file of fewer than four bytes also counts as not IFF and goes to CpsLoad. The handle is
    // closed after this look because CpsLoad opens the name itself.
    const bool iff = HandleRead(handle, magic, 4) == 4 && ReadLittle32(magic) == IffId("FORM");
    HandleClose(handle);
    const bool storePalette = CurrentVideoMode == kVideoMode13 ||
                              (CurrentVideoMode >= kFirstVesaMode && CurrentVideoMode <= kLastVesaMode);
    if (!iff) {
        // CPS is told to drop its palette by a null pointer, whereas the IFF way passes the flag
        // on.
        CpsLoad(name, work, picture, storePalette ? palette : nullptr);
        return;
    }
    if (!work.Pointer() || !picture.Pointer()) return;
    handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return;
    std::vector<uint8_t> file(static_cast<size_t>(std::max<int32_t>(HandleSize(handle), 0)));
    const int32_t got = HandleRead(handle, file.data(), static_cast<int32_t>(file.size()));
    HandleClose(handle);
    // An empty or unreadable file arrives with size 0 and is refused by the length test there.
    IffPictureFromMemory(
        file.data(), static_cast<size_t>(std::max(got, 0)), static_cast<uint8_t*>(work.Pointer()),
        static_cast<size_t>(std::max<int32_t>(work.Size(), 0)), static_cast<uint8_t*>(picture.Pointer()),
        static_cast<size_t>(std::max<int32_t>(picture.Size(), 0)), palette, storePalette);
}

int16_t IffOpen(const char* name) {
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return -1;
    uint8_t form[8];
    // Reading eight bytes leaves the position at offset 8, on the form type. The FORM length among
    // them is not checked.
    if (HandleRead(handle, form, 8) != 8 || ReadLittle32(form) != IffId("FORM")) {
        HandleClose(handle);
        return -1;
    }
    return handle;
}

void IffClose(int16_t handle) {
    if (handle != -1) HandleClose(handle);
}

uint32_t IffFindChunk(int16_t handle, uint32_t id) {
    if (handle < 0) return 0;
    const int32_t here = HandleSeek(handle, 0, 1);
    const int32_t end = HandleSize(handle);
    bool ok = false;
    uint8_t idBytes[4];
    // Makes reading chunks in file order cheap, as IffReadChunk leaves the position on the next
    // header. It also means that of several chunks with one id, the one at the current position
    // wins over the first in the file.
    if (HandleRead(handle, idBytes, 4) == 4 && ReadLittle32(idBytes) == id) {
        const uint32_t length = ReadReadBig32(handle, &ok);
        // Back to the header, since callers expect the position there and not behind the length.
        HandleSeek(handle, here, 0);
        if (ok) return length;
    }
    int32_t position = static_cast<int32_t>(kIffFormHeaderSize);
    while (position + static_cast<int32_t>(kIffChunkHeaderSize) <= end) {
        HandleSeek(handle, position, 0);
        if (HandleRead(handle, idBytes, 4) != 4) break;
        const uint32_t length = ReadReadBig32(handle, &ok);
        if (!ok) break;
        if (ReadLittle32(idBytes) == id) {
            HandleSeek(handle, position, 0);
            // An empty chunk returns 0 as well, so IffReadChunk treats it like a missing one.
            return length;
        }
        // Computed in 64 bits because a stored length can be near 4 GiB. A chunk at 12 with length
        // 21 leads to 12 + 8 + 21 + 1 = 42. Each step moves on by at least 8, so the walk ends.
        const int64_t next =
            int64_t{position} + static_cast<int64_t>(kIffChunkHeaderSize) + length + (length & 1);
        if (next > end) break;
        position = static_cast<int32_t>(next);
    }
    // A failed search leaves the position where the caller had it.
    HandleSeek(handle, here, 0);
    return 0;
}

uint32_t IffReadChunk(int16_t handle, uint32_t id, void* buffer, uint32_t max) {
    const uint32_t length = IffFindChunk(handle, id);
    if (length == 0) return 0;
    const int32_t start = HandleSeek(handle, 0, 1) + static_cast<int32_t>(kIffChunkHeaderSize);
    HandleSeek(handle, start, 0);
    const uint32_t wanted = std::min(max, length);
    const int32_t got = HandleRead(handle, buffer, static_cast<int32_t>(wanted));
    // Uses the full chunk length, not the bytes read, so a small `max` still ends up on the next
    // chunk.
    const int64_t after = int64_t{start} + length + (length & 1);
    HandleSeek(handle, static_cast<int32_t>(std::min<int64_t>(after, INT32_MAX)), 0);
    return static_cast<uint32_t>(std::max(got, 0));
}

uint32_t IffWriteChunk(int16_t handle, uint32_t id, const void* data, uint32_t length) {
    const int32_t sizeBefore = HandleSize(handle);
    if (length == 0) return static_cast<uint32_t>(sizeBefore);
    const int32_t start = HandleSeek(handle, 0, 1);
    uint8_t chunkHeader[8];
    // Lowest byte first, the reverse of IffId, so the letters appear in the file in reading order.
    for (int i = 0; i < 4; ++i) chunkHeader[i] = static_cast<uint8_t>(id >> (8 * i));
    // The length is written as 0 first and filled in only after the data has been written.
    std::memset(chunkHeader + 4, 0, 4);
    HandleWrite(handle, chunkHeader, 8);
    HandleWrite(handle, data, static_cast<int32_t>(length));
    if (length & 1) {
        const uint8_t pad = 0;
        HandleWrite(handle, &pad, 1);
    }
    const int32_t after = HandleSeek(handle, 0, 1);
    const uint8_t bigLength[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                  static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    HandleSeek(handle, start + 4, 0);
    HandleWrite(handle, bigLength, 4);
    const int32_t sizeAfter = HandleSize(handle);
    // Rewriting a chunk inside the existing file leaves the FORM length as it is. The file must
    // already begin with a FORM header, because offset 4 is overwritten.
    if (sizeAfter > sizeBefore) {
        // The FORM length leaves out its own id and length field: a file of 62 bytes stores 54.
        const uint32_t form = static_cast<uint32_t>(sizeAfter - 8);
        const uint8_t formLength[4] = {static_cast<uint8_t>(form >> 24), static_cast<uint8_t>(form >> 16),
                                       static_cast<uint8_t>(form >> 8), static_cast<uint8_t>(form)};
        HandleSeek(handle, 4, 0);
        HandleWrite(handle, formLength, 4);
    }
    // Returns behind the data and its pad byte, so the next call appends the following chunk.
    HandleSeek(handle, after, 0);
    return static_cast<uint32_t>(sizeAfter);
}
