// Random XOR deltas change only the bytes of their buffer or of their view rectangle.
#include <cstdint>
#include <vector>

#include "core/xor_delta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int width = 1 + data[0] % 64;
    const int pitch = width + data[1] % 8;
    const int height = 1 + data[2] % 64;
    const bool store = data[3] & 1;
    const uint8_t* delta = data + 4;
    const size_t deltaSize = size - 4;

    std::vector<uint8_t> buffer(static_cast<size_t>(width) * height);
    XorDeltaToBuffer(buffer.data(), buffer.size(), delta, deltaSize);

    // Exactly as much memory as the rectangle spans, so any write outside it is caught; the gutters
    // between rows must stay untouched.
    std::vector<uint8_t> view(static_cast<size_t>(pitch) * (height - 1) + width, 0xA5);
    XorDeltaToView(view.data(), delta, deltaSize, width, pitch, height, store);
    for (size_t i = 0; i < view.size(); ++i) {
        if (static_cast<int>(i % pitch) >= width && view[i] != 0xA5) __builtin_trap();
    }
    return 0;
}
