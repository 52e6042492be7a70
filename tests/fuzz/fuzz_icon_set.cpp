// Random ICON files either load into an image whose every position stamps inside its pixels, or are
// refused.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/icon_set.h"
#include "core/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool inTempDirectory = [] {
        char pattern[] = "/tmp/fuzz_icon_set_XXXXXX";
        return mkdtemp(pattern) && chdir(pattern) == 0;
    }();
    if (!inTempDirectory) return 0;
    FILE* file = std::fopen("FUZZ.ICN", "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    uint8_t* set = IconSetLoad("FUZZ.ICN", nullptr, 0);
    if (!set) return 0;
    static PixelBuffer page(320, 201);
    const int32_t positions = static_cast<int32_t>(IconSetTransparency(set) - IconSetMap(set));
    for (int32_t n = 0; n < positions; ++n) DrawIconClipped(page, set, n, 0, 0, nullptr, 0, 0, 320, 201);
    IconSetFree(set);
    return 0;
}
