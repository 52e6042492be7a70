// Random shape files: every shape found is unpacked and expanded within its buffers.
#include <cstdint>
#include <vector>

#include "core/shape_file.h"

// Takes at most 32 shapes through two stages, file to scratch, then scratch to block, skipping
// those not found or unpacked to nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> scratch(4096);
    std::vector<uint8_t> block(255 * 64);
    const int count = size >= 2 ? ShapeCount(data) : 0;
    for (int n = 0; n < count && n < 32; ++n) {
        const uint8_t* shape = ShapeFromFile(data, size, n);
        if (!shape) continue;
        // The bound is the rest of the input: a shape at offset 10 of 50 bytes gets 40.
        const size_t shapeSize = size - static_cast<size_t>(shape - data);
        const size_t unpacked = UnpackShape(shape, shapeSize, scratch.data(), scratch.size());
        if (unpacked > scratch.size()) __builtin_trap();
        if (unpacked > 0) ExpandShapePixels(scratch.data(), unpacked, block.data(), block.size());
    }
    return 0;
}
