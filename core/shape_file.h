#pragma once

#include <cstddef>
#include <cstdint>

// Shape files: a numbered list of small images (the mouse cursors).
//
// File (little-endian):
//   0   u16        number of shapes n
//   2   n × u32    offset of each shape, counted from byte 2
//   ... the shapes, each a ShapeHeader followed by its data
//
// ShapeHeader (10 bytes), then a 16-byte colour table when flags bit 0 is set, then the pixels:
//   0   u16   flags: bit 0 colour table follows; bit 1 pixels stored unpacked (no run-copy)
//   2   u8    draw height (a working copy of the height)
//   3   u16   width in pixels
//   5   u8    height in rows
//   6   u16   further word, not interpreted
//   8   u16   unpacked size: the length of the pixel stream after run-copy decompression
//
// The pixel stream runs row by row without padding: a non-zero byte b is one pixel (colour b, or the
// colour table's entry b); a zero byte and a count c are c transparent pixels of colour 0.

constexpr size_t kShapeHeaderSize = 10;
constexpr size_t kShapeColourTableSize = 16;
constexpr uint16_t kShapeHasColourTable = 0x0001;
constexpr uint16_t kShapeUnpacked = 0x0002;

// The u16 count at the start of the file (also the frame count of a keyframe shape file).
uint16_t ShapeCount(const uint8_t* file);

// Shape n of a file of `fileSize` bytes: file + 2 + the n-th offset. Null when the file is null,
// n < 0 or n >= count, or the offset table or the shape's header (and colour table) lies outside
// the file.
uint8_t* ShapeFromFile(uint8_t* file, size_t fileSize, int n);
const uint8_t* ShapeFromFile(const uint8_t* file, size_t fileSize, int n);

uint16_t ShapeFlags(const uint8_t* shape);
uint16_t ShapeWidth(const uint8_t* shape);
uint8_t ShapeHeight(const uint8_t* shape);
uint16_t ShapeUnpackedSize(const uint8_t* shape);
uint16_t ShapeExtraWord(const uint8_t* shape);  // 0 for a null shape
uint8_t ShapeDrawHeight(const uint8_t* shape);

// Stores `rows` as the draw height; returns the previous value.
uint8_t SetShapeDrawHeight(uint8_t* shape, uint8_t rows);

// Copies the height into the draw height; returns the previous draw height.
uint8_t RestoreShapeDrawHeight(uint8_t* shape);

// The bytes in front of the pixel data: the header, and the colour table when there is one.
size_t ShapePixelDataOffset(const uint8_t* shape);

// Unpacks a compressed shape of `shapeSize` bytes into `scratch`: the header (and colour table)
// copied with flags bit 1 set, then the pixel stream decoded behind them for at most the unpacked
// size. Returns the size of the copy, or 0 when the scratch buffer cannot hold the header and the
// unpacked size or the shape is cut short. A shape already stored unpacked is copied as it is.
size_t UnpackShape(const uint8_t* shape, size_t shapeSize, uint8_t* scratch, size_t scratchSize);

// Expands the pixel stream of an unpacked shape of `shapeSize` bytes into a width × height block
// (colour table applied, transparent runs as colour 0). A stream that ends early leaves the rest of
// the block 0; a run past the last pixel is cut there. False when the shape is packed, its header
// does not fit or the block is smaller than width × height. `covered`, when given, receives the
// pixels the stream gave before it ended (width × height for a whole shape).
bool ExpandShapePixels(const uint8_t* shape, size_t shapeSize, uint8_t* block, size_t blockSize,
                       size_t* covered = nullptr);
