// Opens the input as a ZVA animation, kept in memory and streamed, and draws frames in both directions,
// onto its own picture and straight onto a view.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/game_file.h"
#include "core/surface.h"
#include "media/zva_animation.h"

namespace {

bool InTempDirectory() {
    static const bool ready = [] {
        char pattern[] = "/tmp/korvald_fuzz_zva_XXXXXX";
        return mkdtemp(pattern) && chdir(pattern) == 0;
    }();
    return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!InTempDirectory() || size > (1 << 18)) return 0;
    RequiredDisc = -2;
    FILE* out = std::fopen("FUZZ.ZVA", "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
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
