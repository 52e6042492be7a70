// The movie hot paths beside plain baselines of the same run: expanding a full frame of 4 × 2 blocks
// against memcpy of its 64,000 bytes; a whole movie played headless as fast as it decodes, counted in
// frames (its own rate is 15 a second); one full-screen step of a ZVA animation against memcpy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/surface.h"
#include "media/movie_player.h"
#include "media/movie_stream.h"
#include "media/zva_animation.h"
#include "tests/support/movie_test_support.h"
#include "tools/lib/vqa_writer.h"
#include "tools/lib/zva_writer.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// One byte a pixel and no padding between rows. The first factor is widened to size_t so the
// product has the type of the buffer sizes and byte counts that use it.
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight;

// Pictures with the look of a movie: smooth shading that moves, and some detail.
std::vector<std::vector<uint8_t>> Scenes(int count) {
    // Frames depend only on their index, so each run encodes the same pictures.
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> frame(kFrameBytes);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Integer division gives bands five pixels wide, which move three pixels left per
                // frame, and steps of 9 every seven rows; the last term adds 1 to scattered
                // pixels. At f = 0, x = 10, y = 14 the sum is 2 + 18 + 0 = 20. Larger sums wrap in
                // the cast: x = 319, y = 199 gives 63 + 252 + 0 = 315, stored as 59.
                frame[static_cast<size_t>(y) * kWidth + x] =
                    static_cast<uint8_t>((x + f * 3) / 5 + (y / 7) * 9 + ((x * y + f) % 13 == 0));
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

void BM_MemcpyFrame(benchmark::State& state) {
    // Both buffers are allocated before the loop, so only the copy is timed.
    std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        // Nothing reads the target, so without these two calls the compiler could drop the copy.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

void BM_MovieUnpack4x2(benchmark::State& state) {
    // 80 blocks across times 100 down, 8,000 in all.
    constexpr int blocks = kWidth / 4 * (kHeight / 2);
    std::vector<uint8_t> codebook(4096 * 8);
    for (size_t i = 0; i < codebook.size(); ++i) codebook[i] = static_cast<uint8_t>(i * 31);
    // Two bytes a block, kept in separate halves: all the low bytes first, then all the high
    // bytes.
    std::vector<uint8_t> pointers(blocks * 2);
    for (int b = 0; b < blocks; ++b) {
        // Entries stay below 3800, so their high byte is at most 0x0E, and 0x0F appears just where
        // every ninth block sets it. Block 100 takes entry 3700, 0x0E74: 0x74 goes to index 100
        // and 0x0E to index 8100.
        const int entry = (b * 37) % 3800;
        pointers[b] = static_cast<uint8_t>(entry);
        pointers[blocks + b] = b % 9 == 0 ? 0x0F : static_cast<uint8_t>(entry >> 8);
    }
    std::vector<uint8_t> screen(kFrameBytes);
    for (auto _ : state) {
        MovieUnpack4x2(codebook.data(), 4096, pointers.data(), screen.data(), kWidth / 4, kHeight / 2,
                       kWidth);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MovieUnpack4x2);

// Frames a second of a whole movie, single-stepped so that no clock holds it back.
void BM_MoviePlayHeadless(benchmark::State& state) {
    VqaSource source;
    source.width = kWidth;
    source.height = kHeight;
    source.groupSize = 8;
    source.frames = Scenes(30);
    std::vector<uint8_t> file;
    std::string error;
    if (!WriteVqa(source, file, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MovieHandle* handle = MovieCreate();
    MovieSetIoHandler(handle, MemoryMovieIo);
    MemoryMovie memory;
    memory.bytes = file;
    int64_t frames = 0;
    for (auto _ : state) {
        handle->fileObject = &memory;
        MovieConfig config;
        // The defaults come first, so that they cannot overwrite the two settings below.
        MovieDefaultConfig(&config);
        config.retraceSense = 0;
        config.optionFlags = kMovieSingleStep;
        if (MovieOpen(handle, "BENCH.VQA", &config) != kMovieOk) {
            state.SkipWithError("the movie does not open");
            // Leaves the loop instead of returning, so that MovieDestroy still runs.
            break;
        }
        MoviePlay(handle, kMoviePlayAll);
        // Must match the count given to Scenes above, as both rates below are worked out from it.
        frames += 30;
        MovieClose(handle);
    }
    MovieDestroy(handle);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // A pass of 30 frames is two seconds of movie at 15 a second, so a pass taking 10 ms would
    // read as 200.
    state.counters["times_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / 15, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoviePlayHeadless)->Unit(benchmark::kMillisecond);

void BM_ZvaFullScreenStep(benchmark::State& state) {
    char pattern[] = "/tmp/korvald_bench_zva_XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    RequiredDisc = -2;
    ZvaSource source;
    source.width = kWidth;
    source.height = kHeight;
    source.frames = Scenes(8);
    // The timed loop goes from frame 7 straight back to frame 0, so the animation is written as a
    // looping one.
    source.loop = true;
    std::vector<uint8_t> file;
    std::string error;
    if (!WriteZva(source, file, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::FILE* out = std::fopen("BENCH.ZVA", "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    AnimFile* anim = AnimFileOpen("BENCH.ZVA", nullptr, 0, kAnimOpenDirect, nullptr);
    PixelBuffer view(kWidth, kHeight);
    int n = 0;
    for (auto _ : state) {
        // Asks for frames 1 to 7, then 0, and so on, so each pass moves one frame forward; the 8
        // must match the count given to Scenes.
        n = (n + 1) % 8;
        AnimFrameToView(anim, view, n, 0, 0);
        benchmark::DoNotOptimize(view.Offset());
    }
    AnimFileClose(anim);
    std::remove("BENCH.ZVA");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_ZvaFullScreenStep);

}  // namespace
