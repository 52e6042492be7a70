// Random CPS and IFF files load within their blocks; the work block is the picture block for CPS.
// The blocks are kept from input to input and cleared for each: fresh blocks of this size would cost
// each input more in page faults than the loading itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> picture(kPictureSize);
    static std::vector<uint8_t> work(kPictureSize);
    static std::vector<uint8_t> palette(kCpsPaletteSize);
    static std::vector<uint8_t> block;
    std::fill(picture.begin(), picture.end(), 0);
    std::fill(work.begin(), work.end(), 0);
    std::fill(palette.begin(), palette.end(), 0);
    CpsLoadFromMemory(data, size, picture.data(), picture.size(), palette.data());
    if (size >= kCpsHeaderSize) {
        // The data at the end of one block that is expanded towards its start.
        block.assign(kPictureSize + size, 0);
        std::copy(data, data + size, block.end() - static_cast<std::ptrdiff_t>(size));
        CpsExpand(block.data() + kPictureSize, size, block.data(), block.size());
    }
    IffPictureFromMemory(data, size, work.data(), work.size(), picture.data(), picture.size(), palette.data(),
                         true);
    return 0;
}
