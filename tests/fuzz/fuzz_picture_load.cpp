// Random CPS and IFF files load within their blocks; the work block is the picture block for CPS.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> picture(kPictureSize);
    std::vector<uint8_t> work(kPictureSize);
    std::vector<uint8_t> palette(kCpsPaletteSize);
    CpsLoadFromMemory(data, size, picture.data(), picture.size(), palette.data());
    if (size >= kCpsHeaderSize) {
        // The data at the end of one block that is expanded towards its start.
        std::vector<uint8_t> block(kPictureSize + size);
        std::copy(data, data + size, block.end() - static_cast<std::ptrdiff_t>(size));
        CpsExpand(block.data() + kPictureSize, size, block.data(), block.size());
    }
    IffPictureFromMemory(data, size, work.data(), work.size(), picture.data(), picture.size(), palette.data(),
                         true);
    return 0;
}
