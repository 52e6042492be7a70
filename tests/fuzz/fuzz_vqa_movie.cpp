// Opens the input as a VQA movie through a file callback over memory and plays it to its end, one
// frame at a time, drawn to the screen and into a buffer. The retrace a palette waits for is the
// counted one of the headless video, so that no input waits for the clock.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "media/movie_player.h"
#include "platform/vga.h"
#include "tests/support/movie_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MovieHandle* handle = [] {
        platform::UseVirtualRetrace(true);
        return MovieCreate();
    }();
    static MemoryMovie input;
    input.bytes.assign(data, data + size);
    MovieSetIoHandler(handle, MemoryMovieIo);
    for (uint32_t drawFlags : {0u, 1u}) {
        // Closing a movie clears the handle but its file callback.
        handle->fileObject = &input;
        MovieConfig config;
        MovieDefaultConfig(&config);
        config.retraceSense = 0;
        config.optionFlags = 0x002;  // single step: no waiting for a clock
        config.drawFlags = drawFlags;
        if (MovieOpen(handle, "FUZZ.VQA", &config) != 0) continue;
        for (int pass = 0; pass < 4096 && MoviePlay(handle, 1) != -1; ++pass) {
        }
        MovieClose(handle);
    }
    return 0;
}
