#include "core/run_copy_codec.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

namespace {

// Copies `count` bytes from `from` bytes into the output to `to`, forward byte by byte in effect:
// a source that overlaps the bytes being written repeats the pattern between them.
void CopyWithinOutput(uint8_t* output, size_t from, size_t to, size_t count) {
    const size_t distance = to - from;
    if (distance >= count) {
        std::memcpy(output + to, output + from, count);
        return;
    }
    if (distance == 1) {
        std::memset(output + to, output[from], count);
        return;
    }
    // Each pass doubles the repeated pattern until the rest fits in one copy.
    size_t done = 0;
    size_t span = distance;
    while (done < count) {
        const size_t step = std::min(span, count - done);
        std::memcpy(output + to + done, output + from, step);
        done += step;
        span = to + done - from;
    }
}

// Copies with a fixed size of 16 compile to two moves; they may write past the bytes asked for,
// which is only allowed where the output has room and holds no unread source.
inline void Copy16(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, 8);
    std::memcpy(to + 8, from + 8, 8);
}

}  // namespace

size_t RunCopyDecode(const uint8_t* source, size_t sourceSize, uint8_t* output, size_t length) {
    if (!source || !output) return 0;
    const uint8_t* in = source;
    const uint8_t* const inEnd = source + sourceSize;
    size_t written = 0;
    // Fast copies may overshoot by up to 15 bytes, so not when the source lies inside the output.
    const bool separate = source >= output + length || source + sourceSize <= output;
    while (written < length && in < inEnd) {
        // Short copies from a distance are most of a picture's commands: with room for a 16-byte
        // move and both bytes of the command present, they skip the general checks.
        while (separate && length - written >= 16 && inEnd - in >= 2 && in[0] < 0x80) {
            const uint8_t command = in[0];
            const size_t distance = static_cast<size_t>(command & 0x0F) << 8 | in[1];
            if (distance - 1 >= written) return written;  // no distance, or before the output start
            const size_t count = (command >> 4) + 3;
            if (distance >= 16) {
                std::memcpy(output + written, output + written - distance, 16);
            } else if (distance >= 8) {
                Copy16(output + written, output + written - distance);
            } else {
                CopyWithinOutput(output, written - distance, written, count);
            }
            written += count;
            in += 2;
        }
        if (written >= length || in >= inEnd) break;
        const size_t remaining = length - written;
        const bool roomy = separate && remaining >= 16;
        const uint8_t command = *in++;
        const size_t left = static_cast<size_t>(inEnd - in);
        if (command < 0x80) {
            if (left < 1) break;
            const size_t distance = static_cast<size_t>(command & 0x0F) << 8 | *in++;
            const size_t count = std::min<size_t>((command >> 4) + 3, remaining);
            if (distance == 0 || distance > written) break;
            if (roomy && distance >= 8) {
                Copy16(output + written, output + written - distance);
            } else {
                CopyWithinOutput(output, written - distance, written, count);
            }
            written += count;
        } else if (command == run_copy::kEnd) {
            break;
        } else if (command < 0xC0) {
            const size_t n = command & 0x3F;
            if (left < n) break;
            const size_t count = std::min(n, remaining);
            if (roomy && n <= 16 && left >= 16) {
                Copy16(output + written, in);
            } else {
                std::memmove(output + written, in, count);
            }
            in += n;
            written += count;
        } else if (command < run_copy::kFill) {
            if (left < 2) break;
            const size_t from = ReadLittle16(in);
            in += 2;
            const size_t count = std::min<size_t>((command & 0x3F) + 3, remaining);
            if (from >= written) break;
            CopyWithinOutput(output, from, written, count);
            written += count;
        } else if (command == run_copy::kFill) {
            if (left < 3) break;
            const size_t count = std::min<size_t>(ReadLittle16(in), remaining);
            std::memset(output + written, in[2], count);
            in += 3;
            written += count;
        } else {
            if (left < 4) break;
            const size_t count = std::min<size_t>(ReadLittle16(in), remaining);
            const size_t from = ReadLittle16(in + 2);
            in += 4;
            if (count == 0) continue;
            if (from >= written) break;
            CopyWithinOutput(output, from, written, count);
            written += count;
        }
    }
    return written;
}
