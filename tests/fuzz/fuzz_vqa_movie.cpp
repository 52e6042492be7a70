// Opens the input as a VQA movie through a file callback over memory and plays it to its end, one
// frame at a time, drawn to the screen and into a buffer. The retrace a palette waits for is the
// counted one of the headless video, so that no input waits for the clock.
//
// A header may ask for codebooks of up to 16 MiB, three of them, each cleared when the movie opens:
// such an input cost the clearing of fresh memory, many times the decoding of its few bytes, and
// reaches no code that a codebook of a quarter MiB does not. Inputs whose header asks for more than
// that, but not so much that the player refuses it, are left out; the game's movies use a few KiB.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "media/movie_player.h"
#include "platform/vga.h"
#include "tests/support/movie_test_support.h"

namespace {

constexpr uint64_t kLargestCodebookTried = 256u << 10;
constexpr uint64_t kLargestCodebookOpened = 16u << 20;

// The codebook size the first header chunk of the input asks for, 0 without one.
uint64_t CodebookBytes(const uint8_t* data, size_t size) {
    static constexpr uint8_t kId[4] = {'V', 'Q', 'H', 'D'};
    const uint8_t* const end = data + size;
    const uint8_t* const found = std::search(data, end, kId, kId + 4);
    if (end - found < 8 + kMovieHeaderSize) return 0;
    const MovieHeader header = ParseMovieHeader(found + 8);
    return (uint64_t{header.codebookEntries} * header.blockWidth * header.blockHeight + 250) & ~uint64_t{3};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t codebook = CodebookBytes(data, size);
    if (codebook > kLargestCodebookTried && codebook <= kLargestCodebookOpened) return 0;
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
