#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/core/ratio.h"
#include "bench/interface/first_mission.h"
#include "core/draw_primitives.h"
#include "core/search_path.h"
#include "core/surface.h"
#include "interface/cursor_layer.h"
#include "interface/tactical_map.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/map_capture.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/game_state.h"

namespace {

constexpr int32_t kViewWidth = 320;
constexpr int32_t kViewHeight = 192;
constexpr int64_t kViewBytes = int64_t{kViewWidth} * kViewHeight;

// The first mission of a demo set written for the run, read onto the game's display object, with the
// view over the player's base and the right half of the view never seen.
struct Battlefield {
    ScenarioMapCapture capture;
    std::string root;
    int32_t objects = 0;
    bool ready = false;

    Battlefield() {
        if (!StartFirstMission(capture, root, "battlefield")) return;
        TacticalMap& map = MapDisplay();
        const CellNumber corner = map.ViewTopLeftCell();
        for (int32_t row = 0; row < 9; ++row) {
            for (int32_t column = 7; column < 15; ++column) {
                const int32_t cell = corner + row * 64 + column;
                if (CellOnMap(cell))
                    map.CellAt(static_cast<CellNumber>(cell)).flags &= ~(kCellMapped | kCellVisible);
            }
        }
        for (const DisplayLayer& layer : DisplayLayers) objects += layer.Count();
        SelectDrawSurface(&HiddenPage);
        ready = true;
    }
    ~Battlefield() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Battlefield& TheBattlefield() {
    static Battlefield battlefield;
    return battlefield;
}

std::vector<uint8_t>& Scratch() {
    static std::vector<uint8_t> bytes(kViewBytes + 64, 7);
    return bytes;
}

// A complete repaint of the view (every cell, every object, the shroud) against a copy of the
// view's bytes.
void BM_TacticalDrawComplete(benchmark::State& state) {
    Battlefield& field = TheBattlefield();
    if (!field.ready) {
        state.SkipWithError("no battlefield");
        return;
    }
    std::vector<uint8_t> copy(kViewBytes);
    MeasureAgainst(
        state, kViewBytes, 20, [] { MapDisplay().Draw(true); },
        [&] { std::memcpy(copy.data(), HiddenPage.Offset(), kViewBytes); });
    state.counters["objects"] = field.objects;
    state.counters["cells"] = MapDisplay().LastDrawCounts().cells;
    state.counters["shroud_cells"] = MapDisplay().LastDrawCounts().shroud_cells;
}
BENCHMARK(BM_TacticalDrawComplete)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A draw with nothing marked, against a copy of 64 bytes. The runs are counted: a path this short
// would otherwise be repeated until its own time alone reached the minimum.
void BM_TacticalDrawIdle(benchmark::State& state) {
    if (!TheBattlefield().ready) {
        state.SkipWithError("no battlefield");
        return;
    }
    MapDisplay().Draw(true);
    uint8_t small[64];
    MeasureAgainst(
        state, 0, 100, [] { MapDisplay().Draw(false); },
        [&] { std::memcpy(small, HiddenPage.Offset(), sizeof small); });
}
BENCHMARK(BM_TacticalDrawIdle)->Iterations(2000)->UseManualTime()->Unit(benchmark::kNanosecond);

// The block copy of a scroll by n pixels inside the hidden page, against memmove of the same bytes.
void BM_ScrollCopy(benchmark::State& state) {
    const int32_t shift = static_cast<int32_t>(state.range(0));
    const int32_t width = kViewWidth - shift;
    std::vector<uint8_t>& scratch = Scratch();
    MeasureAgainst(
        state, int64_t{width} * kViewHeight, 50,
        [&] { ViewBlit(HiddenPage, HiddenPage, shift, 8 + shift, 0, 8, width, kViewHeight - shift, 0); },
        [&] {
            std::memmove(scratch.data(), scratch.data() + shift, int64_t{width} * (kViewHeight - shift));
        });
}
BENCHMARK(BM_ScrollCopy)->Arg(1)->Arg(23)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole incremental draw after a scroll by n pixels (the copy and the cells that came into view),
// back and forth, against a complete repaint.
void BM_ScrollDraw(benchmark::State& state) {
    if (!TheBattlefield().ready) {
        state.SkipWithError("no battlefield");
        return;
    }
    const int32_t shift = static_cast<int32_t>(state.range(0));
    TacticalMap& map = MapDisplay();
    const Coordinate home = map.TacticalPosition();
    const int32_t x = PixelsFromLeptons(CoordX(home));
    const int32_t y = PixelsFromLeptons(CoordY(home));
    const Coordinate moved = MakeCoord(static_cast<uint32_t>(LeptonsFromPixels(x + shift)),
                                       static_cast<uint32_t>(LeptonsFromPixels(y)));
    map.Draw(true);
    bool out = false;
    int32_t cells = 0;
    MeasureAgainst(
        state, kViewBytes, 20,
        [&] {
            out = !out;
            map.SetTacticalPosition(out ? moved : home);
            map.Draw(false);
            cells = map.LastDrawCounts().cells;
        },
        [&] { map.Draw(true); });
    state.counters["cells"] = cells;
}
BENCHMARK(BM_ScrollDraw)->Arg(1)->Arg(23)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
