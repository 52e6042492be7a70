// Opens the input as a ZVA animation, kept in memory and streamed, and draws frames in both directions,
// onto its own picture and straight onto a view. A header may ask for an own picture of up to 2 GB,
// which is allocated and cleared before anything of the file is read: an own picture is tried only
// up to 128 KiB, twice the screen, so that each input stays cheap (a block of a megabyte, fresh for
// each input, cost its page faults and clearing many times over the drawing; the game always draws
// straight onto a view).
#include <cstdint>
#include <initializer_list>

#include "core/byte_order.h"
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
    const bool large = size >= 10 && uint32_t{ReadLittle16(data + 6)} * ReadLittle16(data + 8) > (1u << 17);
    for (uint16_t flags : {uint16_t{0}, kAnimOpenStream, kAnimOpenDirect}) {
        if (large && flags != kAnimOpenDirect) continue;
        AnimFile* anim = AnimFileOpen("FUZZ.ZVA", nullptr, 0, flags, palette);
        if (!anim) continue;
        const int frames = AnimFrameCount(anim);
        for (int n : {0, frames - 1, frames / 2, 1, frames - 1}) AnimFrameToView(anim, view, n, 0, 0);
        AnimFileClose(anim);
    }
    return 0;
}
