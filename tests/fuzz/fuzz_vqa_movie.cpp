// Opens the input as a VQA movie through a file callback over memory and plays it to its end, one
// frame at a time, drawn to the screen and into a buffer.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "media/movie_player.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int32_t MemoryIo(MovieHandle* handle, int32_t operation, void* buffer, int32_t size) {
    auto* in = static_cast<Input*>(handle->fileObject);
    switch (operation) {
        case kMovieFileOpen: in->position = 0; return 0;
        case kMovieFileClose: return 0;
        case kMovieFileRead:
            if (size < 0 || in->size - in->position < static_cast<size_t>(size)) return -1;
            std::memcpy(buffer, in->data + in->position, static_cast<size_t>(size));
            in->position += static_cast<size_t>(size);
            return 0;
        case kMovieFileSkip: {
            const size_t from = buffer ? in->position : 0;
            if (size < 0 || in->size - from < static_cast<size_t>(size)) return -1;
            in->position = from + static_cast<size_t>(size);
            return 0;
        }
        default: return -1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MovieHandle* handle = MovieCreate();
    Input input{data, size, 0};
    MovieSetIoHandler(handle, MemoryIo);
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
