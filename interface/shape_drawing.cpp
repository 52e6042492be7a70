#include "interface/shape_drawing.h"

#include <algorithm>

#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "world/game_state.h"

namespace {

constexpr size_t kShapeScratchSize = 20000;

// Drawing with shimmer and fade together turns into a ghost draw through this table: every colour
// selects its one tint row.
struct CloakTint {
    uint8_t table[kCloakTintTableSize];
    CloakTint() {
        for (int i = 0; i < 256; ++i) {
            table[i] = 0;
            table[256 + i] = static_cast<uint8_t>(i);
        }
    }
};
CloakTint TheCloakTint;

constexpr int32_t kRadarCell = 24;
constexpr uint8_t kShadowColour = 4;

}  // namespace

namespace {

// Where a shape lies: its size as its frame table gives it, cut at the end of the archive body that
// holds it, and whether such a body holds it at all.
struct ShapePlace {
    size_t size = 0;
    bool held = false;
};

ShapePlace PlaceOfShape(const uint8_t* shape) {
    if (shape == nullptr) return {};
    // A shape inside an archive held in memory cannot reach past the archive's body.
    size_t limit = SIZE_MAX;
    bool held = false;
    for (const MixFile* mix = FirstMixFile(); mix != nullptr; mix = mix->Next()) {
        const uint8_t* body = mix->Body();
        if (body != nullptr && shape >= body && shape < body + mix->BodySize()) {
            limit = static_cast<size_t>(body + mix->BodySize() - shape);
            held = true;
            break;
        }
    }
    const size_t count = limit >= kKeyframeHeaderSize ? KeyframeCount(shape) : 0;
    const size_t table = kKeyframeHeaderSize + (count + 1) * kKeyframeEntrySize;
    if (limit < table) return {};
    const size_t palette = (KeyframeFlags(shape) & kKeyframeHasPalette) ? kKeyframePaletteSize : 0;
    const size_t end = (ReadLittle32(shape + table - kKeyframeEntrySize) & 0xFFFFFF) + palette;
    return {end < limit ? end : limit, held};
}

// Frames of the shapes that archives held in memory hold, decoded once: a frame far down a chain of
// deltas then draws as fast as a key frame. One frame a slot, the slot chosen by shape and frame; an
// archive that goes empties every slot, since its shapes' addresses may be used again.
class DecodedFrames {
  public:
    // The frame's pixels (width x height bytes), or null when it cannot be decoded or is larger than
    // the scratch buffer a frame is drawn from.
    const uint8_t* Frame(const uint8_t* shape, size_t size, uint16_t frame) {
        const uint32_t generation = MixBodyGeneration();
        if (generation != generation_) {
            for (Slot& slot : slots_) slot.shape = nullptr;
            generation_ = generation;
        }
        const uintptr_t address = reinterpret_cast<uintptr_t>(shape);
        Slot& slot = slots_[((address >> 4) * 31 + frame) % kSlots];
        if (slot.shape == shape && slot.frame == frame) return slot.pixels.data();
        slot.shape = nullptr;
        const size_t bytes = size_t{KeyframeWidth(shape)} * KeyframeHeight(shape);
        if (bytes == 0 || bytes > kShapeScratchSize) return nullptr;
        slot.pixels.assign(bytes, 0);
        if (BuildKeyframe(shape, size, frame, slot.pixels.data(), bytes) == 0) return nullptr;
        slot.shape = shape;
        slot.frame = frame;
        return slot.pixels.data();
    }

  private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        const uint8_t* shape = nullptr;
        uint16_t frame = 0;
        std::vector<uint8_t> pixels;
    };
    Slot slots_[kSlots];
    uint32_t generation_ = 0;
};

DecodedFrames TheDecodedFrames;

}  // namespace

size_t KeyframeShapeSize(const uint8_t* shape) { return PlaceOfShape(shape).size; }

void DrawShapeFrame(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window, uint32_t flags,
                    const uint8_t* fade, const uint8_t* ghost) {
    static uint8_t scratch[kShapeScratchSize];
    if (shape == nullptr || frame < 0 || frame > 0xFFFF || CurrentDrawSurface == nullptr) return;
    if (window < 0 || window >= kTextWindowCount) return;
    const int32_t width = KeyframeWidth(shape);
    const int32_t height = KeyframeHeight(shape);
    // A frame larger than the scratch buffer is not drawn (the blitter reads the whole frame).
    if (static_cast<size_t>(width) * height > kShapeScratchSize) return;
    const ShapePlace place = PlaceOfShape(shape);
    const uint8_t* pixels = scratch;
    if (place.held) {
        pixels = TheDecodedFrames.Frame(shape, place.size, static_cast<uint16_t>(frame));
        if (pixels == nullptr) return;
    } else if (BuildKeyframe(shape, place.size, static_cast<uint16_t>(frame), scratch, sizeof scratch) == 0) {
        return;
    }
    const TextWindow& w = TextWindows[window];
    // The window's rectangle lies in the drawing surface. A surface that is a part of a larger one (a
    // child view, whose origin is not its page's) places it at its own corner of the page and cuts it
    // at its own edges: views are attached to the page itself.
    PixelView* surface = CurrentDrawSurface;
    int32_t left = w.x * kTextWindowColumnPixels;
    int32_t top = w.y;
    int32_t view_width = w.width * kTextWindowColumnPixels;
    int32_t view_height = w.height;
    if (!surface->IsRoot()) {
        view_width = std::min(view_width, surface->Width() - left);
        view_height = std::min(view_height, surface->Height() - top);
        left += surface->X();
        top += surface->Y();
        surface = surface->Parent();
    }
    if (view_width <= 0 || view_height <= 0) return;
    PixelView view(surface, left, top, view_width, view_height);
    flags &= 0xFFFF;
    if ((flags & kFrameFade) && (flags & kFrameShimmer)) {
        flags &= ~(kFrameFade | kFrameShimmer | kFrameGhost);
        flags |= kFrameGhost;
        ghost = TheCloakTint.table;
    }
    // A missing table draws without its effect rather than reading through null.
    if (ghost == nullptr) flags &= ~kFrameGhost;
    if (fade == nullptr) flags &= ~kFrameFade;
    // The shimmer rate is not passed by this drawer: the blitter shimmers every pixel.
    flags &= ~kFrameShimmerRate;
    flags |= kFrameTransparent;
    const int32_t phase =
        x > w.width * 4 ? -static_cast<int32_t>(GameFrame) : static_cast<int32_t>(GameFrame);
    // The blitter's optional arguments follow its flags in its own order: ghost, fade and count, phase.
    const bool g = flags & kFrameGhost;
    const bool f = flags & kFrameFade;
    const bool s = flags & kFrameShimmer;
    if (g && f && s) {
        FrameBlitter(x, y, width, height, pixels, view, flags, ghost, fade, 1, phase);
    } else if (g && f) {
        FrameBlitter(x, y, width, height, pixels, view, flags, ghost, fade, 1);
    } else if (g && s) {
        FrameBlitter(x, y, width, height, pixels, view, flags, ghost, phase);
    } else if (f && s) {
        FrameBlitter(x, y, width, height, pixels, view, flags, fade, 1, phase);
    } else if (g) {
        FrameBlitter(x, y, width, height, pixels, view, flags, ghost);
    } else if (f) {
        FrameBlitter(x, y, width, height, pixels, view, flags, fade, 1);
    } else if (s) {
        FrameBlitter(x, y, width, height, pixels, view, flags, phase);
    } else {
        FrameBlitter(x, y, width, height, pixels, view, flags);
    }
}

const uint8_t* CloakTintTable() { return TheCloakTint.table; }

void SetCloakTintRow(const uint8_t* row) {
    if (row != nullptr) std::memcpy(TheCloakTint.table + 256, row, 256);
}

std::vector<uint8_t> BuildRadarIcons(const uint8_t* shape, int32_t first, int32_t count) {
    if (shape == nullptr) return {};
    const int32_t width = KeyframeWidth(shape);
    const int32_t height = KeyframeHeight(shape);
    const int32_t columns = (width + kRadarCell / 2) / kRadarCell;
    const int32_t rows = (height + kRadarCell / 2) / kRadarCell;
    if (count == -1) count = KeyframeCount(shape) - first;
    if (count < 0 || first < 0) count = 0;
    const size_t perFrame = static_cast<size_t>(columns) * rows * 9;
    std::vector<uint8_t> block(perFrame * count + 2, 0);
    block[0] = static_cast<uint8_t>(columns);
    block[1] = static_cast<uint8_t>(rows);
    // The frames are decoded into the hidden page's storage, as the radar's loader does.
    uint8_t* const pixels = HiddenPage.Offset();
    const size_t capacity = static_cast<size_t>(HiddenPage.Pitch()) * HiddenPage.Height();
    const size_t size = KeyframeShapeSize(shape);
    // A probe outside the frame reads 0, and the shadow colour counts as 0.
    const auto at = [&](int32_t x, int32_t y) -> uint8_t {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        const uint8_t colour = pixels[y * width + x];
        return colour == kShadowColour ? 0 : colour;
    };
    constexpr int8_t kProbes[9] = {0, 0, 1, -1, 0, 1, -1, 1, -1};
    uint8_t* out = block.data() + 2;
    for (int32_t frame = first; frame < first + count; ++frame, out += perFrame) {
        if (frame > 0xFFFF || BuildKeyframe(shape, size, static_cast<uint16_t>(frame), pixels, capacity) == 0)
            continue;
        uint8_t* sample = out;
        for (int32_t j = 0; j < rows; ++j) {
            for (int32_t k = 0; k < columns; ++k) {
                for (int32_t l = 0; l < 3; ++l) {
                    for (int32_t m = 0; m < 3; ++m, ++sample) {
                        const int32_t x = kRadarCell * k + 8 * m + 4;
                        const int32_t y = kRadarCell * j + 8 * l + 4;
                        if (x >= width || y >= height) continue;
                        for (const int8_t d : kProbes) {
                            const uint8_t colour = at(x + d, y + d);
                            if (colour != 0) {
                                *sample = colour;
                                break;
                            }
                        }
                    }
                }
            }
        }
    }
    return block;
}
