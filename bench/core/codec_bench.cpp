// The codecs on their hot paths, each beside a plain baseline over the same bytes: run-copy decoding
// of a full-screen picture (its counter "ratio" against memcpy in the same run, beside the decoder as
// it stood before it was tuned) and of fills against memset, the XOR delta of a 320 × 200
// frame against memcpy, and keyframe building at chain depths 1, 4 and 8.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/core/earlier_paths.h"
#include "bench/core/ratio.h"
#include "core/keyframe_shape.h"
#include "core/run_copy_codec.h"
#include "core/xor_delta.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/run_copy_compressor.h"
#include "tools/lib/xor_delta_differ.h"

namespace {

constexpr size_t kScreen = 64000;

// A title-screen-like picture: gradients, flat areas, repeated tiles and a band of noise.
std::vector<uint8_t> Picture() {
    std::mt19937 random(11);
    std::vector<uint8_t> picture(kScreen);
    for (size_t i = 0; i < kScreen; ++i) {
        const size_t y = i / 320;
        const size_t x = i % 320;
        if (y < 50) {
            picture[i] = static_cast<uint8_t>(y / 4);
        } else if (y < 120) {
            picture[i] = static_cast<uint8_t>((x / 16 + y / 16) % 5 * 7);
        } else if (y < 150) {
            picture[i] = static_cast<uint8_t>(random() % 4 + x / 40);
        } else {
            picture[i] = static_cast<uint8_t>(x * 3 / 4);
        }
    }
    return picture;
}

void BM_MemcpyScreen(benchmark::State& state) {
    const std::vector<uint8_t> source = Picture();
    std::vector<uint8_t> output(kScreen);
    for (auto _ : state) {
        std::memcpy(output.data(), source.data(), kScreen);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreen));
}
BENCHMARK(BM_MemcpyScreen);

template <bool kEarlier>
void RunCopyDecodePicture(benchmark::State& state) {
    const std::vector<uint8_t> source = Picture();
    const std::vector<uint8_t> stream = RunCopyCompress(source);
    std::vector<uint8_t> output(kScreen);
    MeasureAgainst(
        state, kScreen, 8,
        [&] {
            const auto decode = kEarlier ? earlier::RunCopyDecode : RunCopyDecode;
            benchmark::DoNotOptimize(decode(stream.data(), stream.size(), output.data(), kScreen));
        },
        [&] { std::memcpy(output.data(), source.data(), kScreen); });
}

void BM_RunCopyDecodePicture(benchmark::State& state) { RunCopyDecodePicture<false>(state); }
BENCHMARK(BM_RunCopyDecodePicture)->UseManualTime();
void BM_EarlierRunCopyDecodePicture(benchmark::State& state) { RunCopyDecodePicture<true>(state); }
BENCHMARK(BM_EarlierRunCopyDecodePicture)->UseManualTime();

void BM_MemsetScreen(benchmark::State& state) {
    std::vector<uint8_t> output(kScreen);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(output.data(), ++value, kScreen);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreen));
}
BENCHMARK(BM_MemsetScreen);

// Fills of one row (320 bytes) each, the screen over.
void BM_RunCopyDecodeFills(benchmark::State& state) {
    std::vector<uint8_t> stream;
    for (int row = 0; row < 200; ++row)
        stream.insert(stream.end(), {0xFE, 0x40, 0x01, static_cast<uint8_t>(row)});
    stream.push_back(0x80);
    std::vector<uint8_t> output(kScreen);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunCopyDecode(stream.data(), stream.size(), output.data(), kScreen));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreen));
}
BENCHMARK(BM_RunCopyDecodeFills);

// A moving-picture frame: a fifth of the bytes change, in runs.
void DeltaFrames(std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
    from = Picture();
    to = from;
    for (size_t i = 0; i < kScreen; i += 100) {
        for (size_t k = 0; k < 20; ++k) to[i + k] = static_cast<uint8_t>(to[i + k] + 1 + k % 3);
    }
}

void BM_XorDeltaToBufferScreen(benchmark::State& state) {
    std::vector<uint8_t> from;
    std::vector<uint8_t> to;
    DeltaFrames(from, to);
    const std::vector<uint8_t> delta = XorDeltaDiff(from.data(), to.data(), kScreen);
    std::vector<uint8_t> frame = from;
    for (auto _ : state) {
        XorDeltaToBuffer(frame.data(), frame.size(), delta.data(), delta.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreen));
}
BENCHMARK(BM_XorDeltaToBufferScreen);

void BM_XorDeltaToViewScreen(benchmark::State& state) {
    std::vector<uint8_t> from;
    std::vector<uint8_t> to;
    DeltaFrames(from, to);
    const std::vector<uint8_t> delta = XorDeltaDiff(from.data(), to.data(), kScreen);
    std::vector<uint8_t> view(320 * 201);
    for (auto _ : state) {
        XorDeltaToView(view.data(), delta.data(), delta.size(), 320, 320, 200, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreen));
}
BENCHMARK(BM_XorDeltaToViewScreen);

// A 48 × 48 unit turning: a key frame and a chain of eight deltas.
std::vector<uint8_t> UnitShape() {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f <= 8; ++f) {
        std::vector<uint8_t> frame(48 * 48, 0);
        for (int y = 8; y < 40; ++y) {
            for (int x = 8 + f; x < 40 - f / 2; ++x)
                frame[y * 48 + x] = static_cast<uint8_t>(100 + (x * y + f) % 12);
        }
        frames.push_back(frame);
    }
    std::vector<KeyframeKind> kinds = {KeyframeKind::kKey, KeyframeKind::kDeltaOnKey};
    kinds.resize(frames.size(), KeyframeKind::kChained);
    return WriteKeyframeShape(frames, 48, 48, kinds);
}

void BM_MemcpyUnitFrame(benchmark::State& state) {
    std::vector<uint8_t> source(48 * 48, 7);
    std::vector<uint8_t> output(48 * 48);
    for (auto _ : state) {
        std::memcpy(output.data(), source.data(), output.size());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyUnitFrame);

// Frame k of the chain: depth 1 is the delta on the key frame, depth 8 the end of the chain.
void BM_BuildKeyframe(benchmark::State& state) {
    const std::vector<uint8_t> shape = UnitShape();
    std::vector<uint8_t> buffer(48 * 48);
    const uint16_t frame = static_cast<uint16_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BuildKeyframe(shape.data(), shape.size(), frame, buffer.data(), buffer.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildKeyframe)->Arg(1)->Arg(4)->Arg(8);

}  // namespace
