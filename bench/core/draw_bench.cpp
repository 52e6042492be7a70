// The drawing hot paths, each measured against memcpy (or memcmp) of the same bytes in the same run:
// the counter "ratio" is the path's time over the baseline's. The changed-bytes copy to the screen at
// 0, 10 and 100 % changed, block copies of a page and of 24 × 24, 300 frame draws of 24 × 24 into the
// hidden page (plain and transparent), 200 icons, the scaled copy 2× up and down, and the
// presentation of one frame (indexed to 32-bit). The Earlier... benchmarks run the paths as they
// stood before they were tuned, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/core/earlier_paths.h"
#include "bench/core/ratio.h"
#include "core/draw_primitives.h"
#include "core/icon_set.h"
#include "core/scale_blit.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "platform/rgba_pixels.h"
#include "platform/window.h"
#include "tools/lib/icon_set_writer.h"

namespace {

constexpr int kUnit = 24;
constexpr int kUnitBytes = kUnit * kUnit;

std::vector<uint8_t> Noise(size_t size, uint32_t seed, int zeroEvery) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random() % 255 + 1);
        if (zeroEvery && random() % zeroEvery == 0) b = 0;
    }
    return bytes;
}

void Memcpy(benchmark::State& state, size_t bytes, int repeats) {
    const std::vector<uint8_t> source = Noise(bytes, 1, 0);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            std::memcpy(destination.data(), source.data(), bytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes * repeats));
}

void BM_MemcpyScreen(benchmark::State& state) { Memcpy(state, 64000, 1); }
BENCHMARK(BM_MemcpyScreen);

// What the changed-bytes copy costs: memcmp of the page when nothing changed, memcpy of it when
// everything did.
template <bool kEarlier>
void ShadowBlit(benchmark::State& state) {
    const int percent = static_cast<int>(state.range(0));
    PixelBuffer page(320, 201);
    const std::vector<uint8_t> picture = Noise(64000, 2, 0);
    std::memcpy(page.Offset(), picture.data(), 64000);
    std::vector<uint8_t> screen(64000);
    std::vector<uint8_t> stale(picture);
    // Every tenth row differs for 10 %; every row for 100 %.
    for (int y = 0; y < 200; ++y) {
        if (percent == 100 || (percent == 10 && y % 10 == 0)) {
            for (int x = 0; x < 320; ++x) stale[x + y * 320] ^= 0x5A;
        }
    }
    std::vector<uint8_t> shadow(stale);
    uint8_t* base = screen.data();
    const auto blit = [&] {
        if (kEarlier) {
            earlier::ShadowBlitToScreen(0, 0, 320, 200, page, &base, shadow.data());
        } else {
            ShadowBlitToScreen(0, 0, 320, 200, page, &base, shadow.data());
        }
    };
    const auto baseline = [&] {
        if (percent == 0) {
            benchmark::DoNotOptimize(std::memcmp(page.Offset(), shadow.data(), 64000));
        } else {
            std::memcpy(screen.data(), page.Offset(), 64000);
        }
    };
    if (percent == 0) {
        MeasureAgainst(state, 64000, 8, blit, baseline);
    } else {
        MeasureAgainst(state, 64000, 4, blit, baseline, [&] { shadow = stale; });
    }
}

void BM_ShadowBlitToScreen(benchmark::State& state) { ShadowBlit<false>(state); }
BENCHMARK(BM_ShadowBlitToScreen)->Arg(0)->Arg(10)->Arg(100)->UseManualTime();
void BM_EarlierShadowBlitToScreen(benchmark::State& state) { ShadowBlit<true>(state); }
BENCHMARK(BM_EarlierShadowBlitToScreen)->Arg(0)->Arg(10)->Arg(100)->UseManualTime();

template <bool kEarlier>
void ViewBlitPage(benchmark::State& state) {
    PixelBuffer source(320, 200);
    PixelBuffer destination(320, 200);
    const std::vector<uint8_t> picture = Noise(64000, 3, 8);
    std::memcpy(source.Offset(), picture.data(), 64000);
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    MeasureAgainst(
        state, 64000, 8,
        [&] {
            if (kEarlier) {
                earlier::ViewBlit(source, destination, 0, 0, 0, 0, 320, 200, flags);
            } else {
                ViewBlit(source, destination, 0, 0, 0, 0, 320, 200, flags);
            }
        },
        [&] { std::memcpy(destination.Offset(), source.Offset(), 64000); });
}

void BM_ViewBlitPage(benchmark::State& state) { ViewBlitPage<false>(state); }
BENCHMARK(BM_ViewBlitPage)->Arg(0)->Arg(kBlitTransparent)->UseManualTime();
void BM_EarlierViewBlitPage(benchmark::State& state) { ViewBlitPage<true>(state); }
BENCHMARK(BM_EarlierViewBlitPage)->Arg(0)->Arg(kBlitTransparent)->UseManualTime();

void BM_MemcpyUnit300(benchmark::State& state) { Memcpy(state, kUnitBytes, 300); }
BENCHMARK(BM_MemcpyUnit300);

// The baselines of the unit-sized paths, each reported as its own counter:
// - "ratio": 300 memcpy of one unit's 576 bytes, from and to the same small buffers (the compiler
//   makes this fixed-size copy an inline string move; both buffers stay in the first-level cache);
// - "ratio_rows": memcpy of each 24-byte row of the same 300 blocks, from and to the same places as
//   the path (what a strided copy of these rows costs on its own, with the same cache traffic);
// - "ratio_run": one library memcpy of the 300 units' bytes as a single 172,800-byte run.
void CopyUnits(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, int count) {
    for (int i = 0; i < count; ++i) {
        std::memcpy(to.data(), from.data(), kUnitBytes);
        benchmark::ClobberMemory();
    }
}

// The library's copy, out of the compiler's sight so that it stays a call.
void* (*volatile libraryCopy)(void*, const void*, size_t) = std::memcpy;

struct UnitPlace {
    int32_t sx, sy, dx, dy;
};

std::vector<NamedBaseline> UnitBaselines(std::vector<uint8_t>& copy, const std::vector<uint8_t>& unit,
                                         const std::vector<UnitPlace>& places, const uint8_t* source,
                                         int32_t sourcePitch, std::vector<uint8_t>& runFrom,
                                         std::vector<uint8_t>& runTo) {
    return {
        {"ratio", [&copy, &unit] { CopyUnits(copy, unit, 300); }},
        {"ratio_rows",
         [&places, source, sourcePitch] {
             const int32_t pitch = HiddenPage.Pitch();
             for (const UnitPlace& p : places) {
                 const uint8_t* from = source + p.sx + static_cast<intptr_t>(p.sy) * sourcePitch;
                 uint8_t* to = HiddenPage.Offset() + p.dx + static_cast<intptr_t>(p.dy) * pitch;
                 for (int r = 0; r < kUnit; ++r) std::memcpy(to + r * pitch, from + r * sourcePitch, kUnit);
             }
         }},
        {"ratio_run", [&runFrom, &runTo] { libraryCopy(runTo.data(), runFrom.data(), runTo.size()); }},
    };
}

template <bool kEarlier>
void ViewBlitUnits(benchmark::State& state) {
    PixelBuffer source(320, 200);
    const std::vector<uint8_t> picture = Noise(64000, 4, 8);
    std::memcpy(source.Offset(), picture.data(), 64000);
    const std::vector<uint8_t> unit(picture.begin(), picture.begin() + kUnitBytes);
    std::vector<uint8_t> copy(kUnitBytes);
    std::vector<uint8_t> runFrom = Noise(kUnitBytes * 300, 10, 0), runTo(kUnitBytes * 300);
    std::vector<UnitPlace> places;
    for (int i = 0; i < 300; ++i)
        places.push_back({(i * 37) % 290, (i * 13) % 170, (i * 53) % 290, (i * 29) % 170});
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    MeasureAgainstEach(
        state, kUnitBytes * 300, 4,
        [&] {
            for (const UnitPlace& p : places) {
                if (kEarlier) {
                    earlier::ViewBlit(source, HiddenPage, p.sx, p.sy, p.dx, p.dy, kUnit, kUnit, flags);
                } else {
                    ViewBlit(source, HiddenPage, p.sx, p.sy, p.dx, p.dy, kUnit, kUnit, flags);
                }
            }
        },
        UnitBaselines(copy, unit, places, source.Offset(), source.Pitch(), runFrom, runTo));
}

void BM_ViewBlitUnit300(benchmark::State& state) { ViewBlitUnits<false>(state); }
BENCHMARK(BM_ViewBlitUnit300)->Arg(0)->Arg(kBlitTransparent)->UseManualTime();
void BM_EarlierViewBlitUnit300(benchmark::State& state) { ViewBlitUnits<true>(state); }
BENCHMARK(BM_EarlierViewBlitUnit300)->Arg(0)->Arg(kBlitTransparent)->UseManualTime();

// 300 unit-sized frames into the hidden page, as the map draws them: plain and transparent. The row
// baseline copies each row of the frame to the same places.
template <bool kEarlier>
void FrameUnits(benchmark::State& state) {
    const std::vector<uint8_t> frame = Noise(kUnitBytes, 5, 4);
    std::vector<uint8_t> copy(kUnitBytes);
    std::vector<uint8_t> runFrom = Noise(kUnitBytes * 300, 10, 0), runTo(kUnitBytes * 300);
    std::vector<UnitPlace> places;
    for (int i = 0; i < 300; ++i) places.push_back({0, 0, (i * 53) % 300 - 4, (i * 29) % 185 - 4});
    // The row baseline needs blocks inside the page: the frames cut at an edge are moved in.
    std::vector<UnitPlace> inside = places;
    for (UnitPlace& p : inside) {
        p.dx = std::clamp(p.dx, 0, 320 - kUnit);
        p.dy = std::clamp(p.dy, 0, 200 - kUnit);
    }
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    MeasureAgainstEach(
        state, kUnitBytes * 300, 4,
        [&] {
            for (const UnitPlace& p : places) {
                if (kEarlier) {
                    earlier::FrameBlitter(p.dx, p.dy, kUnit, kUnit, frame.data(), HiddenPage, flags != 0);
                } else {
                    FrameBlitter(p.dx, p.dy, kUnit, kUnit, frame.data(), HiddenPage, flags);
                }
            }
        },
        UnitBaselines(copy, frame, inside, frame.data(), kUnit, runFrom, runTo));
}

void BM_FrameBlitterUnit300(benchmark::State& state) { FrameUnits<false>(state); }
BENCHMARK(BM_FrameBlitterUnit300)
    ->Arg(0)
    ->Arg(kFrameTransparent)
    ->Arg(kFrameTransparent | kFrameShimmer)
    ->UseManualTime();
void BM_EarlierFrameBlitterUnit300(benchmark::State& state) { FrameUnits<true>(state); }
BENCHMARK(BM_EarlierFrameBlitterUnit300)->Arg(0)->Arg(kFrameTransparent)->UseManualTime();

void BM_MemcpyUnit200(benchmark::State& state) { Memcpy(state, kUnitBytes, 200); }
BENCHMARK(BM_MemcpyUnit200);

void BM_DrawIcon200(benchmark::State& state) {
    IconSetSource source;
    source.pixels = Noise(kUnitBytes * 2, 6, 6);
    source.map = {0, 1};
    source.transparency = {0, 1};
    static const std::vector<uint8_t> set = BuildIconSetImage(source);
    const int position = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            DrawIcon(HiddenPage, set.data(), position, (i % 13) * kUnit, (i / 13 % 8) * kUnit, nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kUnitBytes * 200));
}
BENCHMARK(BM_DrawIcon200)->Arg(0)->Arg(1);

void BM_MemcpyQuarterScreen(benchmark::State& state) { Memcpy(state, 16000, 1); }
BENCHMARK(BM_MemcpyQuarterScreen);

// 2× up from 160 × 100 to 320 × 200, and 2× down from 320 × 200 to 160 × 100, counted in
// destination bytes.
void BM_ScaleBlit(benchmark::State& state) {
    PixelBuffer source(320, 200);
    PixelBuffer destination(320, 200);
    const std::vector<uint8_t> picture = Noise(64000, 7, 0);
    std::memcpy(source.Offset(), picture.data(), 64000);
    const bool up = state.range(0) != 0;
    for (auto _ : state) {
        if (up) {
            ScaleBlit(source, destination, 0, 0, 0, 0, 160, 100, 320, 200, 0, nullptr);
        } else {
            ScaleBlit(source, destination, 0, 0, 0, 0, 320, 200, 160, 100, 0, nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (up ? 64000 : 16000)));
}
BENCHMARK(BM_ScaleBlit)->Arg(1)->Arg(0);

// One table look-up a pixel, against memcpy of the 256,000 bytes it writes. `convert` is given the
// frame, the DAC and the output.
template <typename Convert>
void PresentAgainstMemcpy(benchmark::State& state, Convert convert) {
    const std::vector<uint8_t> frame = Noise(64000, 8, 0);
    std::vector<uint8_t> dac = Noise(768, 9, 0);
    for (auto& c : dac) c &= 63;
    std::vector<uint32_t> rgba(64000);
    const std::vector<uint32_t> other(64000, 7);
    MeasureAgainst(
        state, 64000, 4, [&] { convert(frame.data(), dac.data(), rgba.data()); },
        [&] { std::memcpy(rgba.data(), other.data(), 64000 * 4); });
}

template <bool kEarlier>
void PresentFrame(benchmark::State& state) {
    PresentAgainstMemcpy(state, [](const uint8_t* frame, const uint8_t* dac, uint32_t* rgba) {
        if (kEarlier) {
            earlier::FrameToRgba(frame, 320, 200, 0, dac, rgba);
        } else {
            platform::FrameToRgba(frame, 320, 200, 0, dac, rgba);
        }
    });
}

// Each form of the conversion on its own (0 plain, 1 128-bit stores, 2 byte permutes, where present).
void BM_PresentFrameForm(benchmark::State& state) {
    const auto form = static_cast<platform::RgbaForm>(state.range(0));
    if (!platform::RgbaFormAvailable(form)) {
        state.SkipWithError("not on this processor");
        return;
    }
    PresentAgainstMemcpy(state, [form](const uint8_t* frame, const uint8_t* dac, uint32_t* rgba) {
        platform::IndexedToRgba(frame, 64000, dac, rgba, form);
    });
}
BENCHMARK(BM_PresentFrameForm)->Arg(0)->Arg(1)->Arg(2)->UseManualTime();

void BM_PresentFrameToRgba(benchmark::State& state) { PresentFrame<false>(state); }
BENCHMARK(BM_PresentFrameToRgba)->UseManualTime();
void BM_EarlierPresentFrameToRgba(benchmark::State& state) { PresentFrame<true>(state); }
BENCHMARK(BM_EarlierPresentFrameToRgba)->UseManualTime();

}  // namespace
