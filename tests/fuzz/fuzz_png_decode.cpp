// Random bytes given to the PNG reader are decoded or refused.
#include <cstdint>

#include "platform/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::IndexedImage image;
    if (platform::DecodePng(data, size, image) &&
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        __builtin_trap();
    }
    return 0;
}
