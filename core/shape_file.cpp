/*
 * Finds shapes in a shape file, reads and changes their header fields, and turns their data into
 * plain pixels. ShapeFromFile locates a shape, UnpackShape undoes the run-copy compression into a
 * scratch buffer, and ExpandShapePixels resolves the colour table and the transparent runs into a
 * full block. That last step accepts only shapes marked as unpacked. The small field readers do no
 * bounds checks, so the shape they get must have a complete header.
 */
#include "core/shape_file.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/run_copy_codec.h"

uint16_t ShapeCount(const uint8_t* file) { return file ? ReadLittle16(file) : 0; }

const uint8_t* ShapeFromFile(const uint8_t* file, size_t fileSize, int n) {
    // The size test has to come before ShapeCount, which reads the first two bytes.
    if (!file || fileSize < 2 || n < 0 || n >= ShapeCount(file)) return nullptr;
    const size_t entry = 2 + static_cast<size_t>(n) * 4;
    if (fileSize < entry + 4) return nullptr;
    // Shape 2 has its offset at byte 10; a value of 40 there puts the shape at byte 42.
    const size_t start = 2 + static_cast<size_t>(ReadLittle32(file + entry));
    if (start > fileSize || fileSize - start < kShapeHeaderSize) return nullptr;
    const uint8_t* shape = file + start;
    // The header is known to fit by now, so its flags can be read to see whether a colour table
    // must fit too. The length of the pixel data is not checked here.
    if (fileSize - start < ShapePixelDataOffset(shape)) return nullptr;
    return shape;
}

uint8_t* ShapeFromFile(uint8_t* file, size_t fileSize, int n) {
    return const_cast<uint8_t*>(ShapeFromFile(static_cast<const uint8_t*>(file), fileSize, n));
}

uint16_t ShapeFlags(const uint8_t* shape) { return ReadLittle16(shape); }
uint16_t ShapeWidth(const uint8_t* shape) { return ReadLittle16(shape + 3); }
uint8_t ShapeHeight(const uint8_t* shape) { return shape[5]; }
uint16_t ShapeUnpackedSize(const uint8_t* shape) { return ReadLittle16(shape + 8); }
uint16_t ShapeExtraWord(const uint8_t* shape) { return shape ? ReadLittle16(shape + 6) : 0; }
uint8_t ShapeDrawHeight(const uint8_t* shape) { return shape[2]; }

uint8_t SetShapeDrawHeight(uint8_t* shape, uint8_t rows) {
    const uint8_t previous = shape[2];
    shape[2] = rows;
    return previous;
}

uint8_t RestoreShapeDrawHeight(uint8_t* shape) { return SetShapeDrawHeight(shape, shape[5]); }

size_t ShapePixelDataOffset(const uint8_t* shape) {
    return kShapeHeaderSize + ((ShapeFlags(shape) & kShapeHasColourTable) ? kShapeColourTableSize : 0);
}

size_t UnpackShape(const uint8_t* shape, size_t shapeSize, uint8_t* scratch, size_t scratchSize) {
    if (!shape || !scratch || shapeSize < kShapeHeaderSize) return 0;
    const size_t front = ShapePixelDataOffset(shape);
    if (shapeSize < front || scratchSize < front) return 0;
    if (ShapeFlags(shape) & kShapeUnpacked) {
        if (scratchSize < shapeSize) return 0;
        // memmove allows scratch and shape to overlap; the packed path below uses memcpy and needs
        // separate buffers.
        std::memmove(scratch, shape, shapeSize);
        return shapeSize;
    }
    const size_t unpacked = ShapeUnpackedSize(shape);
    if (scratchSize - front < unpacked) return 0;
    std::memcpy(scratch, shape, front);
    // Only the copy is marked as unpacked, which is what lets ExpandShapePixels accept it; flags
    // 0x0001 become 0x0003, low byte first.
    const uint16_t flags = ShapeFlags(shape) | kShapeUnpacked;
    scratch[0] = static_cast<uint8_t>(flags);
    scratch[1] = static_cast<uint8_t>(flags >> 8);
    return front + RunCopyDecode(shape + front, shapeSize - front, scratch + front, unpacked);
}

bool ExpandShapePixels(const uint8_t* shape, size_t shapeSize, uint8_t* block, size_t blockSize,
                       size_t* covered) {
    if (!shape || !block || shapeSize < kShapeHeaderSize) return false;
    if (!(ShapeFlags(shape) & kShapeUnpacked)) return false;
    const size_t front = ShapePixelDataOffset(shape);
    const size_t total = static_cast<size_t>(ShapeWidth(shape)) * ShapeHeight(shape);
    if (shapeSize < front || blockSize < total) return false;
    const uint8_t* table = (ShapeFlags(shape) & kShapeHasColourTable) ? shape + kShapeHeaderSize : nullptr;
    const uint8_t* stream = shape + front;
    const size_t streamSize = shapeSize - front;
    size_t in = 0;
    size_t out = 0;
    // Runs may cross row ends, since only the total is counted. For five pixels, the bytes 7, 0,
    // 3, 9 give 7, 0, 0, 0, 9.
    while (out < total && in < streamSize) {
        const uint8_t value = stream[in++];
        if (value != 0) {
            // With a colour table only the low four bits select the entry, so 0x13 reads entry 3.
            block[out++] = table ? table[value & 0x0F] : value;
        } else {
            // A zero byte without its count ends the stream and adds no pixels.
            if (in >= streamSize) break;
            const size_t run = std::min<size_t>(stream[in++], total - out);
            std::memset(block + out, 0, run);
            out += run;
        }
    }
    if (covered) *covered = out;
    std::memset(block + out, 0, total - out);
    return true;
}
