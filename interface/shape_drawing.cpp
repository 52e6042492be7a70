#include "interface/shape_drawing.h"

#include <cstdint>

#include "core/byte_order.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "objects/combat_hooks.h"
#include "world/game_state.h"
#include "world/map_hooks.h"

namespace {

constexpr size_t kShapeScratchSize = 20000;

// Drawing with shimmer and fade together turns into a ghost draw through this table of zeros.
const uint8_t kZeroGhostTable[256] = {};

}  // namespace

size_t KeyframeShapeSize(const uint8_t* shape) {
    if (shape == nullptr) return 0;
    // A shape inside an archive held in memory cannot reach past the archive's body.
    size_t limit = SIZE_MAX;
    for (const MixFile* mix = FirstMixFile(); mix != nullptr; mix = mix->Next()) {
        const uint8_t* body = mix->Body();
        if (body != nullptr && shape >= body && shape < body + mix->BodySize()) {
            limit = static_cast<size_t>(body + mix->BodySize() - shape);
            break;
        }
    }
    const size_t count = limit >= kKeyframeHeaderSize ? KeyframeCount(shape) : 0;
    const size_t table = kKeyframeHeaderSize + (count + 1) * kKeyframeEntrySize;
    if (limit < table) return 0;
    const size_t palette = (KeyframeFlags(shape) & kKeyframeHasPalette) ? kKeyframePaletteSize : 0;
    const size_t end = (ReadLittle32(shape + table - kKeyframeEntrySize) & 0xFFFFFF) + palette;
    return end < limit ? end : limit;
}

void DrawShapeFrame(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window, uint32_t flags,
                    const uint8_t* fade, const uint8_t* ghost) {
    static uint8_t scratch[kShapeScratchSize];
    if (shape == nullptr || frame < 0 || CurrentDrawSurface == nullptr) return;
    if (window < 0 || window >= kTextWindowCount) return;
    if (BuildKeyframe(shape, KeyframeShapeSize(shape), static_cast<uint16_t>(frame), scratch,
                      sizeof scratch) == 0)
        return;
    const TextWindow& w = TextWindows[window];
    PixelView view(CurrentDrawSurface, w.x * kTextWindowColumnPixels, w.y, w.width * kTextWindowColumnPixels,
                   w.height);
    flags &= 0xFFFF;
    if ((flags & kFrameFade) && (flags & kFrameShimmer)) {
        flags &= ~(kFrameFade | kFrameShimmer | kFrameGhost);
        flags |= kFrameGhost;
        ghost = kZeroGhostTable;
    }
    // A missing table draws without its effect rather than reading through null.
    if (ghost == nullptr) flags &= ~kFrameGhost;
    if (fade == nullptr) flags &= ~kFrameFade;
    // The shimmer rate is not passed by this drawer: the blitter shimmers every pixel.
    flags &= ~kFrameShimmerRate;
    flags |= kFrameTransparent;
    const int32_t phase =
        x > w.width * 4 ? -static_cast<int32_t>(GameFrame) : static_cast<int32_t>(GameFrame);
    const int32_t width = KeyframeWidth(shape);
    const int32_t height = KeyframeHeight(shape);
    // The blitter's optional arguments follow its flags in its own order: ghost, fade and count, phase.
    const bool g = flags & kFrameGhost;
    const bool f = flags & kFrameFade;
    const bool s = flags & kFrameShimmer;
    if (g && f && s) {
        FrameBlitter(x, y, width, height, scratch, view, flags, ghost, fade, 1, phase);
    } else if (g && f) {
        FrameBlitter(x, y, width, height, scratch, view, flags, ghost, fade, 1);
    } else if (g && s) {
        FrameBlitter(x, y, width, height, scratch, view, flags, ghost, phase);
    } else if (f && s) {
        FrameBlitter(x, y, width, height, scratch, view, flags, fade, 1, phase);
    } else if (g) {
        FrameBlitter(x, y, width, height, scratch, view, flags, ghost);
    } else if (f) {
        FrameBlitter(x, y, width, height, scratch, view, flags, fade, 1);
    } else if (s) {
        FrameBlitter(x, y, width, height, scratch, view, flags, phase);
    } else {
        FrameBlitter(x, y, width, height, scratch, view, flags);
    }
}

void InstallShapeDrawing() {
    MapHooks.drawShape = DrawShapeFrame;
    CombatHooks.draw_shape = DrawShapeFrame;
}
