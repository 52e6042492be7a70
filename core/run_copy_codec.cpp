#include "core/run_copy_codec.h"

#include <algorithm>
#include <cstring>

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

class SourceReader {
  public:
    SourceReader(const uint8_t* source, size_t size) : source_(source), size_(size) {}

    bool Has(size_t count) const { return size_ - position_ >= count; }
    uint8_t Byte() { return source_[position_++]; }
    uint16_t Word() {
        const uint16_t value = static_cast<uint16_t>(source_[position_] | source_[position_ + 1] << 8);
        position_ += 2;
        return value;
    }
    const uint8_t* Take(size_t count) {
        const uint8_t* bytes = source_ + position_;
        position_ += count;
        return bytes;
    }

  private:
    const uint8_t* source_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace

size_t RunCopyDecode(const uint8_t* source, size_t sourceSize, uint8_t* output, size_t length) {
    if (!source || !output) return 0;
    SourceReader in(source, sourceSize);
    size_t written = 0;
    while (written < length && in.Has(1)) {
        const size_t remaining = length - written;
        const uint8_t command = in.Byte();
        if (command < 0x80) {
            if (!in.Has(1)) break;
            const size_t distance = static_cast<size_t>(command & 0x0F) << 8 | in.Byte();
            const size_t count = std::min<size_t>((command >> 4) + 3, remaining);
            if (distance == 0 || distance > written) break;
            CopyWithinOutput(output, written - distance, written, count);
            written += count;
        } else if (command == run_copy::kEnd) {
            break;
        } else if (command < 0xC0) {
            const size_t n = command & 0x3F;
            if (!in.Has(n)) break;
            const uint8_t* bytes = in.Take(n);
            const size_t count = std::min(n, remaining);
            std::memmove(output + written, bytes, count);
            written += count;
        } else if (command < run_copy::kFill) {
            if (!in.Has(2)) break;
            const size_t from = in.Word();
            const size_t count = std::min<size_t>((command & 0x3F) + 3, remaining);
            if (from >= written) break;
            CopyWithinOutput(output, from, written, count);
            written += count;
        } else if (command == run_copy::kFill) {
            if (!in.Has(3)) break;
            const size_t n = in.Word();
            const uint8_t value = in.Byte();
            const size_t count = std::min(n, remaining);
            std::memset(output + written, value, count);
            written += count;
        } else {
            if (!in.Has(4)) break;
            const size_t n = in.Word();
            const size_t from = in.Word();
            const size_t count = std::min(n, remaining);
            if (count == 0) continue;
            if (from >= written) break;
            CopyWithinOutput(output, from, written, count);
            written += count;
        }
    }
    return written;
}
