/*
 * Stores a series of equal-sized frames either whole or as XOR deltas, and builds the table by
 * which a reader finds them. The planner picks the kinds by comparing packed sizes; the writer
 * takes such a plan, checks it and packs the frames again by the same rule for the reference
 * frame. It gathers data and table words side by side, then puts out header, table, optional
 * palette and data in that order.
 */
#include "tools/lib/keyframe_shape_writer.h"

#include "core/keyframe_shape.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/run_copy_compressor.h"
#include "tools/lib/xor_delta_differ.h"

namespace {

std::vector<uint8_t> Delta(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
    return XorDeltaDiff(from.data(), to.data(), to.size());
}

}  // namespace

// With small deltas and a `maxChain` of 2, five frames become key, delta on key, chained, delta on
// key, chained: a full chain sends the next frame back to the same key frame.
std::vector<KeyframeKind> PlanKeyframes(const std::vector<std::vector<uint8_t>>& frames, int maxChain) {
    std::vector<KeyframeKind> kinds;
    size_t key = 0;
    int chain = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == 0) {
            kinds.push_back(KeyframeKind::kKey);
            continue;
        }
        // A new chain starts on the key frame; otherwise the chain goes on from the frame before.
        const bool onKey = kinds.back() == KeyframeKind::kKey || chain >= maxChain;
        const size_t deltaSize =
            (onKey ? Delta(frames[key], frames[i]) : Delta(frames[i - 1], frames[i])).size();
        if (RunCopyCompress(frames[i]).size() < deltaSize) {
            kinds.push_back(KeyframeKind::kKey);
            key = i;
            chain = 0;
        } else {
            kinds.push_back(onKey ? KeyframeKind::kDeltaOnKey : KeyframeKind::kChained);
            chain = onKey ? 1 : chain + 1;
        }
    }
    return kinds;
}

std::vector<uint8_t> WriteKeyframeShape(const std::vector<std::vector<uint8_t>>& frames, int width,
                                        int height, const std::vector<KeyframeKind>& kinds,
                                        const uint8_t* palette) {
    const size_t frameSize = static_cast<size_t>(width) * height;
    if (frames.empty() || kinds.size() != frames.size() || frameSize == 0 || frameSize > 0xFFFF) return {};
    if (kinds[0] != KeyframeKind::kKey) return {};
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].size() != frameSize) return {};
        // Frame 0 is known to be a key frame here, so `i - 1` is never below 0.
        if (kinds[i] == KeyframeKind::kChained && kinds[i - 1] == KeyframeKind::kKey) return {};
    }

    // The frame data first, so the table can point into it.
    const size_t tableSize = (frames.size() + 1) * kKeyframeEntrySize;
    // The palette is not counted: when there is one, the data lies kKeyframePaletteSize bytes
    // further on than the offsets say.
    const uint32_t dataStart = static_cast<uint32_t>(kKeyframeHeaderSize + tableSize);
    std::vector<uint8_t> data;
    std::vector<uint32_t> word0;
    std::vector<uint32_t> word1;
    uint32_t keyOffset = 0;
    size_t key = 0;
    uint32_t chainStart = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t offset = dataStart + static_cast<uint32_t>(data.size());
        std::vector<uint8_t> bytes;
        switch (kinds[i]) {
            case KeyframeKind::kKey:
                bytes = RunCopyCompress(frames[i]);
                keyOffset = offset;
                key = i;
                // The offset takes the low 24 bits of the word and the kind the top 8.
                word0.push_back(offset | uint32_t{kKeyframeKey} << 24);
                word1.push_back(0);
                break;
            case KeyframeKind::kDeltaOnKey:
                bytes = Delta(frames[key], frames[i]);
                chainStart = static_cast<uint32_t>(i);
                word0.push_back(offset | uint32_t{kKeyframeDeltaOnKey} << 24);
                word1.push_back(keyOffset);
                break;
            case KeyframeKind::kChained:
                bytes = Delta(frames[i - 1], frames[i]);
                word0.push_back(offset | uint32_t{kKeyframeChained} << 24);
                // The second word is a data offset for a delta on a key frame but a frame number
                // for a chained one: key, delta, chained, chained gives 0, the key's offset, 1, 1.
                word1.push_back(chainStart);
                break;
        }
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    // An entry past the last frame marks where the data ends.
    word0.push_back(dataStart + static_cast<uint32_t>(data.size()));
    word1.push_back(0);
    // A larger offset would run into the bits of the kind.
    if (dataStart + data.size() > 0xFFFFFF) return {};

    std::vector<uint8_t> out;
    PutLittle16(out, static_cast<uint32_t>(frames.size()));
    PutLittle16(out, 0);
    PutLittle16(out, 0);
    PutLittle16(out, static_cast<uint32_t>(width));
    PutLittle16(out, static_cast<uint32_t>(height));
    PutLittle16(out, 0);
    PutLittle16(out, palette ? kKeyframeHasPalette : 0);
    for (size_t i = 0; i < word0.size(); ++i) {
        PutLittle32(out, word0[i]);
        PutLittle32(out, word1[i]);
    }
    if (palette) out.insert(out.end(), palette, palette + kKeyframePaletteSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
