// Opens the input as a ZVA animation, kept in memory and streamed, and draws frames in both directions,
// onto its own picture and straight onto a view.
#include <cstdint>
#include <initializer_list>

#include "core/game_file.h"
#include "core/surface.h"
#include "media/zva_animation.h"
#include "tests/fuzz/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 18)) return 0;
    RequiredDisc = -2;
    const InputFile input("FUZZ.ZVA", data, size);
    static PixelBuffer view(320, 200);
    uint8_t palette[768];
    for (uint16_t flags : {uint16_t{0}, kAnimOpenStream, kAnimOpenDirect}) {
        AnimFile* anim = AnimFileOpen("FUZZ.ZVA", nullptr, 0, flags, palette);
        if (!anim) continue;
        const int frames = AnimFrameCount(anim);
        for (int n : {0, frames - 1, frames / 2, 1, frames - 1}) AnimFrameToView(anim, view, n, 0, 0);
        AnimFileClose(anim);
    }
    return 0;
}
