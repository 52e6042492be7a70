// The map's hot paths, each beside a plain baseline in the same run: a full redraw of an 11 × 8 cell
// tactical view (every cell with ground, smudge, overlay and flag) against memcpy of the view's bytes;
// a reveal of radius 10 against a loop over the same 309 offsets; a whole pass of mineral growth and
// spread over a map with 400 mineral cells against a loop that reads every cell once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/shape_draw.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "tests/support/player_side.h"
#include "tools/lib/file_io.h"
#include "tools/lib/icon_set_writer.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/mix_writer.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/tile_template.h"

namespace {

constexpr int32_t kViewColumns = 11;
constexpr int32_t kViewRows = 8;
constexpr int32_t kViewBytes = kViewColumns * 24 * kViewRows * 24;

// A map whose levels above do nothing: the reveal walks its rings without mapping cells.
class BenchMap : public CellMap {
  public:
    bool RevealCell(CellNumber, HouseId) override {
        ++revealed;
        return true;
    }
    int64_t revealed = 0;
};

BenchMap& Map() {
    static BenchMap map;
    static bool ready = false;
    if (!ready) {
        GameMap = &map;
        map.OneTimeInit();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        ready = true;
    }
    return map;
}

std::vector<uint8_t> Frames(int count, uint8_t colour) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> frame(24 * 24, 0);
        for (int p = 0; p < 24 * 24; ++p) {
            if ((p + f) % 5 != 0) frame[static_cast<size_t>(p)] = static_cast<uint8_t>(colour + (p + f) % 7);
        }
        frames.push_back(frame);
    }
    return WriteKeyframeShape(frames, 24, 24, PlanKeyframes(frames));
}

// The shape drawer of the display: the frame built into a scratch buffer and blitted transparently.
void DrawFrame(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t, uint32_t flags,
               const uint8_t*, const uint8_t*) {
    static uint8_t scratch[64 * 64];
    if (shape == nullptr || frame < 0) return;
    const size_t size = 14 + 8 * (KeyframeCount(shape) + 1) + 64 * 1024;  // ample: the data is ours
    if (BuildKeyframe(shape, size, static_cast<uint16_t>(frame), scratch, sizeof scratch) == 0) return;
    FrameBlitter(x, y, KeyframeWidth(shape), KeyframeHeight(shape), scratch, *CurrentDrawSurface,
                 (flags & kFrameCentre) | kFrameTransparent);
}

void BM_MemcpyView(benchmark::State& state) {
    std::vector<uint8_t> source(kViewBytes, 7);
    std::vector<uint8_t> destination(kViewBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kViewBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kViewBytes);
}
BENCHMARK(BM_MemcpyView);

void BM_TacticalViewRedraw(benchmark::State& state) {
    BenchMap& map = Map();
    IconSetSource clear;
    for (int i = 0; i < 16; ++i) {
        for (int p = 0; p < 24 * 24; ++p) clear.pixels.push_back(static_cast<uint8_t>(30 + i + p % 5));
        clear.map.push_back(static_cast<uint8_t>(i));
        clear.transparency.push_back(0);
    }
    const std::vector<uint8_t> ground = BuildIconSetImage(clear);
    const std::vector<uint8_t> smudge = Frames(5, 60);
    const std::vector<uint8_t> wall = Frames(48, 90);  // the worst case: frame 47 of 48
    const std::vector<uint8_t> flag = Frames(14, 120);
    SetTemplateShape(kClearTemplate, ground.data());
    static const uint8_t* smudgeShape;
    static const uint8_t* wallShape;
    smudgeShape = smudge.data();
    wallShape = wall.data();
    // The flag's shape comes from an archive, as the game's does.
    std::vector<uint8_t> archive;
    std::string error;
    if (!PackMixArchive({{"FLAGFLY.SHP", flag}}, archive, error) ||
        !WriteWholeFile("BENCHFLG.MIX", archive)) {
        state.SkipWithError("cannot write the flag's archive");
        return;
    }
    const int32_t disc = RequiredDisc;
    RequiredDisc = -2;  // no data disc asked for
    MixFile flags("BENCHFLG.MIX");
    RequiredDisc = disc;
    flags.Cache();
    FrontEndServices drawing = NullFrontEndServices();
    drawing.draw_shape = [](const uint8_t* shape, int32_t frame, int32_t x, int32_t y, int32_t window,
                            uint32_t flags, const uint8_t* fade, const uint8_t* ghost) {
        // Smudges and overlays ask for the shapes of their types; the bench gives every one its own.
        const uint8_t* drawn = shape != nullptr ? shape : (flags & kFrameCentre) ? wallShape : smudgeShape;
        DrawFrame(drawn, frame, x, y, window, flags, fade, ghost);
    };
    InstallFrontEndServices(drawing);
    for (int32_t row = 0; row < kViewRows; ++row) {
        for (int32_t column = 0; column < kViewColumns; ++column) {
            Cell& cell = map.CellAt(static_cast<CellNumber>((row + 1) * 64 + column + 1));
            cell.smudge = 0;
            cell.smudgeData = 4;
            cell.overlay = kOverlayBrick;
            cell.overlayData = 47;
            cell.flags |= kCellHouseFlag;
            cell.owner = HouseId::kGoodGuy;
        }
    }
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    for (auto _ : state) {
        for (int32_t row = 0; row < kViewRows; ++row) {
            for (int32_t column = 0; column < kViewColumns; ++column) {
                CellDraw(map.CellAt(static_cast<CellNumber>((row + 1) * 64 + column + 1)), row * 24,
                         column * 24);
            }
        }
        benchmark::ClobberMemory();
    }
    RestoreDrawSurface(previous);
    InstallFrontEndServices(NullFrontEndServices());
    std::remove("BENCHFLG.MIX");
    SetTemplateShape(kClearTemplate, nullptr);
    map.ClearCells();
    state.SetBytesProcessed(state.iterations() * kViewBytes);
}
BENCHMARK(BM_TacticalViewRedraw);

void BM_RevealOffsetsLoop(benchmark::State& state) {
    const CellNumber centre = 64 * 30 + 30;
    for (auto _ : state) {
        int32_t sum = 0;
        for (int32_t i = 0; i < RevealRingEnd[10]; ++i) sum += centre + RevealOffsets[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RevealOffsetsLoop);

void BM_RevealAroundRadius10(benchmark::State& state) {
    BenchMap& map = Map();
    PlayerSide player;
    player.Make(HouseId::kGoodGuy);
    for (auto _ : state) {
        map.RevealAround(false, 10, 64 * 30 + 30);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(map.revealed);
}
BENCHMARK(BM_RevealAroundRadius10);

void SeedMinerals(BenchMap& map) {
    map.Init();
    map.SetMapBounds(1, 1, 62, 62);
    for (int32_t i = 0; i < 400; ++i) {
        Cell& cell = map.CellAt(static_cast<CellNumber>(64 * (8 + (i / 20) * 2) + 10 + (i % 20) * 2));
        cell.overlay = static_cast<int8_t>(kOverlayFirstMineral + i % 12);
        cell.overlayData = static_cast<uint8_t>(i % 12);
        CellRecalcLand(cell);
    }
}

void BM_ReadEveryCell(benchmark::State& state) {
    BenchMap& map = Map();
    SeedMinerals(map);
    for (auto _ : state) {
        int32_t minerals = 0;
        for (int32_t cell = 0; cell < kMapCellCount; ++cell) {
            minerals += map.CellAt(static_cast<CellNumber>(cell)).land == LandType::Mineral;
        }
        benchmark::DoNotOptimize(minerals);
    }
}
BENCHMARK(BM_ReadEveryCell);

// One whole pass: the 137 calls that scan the map and then pick.
void BM_GrowMineralsPass(benchmark::State& state) {
    BenchMap& map = Map();
    SpecialOptions = kSpecialMineralGrows | kSpecialMineralSpreads;
    GameRunning = true;  // the spread's overlays are only put down while a game runs
    for (auto _ : state) {
        state.PauseTiming();
        SeedMinerals(map);
        state.ResumeTiming();
        for (int call = 0; call < 137; ++call) map.GrowMinerals();
    }
    GameRunning = false;
    SpecialOptions = 0;
}
BENCHMARK(BM_GrowMineralsPass);

// Roads laid on 400 clear cells: through the short-lived Overlay object (pool, placing, deleting)
// against the cell rules alone.
template <bool kThroughObject>
void LayRoads(benchmark::State& state) {
    BenchMap& map = Map();
    GameRunning = true;
    for (auto _ : state) {
        state.PauseTiming();
        map.Init();
        map.SetMapBounds(1, 1, 62, 62);
        state.ResumeTiming();
        for (int32_t i = 0; i < 400; ++i) {
            const CellNumber cell = static_cast<CellNumber>(64 * (8 + i / 20) + 10 + i % 20);
            if constexpr (kThroughObject) {
                CreateOverlay(kOverlayRoad, cell, HouseId::kNone);
            } else {
                PutOverlayIntoCell(kOverlayRoad, cell, HouseId::kNone);
            }
        }
    }
    GameRunning = false;
}
void BM_RoadsThroughOverlayObjects(benchmark::State& state) { LayRoads<true>(state); }
void BM_RoadsByCellRules(benchmark::State& state) { LayRoads<false>(state); }
BENCHMARK(BM_RoadsByCellRules);
BENCHMARK(BM_RoadsThroughOverlayObjects);

}  // namespace
