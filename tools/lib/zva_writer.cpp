#include "tools/lib/zva_writer.h"

#include <algorithm>

#include "media/in_place_unpack.h"
#include "media/zva_animation.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/run_copy_compressor.h"
#include "tools/lib/xor_delta_differ.h"

namespace {

// The smallest delta buffer of at least `unpacked` bytes in which `packed` unpacks in place to its
// `unpacked` bytes: `unpacked` itself unless the packed form is the larger (a delta that does not
// compress). A larger buffer moves the packed bytes further from the output, so the smallest one is
// found by halving.
uint32_t InPlaceBufferSize(const std::vector<uint8_t>& packed, uint32_t unpacked) {
    auto fits = [&](uint32_t size) {
        std::vector<uint8_t> buffer(size);
        std::copy(packed.begin(), packed.end(), buffer.end() - static_cast<ptrdiff_t>(packed.size()));
        return UnpackInPlace(buffer.data(), size, static_cast<uint32_t>(packed.size())) ==
               static_cast<int32_t>(unpacked);
    };
    uint32_t low = std::max<uint32_t>(unpacked, static_cast<uint32_t>(packed.size()));
    if (fits(low)) return low;
    uint32_t high = low + 16;
    while (!fits(high)) high *= 2;
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace

bool WriteZva(const ZvaSource& source, std::vector<uint8_t>& file, std::string& error) {
    const size_t frames = source.frames.size();
    const size_t pixels = static_cast<size_t>(source.width) * source.height;
    if (frames == 0 || frames > 0xFFFF || source.width <= 0 || source.height <= 0 || source.width > 0xFFFF ||
        source.height > 0xFFFF || source.x < 0 || source.y < 0) {
        error = "an animation needs at least one frame and a rectangle of 16-bit sizes";
        return false;
    }
    for (const auto& frame : source.frames) {
        if (frame.size() != pixels) {
            error = "every frame must hold width x height pixels";
            return false;
        }
    }

    // Deltas in file order: the first frame (unless it is the picture beneath), frames 1 onward, the
    // loop delta.
    // The work size is the largest unpacked delta and the slack; only a delta whose packed form is
    // larger than that (one that does not compress) needs a larger buffer to be read into.
    std::vector<std::vector<uint8_t>> packed;
    uint32_t bufferSize = 0;
    auto add = [&](const std::vector<uint8_t>& delta) {
        packed.push_back(RunCopyCompress(delta));
        bufferSize =
            std::max(bufferSize, InPlaceBufferSize(packed.back(), static_cast<uint32_t>(delta.size())));
    };
    if (!source.noFirstFrame) {
        const std::vector<uint8_t>& first = source.frames[0];
        if (source.xorFirstFrame) {
            const std::vector<uint8_t> zero(pixels, 0);
            add(XorDeltaDiff(zero.data(), first.data(), pixels, XorDeltaMode::kXor));
        } else {
            // Stored against the complement so that no byte is skipped: the frame covers what is there.
            std::vector<uint8_t> complement(first);
            for (uint8_t& byte : complement) byte = static_cast<uint8_t>(~byte);
            add(XorDeltaDiff(complement.data(), first.data(), pixels, XorDeltaMode::kStore));
        }
    }
    for (size_t i = 1; i < frames; ++i) {
        add(XorDeltaDiff(source.frames[i - 1].data(), source.frames[i].data(), pixels, XorDeltaMode::kXor));
    }
    if (source.loop)
        add(XorDeltaDiff(source.frames.back().data(), source.frames[0].data(), pixels, XorDeltaMode::kXor));
    if (bufferSize + kZvaWorkSlack > 0xFFFF) {
        error = "a frame delta is too large for the work size";
        return false;
    }

    const uint32_t tableSize = 4 * static_cast<uint32_t>(frames + 2);
    file.clear();
    PutLittle16(file, static_cast<uint32_t>(frames));
    PutLittle16(file, static_cast<uint32_t>(source.x));
    PutLittle16(file, static_cast<uint32_t>(source.y));
    PutLittle16(file, static_cast<uint32_t>(source.width));
    PutLittle16(file, static_cast<uint32_t>(source.height));
    PutLittle16(file, bufferSize + kZvaWorkSlack);
    PutLittle16(file, (source.palette ? kZvaHasPalette : 0) | (source.xorFirstFrame ? kZvaXorFirstFrame : 0));
    // Offsets count from the file's start as if there were no palette.
    uint32_t offset = kZvaHeaderSize + tableSize;
    size_t next = 0;
    PutLittle32(file, source.noFirstFrame ? 0 : offset);
    if (!source.noFirstFrame) offset += static_cast<uint32_t>(packed[next++].size());
    for (size_t i = 1; i <= frames; ++i) {
        PutLittle32(file, offset);
        if (next < packed.size()) offset += static_cast<uint32_t>(packed[next++].size());
    }
    PutLittle32(file, source.loop ? offset : 0);
    if (source.palette) file.insert(file.end(), source.palette, source.palette + kZvaPaletteSize);
    for (const auto& delta : packed) file.insert(file.end(), delta.begin(), delta.end());
    return true;
}
