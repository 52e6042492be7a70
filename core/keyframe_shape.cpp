/*
 * Rebuilds one frame of a keyframe shape from its compressed data. BuildKeyframe looks the frame
 * up through KeyframeFile, then decodes a key frame straight into the buffer, or decodes the key
 * frame that a delta rests on and applies the XOR deltas over it in order. KeyframeFile keeps only
 * a pointer to the caller's bytes, so they must outlive it.
 */
#include "core/keyframe_shape.h"

#include "core/byte_order.h"
#include "core/run_copy_codec.h"
#include "core/xor_delta.h"

namespace {

struct FrameEntry {
    uint32_t offset;
    uint8_t type;
    uint32_t reference;
};

// The file's frame table and data, with every offset checked against the file's size.
class KeyframeFile {
  public:
    KeyframeFile(const uint8_t* shape, size_t size) : shape_(shape), size_(size) {
        if (size < kKeyframeHeaderSize) return;
        count_ = KeyframeCount(shape);
        paletteBytes_ = (KeyframeFlags(shape) & kKeyframeHasPalette) ? kKeyframePaletteSize : 0;
        // The header size is subtracted only after the check above, so it cannot wrap. Two frames
        // need three entries, 24 bytes, so a file of at least 38.
        valid_ = size - kKeyframeHeaderSize >= (static_cast<size_t>(count_) + 1) * kKeyframeEntrySize;
    }

    bool Valid() const { return valid_; }
    uint16_t Count() const { return count_; }

    // Does no range check: n must not exceed the frame count of a valid file.
    FrameEntry Entry(uint16_t n) const {
        const uint8_t* entry = shape_ + kKeyframeHeaderSize + static_cast<size_t>(n) * kKeyframeEntrySize;
        const uint32_t word0 = ReadLittle32(entry);
        const uint32_t word1 = ReadLittle32(entry + 4);
        return {word0 & 0xFFFFFF, static_cast<uint8_t>(word0 >> 24), word1 & 0xFFFFFF};
    }

    // The data at a table offset; false when it lies outside the file.
    bool Data(uint32_t offset, const uint8_t** data, size_t* available) const {
        const size_t position = static_cast<size_t>(offset) + paletteBytes_;
        if (position >= size_) return false;
        *data = shape_ + position;
        *available = size_ - position;
        return true;
    }

  private:
    const uint8_t* shape_;
    size_t size_;
    uint16_t count_ = 0;
    size_t paletteBytes_ = 0;
    bool valid_ = false;
};

}  // namespace

uint16_t KeyframeCount(const uint8_t* shape) { return shape ? ReadLittle16(shape) : 0; }
uint16_t KeyframeWidth(const uint8_t* shape) { return shape ? ReadLittle16(shape + 6) : 0; }
uint16_t KeyframeHeight(const uint8_t* shape) { return shape ? ReadLittle16(shape + 8) : 0; }
uint16_t KeyframeFlags(const uint8_t* shape) { return shape ? ReadLittle16(shape + 12) : 0; }

uint32_t BuildKeyframe(const uint8_t* shape, size_t shapeSize, uint16_t n, uint8_t* buffer,
                       size_t bufferSize) {
    if (!shape || !buffer) return 0;
    const KeyframeFile file(shape, shapeSize);
    if (!file.Valid() || n >= file.Count()) return 0;
    const uint16_t size = static_cast<uint16_t>(uint32_t{KeyframeWidth(shape)} * KeyframeHeight(shape));
    if (size > bufferSize) return 0;

    const FrameEntry entry = file.Entry(n);
    const uint8_t* data = nullptr;
    size_t available = 0;
    if (entry.type == kKeyframeKey) {
        if (!file.Data(entry.offset, &data, &available)) return 0;
        return static_cast<uint32_t>(RunCopyDecode(data, available, buffer, size));
    }

    // A chain starts at a delta on a key frame and runs on through the chained deltas up to n.
    const uint16_t first =
        entry.type == kKeyframeChained ? static_cast<uint16_t>(entry.reference & 0xFFFF) : n;
    // A chain starting beyond n has no delta to apply, and its start might lie outside the table.
    if (first > n) return 0;
    const FrameEntry start = file.Entry(first);
    const uint8_t* key = nullptr;
    size_t keyAvailable = 0;
    if (!file.Data(start.reference, &key, &keyAvailable)) return 0;
    // Every offset is checked before the first write, so a bad one leaves the buffer untouched. As
    // n is below a 16-bit count, k can pass it without wrapping.
    for (uint16_t k = first; k <= n; ++k) {
        if (!file.Data(file.Entry(k).offset, &data, &available)) return 0;
    }
    RunCopyDecode(key, keyAvailable, buffer, size);
    // Each delta works on the result of the one before: for n = 7 and a chain start of 4, frames
    // 4, 5, 6 and 7 are applied in turn.
    for (uint16_t k = first; k <= n; ++k) {
        file.Data(file.Entry(k).offset, &data, &available);
        XorDeltaToBuffer(buffer, size, data, available);
    }
    return size;
}
