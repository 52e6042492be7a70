// Random keyframe shape files build every frame within the scratch buffer.
#include <cstdint>
#include <vector>

#include "core/keyframe_shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(4096);
    const uint16_t count = KeyframeCount(size >= 2 ? data : nullptr);
    for (uint32_t n = 0; n < count && n < 64; ++n) {
        const uint32_t built =
            BuildKeyframe(data, size, static_cast<uint16_t>(n), buffer.data(), buffer.size());
        if (built > buffer.size()) __builtin_trap();
    }
    return 0;
}
