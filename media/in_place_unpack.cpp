#include "media/in_place_unpack.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/run_copy_codec.h"

namespace {

// Walks the commands as the decoder reads them, without writing, and checks before each command is
// read that the output written so far has not reached it: a command's bytes, and the literal bytes it
// copies (moved as one block), lie at or after its first byte, so they are all still intact. The decoder
// stops at the same places: the end command, a command cut short by the end of the input, a copy from
// bytes not yet written, or a full output, after which it reads nothing, so the bytes left unread may
// well have been written over.
bool OutputStaysBehindInput(const uint8_t* packed, uint32_t packedSize, uint32_t bufferSize) {
    const uint32_t start = bufferSize - packedSize;
    uint32_t in = 0;
    uint64_t out = 0;
    while (out < bufferSize && in < packedSize) {
        if (out > static_cast<uint64_t>(start) + in) return false;
        const uint64_t remaining = bufferSize - out;
        const uint8_t command = packed[in++];
        const uint32_t left = packedSize - in;
        uint64_t count = 0;
        if (command < 0x80) {
            if (left < 1) break;
            const uint32_t distance = static_cast<uint32_t>(command & 0x0F) << 8 | packed[in++];
            if (distance == 0 || distance > out) break;
            count = std::min<uint64_t>((command >> 4) + 3, remaining);
        } else if (command == run_copy::kEnd) {
            break;
        } else if (command < 0xC0) {
            const uint32_t n = command & 0x3F;
            if (left < n) break;
            in += n;
            count = std::min<uint64_t>(n, remaining);
        } else if (command < run_copy::kFill) {
            if (left < 2) break;
            const uint32_t from = ReadLittle16(packed + in);
            in += 2;
            if (from >= out) break;
            count = std::min<uint64_t>((command & 0x3F) + 3, remaining);
        } else if (command == run_copy::kFill) {
            if (left < 3) break;
            count = std::min<uint64_t>(ReadLittle16(packed + in), remaining);
            in += 3;
        } else {
            if (left < 4) break;
            const uint32_t n = ReadLittle16(packed + in);
            const uint32_t from = ReadLittle16(packed + in + 2);
            in += 4;
            if (n == 0) continue;
            if (from >= out) break;
            count = std::min<uint64_t>(n, remaining);
        }
        out += count;
    }
    return true;
}

}  // namespace

int32_t UnpackInPlace(uint8_t* buffer, uint32_t bufferSize, uint32_t packedSize) {
    if (!buffer || packedSize > bufferSize) return -1;
    uint8_t* packed = buffer + (bufferSize - packedSize);
    if (!OutputStaysBehindInput(packed, packedSize, bufferSize)) return -1;
    return static_cast<int32_t>(RunCopyDecode(packed, packedSize, buffer, bufferSize));
}

size_t UnpackAtEnd(uint8_t* buffer, uint32_t bufferSize, uint32_t packedSize, uint32_t length) {
    if (!buffer || packedSize > bufferSize) return 0;
    return RunCopyDecode(buffer + (bufferSize - packedSize), packedSize, buffer,
                         std::min(length, bufferSize));
}
