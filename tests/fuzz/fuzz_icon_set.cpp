// Random ICON files either load into an image whose every position stamps inside its pixels, or are
// refused.
#include <cstdint>

#include "core/icon_set.h"
#include "core/surface.h"
#include "tests/fuzz/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputFile input("FUZZ.ICN", data, size);
    uint8_t* set = IconSetLoad("FUZZ.ICN", nullptr, 0);
    if (!set) return 0;
    static PixelBuffer page(320, 201);
    const int32_t positions = static_cast<int32_t>(IconSetTransparency(set) - IconSetMap(set));
    for (int32_t n = 0; n < positions; ++n) DrawIconClipped(page, set, n, 0, 0, nullptr, 0, 0, 320, 201);
    IconSetFree(set);
    return 0;
}
