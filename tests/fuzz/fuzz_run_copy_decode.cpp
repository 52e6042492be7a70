// Random run-copy streams decode into a bounded output, and in place from the end of it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/run_copy_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t length = (static_cast<size_t>(data[0]) << 8 | data[1]) % 70000;
    const uint8_t* stream = data + 2;
    const size_t streamSize = size - 2;
    std::vector<uint8_t> output(length);
    const size_t written = RunCopyDecode(stream, streamSize, output.data(), length);
    if (written > length) __builtin_trap();

    std::vector<uint8_t> shared(length + streamSize + 1);
    std::copy(stream, stream + streamSize, shared.begin() + static_cast<std::ptrdiff_t>(length));
    RunCopyDecode(shared.data() + length, streamSize, shared.data(), length);
    return 0;
}
