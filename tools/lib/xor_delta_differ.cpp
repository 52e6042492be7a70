/*
 * Compares two frames of equal size in one walk from front to back and writes the operations that
 * change the first into the second. At each position Run measures the stretch ahead, picks a skip,
 * a fill or a literal for it, and moves on by the length it measured. A view is first packed into
 * contiguous rows and then takes the same walk. The operations gather in one output vector that
 * Run moves out at the end, so a Differ serves for a single Run.
 */
#include "tools/lib/xor_delta_differ.h"

#include <algorithm>

#include "core/xor_delta.h"
#include "tools/lib/byte_writer.h"

namespace {

// A short fill takes three bytes whatever its count, so a shorter run gains nothing over a
// literal.
constexpr size_t kFillMin = 3;

class Differ {
  public:
    Differ(const uint8_t* from, const uint8_t* to, size_t size, XorDeltaMode mode)
        : from_(from), to_(to), size_(size), mode_(mode) {}

    std::vector<uint8_t> Run() {
        size_t position = 0;
        while (position < size_) {
            if (!Changed(position)) {
                const size_t run = Unchanged(position);
                // Unchanged bytes at the end need no skip before the end code.
                if (position + run < size_) Skip(run);
                position += run;
                continue;
            }
            // A run longer than kLongCountMax is measured only up to that limit; the next turn of
            // the loop takes up the rest.
            const size_t same = SameValues(position);
            if (same >= kFillMin) {
                Fill(position, same);
                position += same;
                continue;
            }
            const size_t literal = LiteralLength(position);
            Literal(position, literal);
            position += literal;
        }
        // The long code with a zero count ends the delta. Equal or empty frames give these three
        // bytes alone.
        out_.insert(out_.end(), {xor_delta::kLong, 0, 0});
        return std::move(out_);
    }

  private:
    bool Changed(size_t i) const { return from_[i] != to_[i]; }
    // Runs are judged on this value, so the mode decides what can be filled: 1, 2, 3 becoming 5,
    // 6, 7 gives 4, 4, 4 in kXor, a fill, but 5, 6, 7 in kStore, a literal.
    uint8_t Value(size_t i) const { return mode_ == XorDeltaMode::kXor ? from_[i] ^ to_[i] : to_[i]; }

    size_t Unchanged(size_t position) const {
        size_t end = position;
        while (end < size_ && !Changed(end)) ++end;
        return end - position;
    }

    // Changed bytes from `position` on that take one value, at most one long fill's worth.
    size_t SameValues(size_t position) const {
        const uint8_t value = Value(position);
        size_t end = position + 1;
        while (end < size_ && end - position < xor_delta::kLongCountMax && Changed(end) &&
               Value(end) == value)
            ++end;
        return end - position;
    }

    // Changed bytes up to the next unchanged byte or the next stretch worth a fill.
    size_t LiteralLength(size_t position) const {
        size_t end = position;
        while (end < size_ && end - position < xor_delta::kLongCountMax && Changed(end)) {
            // A run of exactly three stays in the literal: its fill would take three bytes too,
            // and a literal resumed after it another count.
            if (end > position && SameValues(end) > kFillMin) break;
            ++end;
        }
        return end - position;
    }

    void Skip(size_t count) {
        // Long skips repeat until the rest is within kShortSkipMax, which one byte then covers.
        while (count > xor_delta::kShortSkipMax) {
            const size_t step = std::min<size_t>(count, xor_delta::kLongSkipMax);
            out_.push_back(xor_delta::kLong);
            PutLittle16(out_, static_cast<uint32_t>(static_cast<uint16_t>(step)));
            count -= step;
        }
        // Nothing may be written for zero, since kLong + 0 is the lead byte of the long forms.
        if (count > 0) out_.push_back(static_cast<uint8_t>(xor_delta::kLong + count));
    }

    void Fill(size_t position, size_t count) {
        if (count <= xor_delta::kShortFillMax) {
            out_.insert(out_.end(), {xor_delta::kShortFill, static_cast<uint8_t>(count), Value(position)});
        } else {
            out_.push_back(xor_delta::kLong);
            // Flag and count share one 16-bit word; the scans keep the count within kLongCountMax.
            PutLittle16(out_, static_cast<uint32_t>(static_cast<uint16_t>(xor_delta::kLongFillFlag + count)));
            out_.push_back(Value(position));
        }
    }

    void Literal(size_t position, size_t count) {
        if (count <= xor_delta::kShortLiteralMax) {
            out_.push_back(static_cast<uint8_t>(count));
        } else {
            out_.push_back(xor_delta::kLong);
            PutLittle16(out_,
                        static_cast<uint32_t>(static_cast<uint16_t>(xor_delta::kLongLiteralFlag + count)));
        }
        for (size_t i = 0; i < count; ++i) out_.push_back(Value(position + i));
    }

    const uint8_t* from_;
    const uint8_t* to_;
    size_t size_;
    XorDeltaMode mode_;
    std::vector<uint8_t> out_;
};

std::vector<uint8_t> PackRows(const uint8_t* view, int width, int pitch, int height) {
    std::vector<uint8_t> packed;
    packed.reserve(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        // With width 2 and pitch 5, the second row starts at byte 5, and bytes 2 to 4 are left
        // out.
        const uint8_t* start = view + static_cast<size_t>(row) * pitch;
        packed.insert(packed.end(), start, start + width);
    }
    return packed;
}

}  // namespace

std::vector<uint8_t> XorDeltaDiff(const uint8_t* from, const uint8_t* to, size_t size, XorDeltaMode mode) {
    return Differ(from, to, size, mode).Run();
}

std::vector<uint8_t> XorDeltaDiffView(const uint8_t* from, const uint8_t* to, int width, int pitch,
                                      int height, XorDeltaMode mode) {
    // A view delta walks the rectangle's bytes row after row, as one run of width × height bytes.
    const std::vector<uint8_t> packedFrom = PackRows(from, width, pitch, height);
    const std::vector<uint8_t> packedTo = PackRows(to, width, pitch, height);
    return XorDeltaDiff(packedFrom.data(), packedTo.data(), packedFrom.size(), mode);
}
