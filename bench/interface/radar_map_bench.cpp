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
#include "core/surface.h"
#include "interface/cursor_layer.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/map_capture.h"
#include "world/cell.h"
#include "world/game_state.h"

namespace {

constexpr int64_t kRadarBytes = int64_t{RadarMap::kRadarWidth} * RadarMap::kRadarHeight;

// A radar beside a shown sidebar, with its repaints in reach.
class BenchRadar : public CursorLayer {
  public:
    bool IsSidebarShown() const override { return true; }
    using RadarMap::FullRepaint;
    using RadarMap::IncrementalRepaint;
};

// The first mission of a demo set written for the run, its cells copied onto a radar of its own,
// zoomed in (3 pixels a cell), every cell shown.
struct RadarField {
    ScenarioMapCapture capture;
    std::string root;
    BenchRadar radar;
    bool ready = false;

    RadarField() {
        if (!StartFirstMission(capture, root, "radar")) return;
        const CursorLayer& map = MapDisplay();
        radar.OneTimeInit();
        radar.SetMapBounds(map.MapX(), map.MapY(), map.MapWidth(), map.MapHeight());
        for (int32_t cell = 0; cell < kMapCellCount; ++cell)
            radar.CellAt(static_cast<CellNumber>(cell)) = map.CellAt(static_cast<CellNumber>(cell));
        ++ScenarioSetupDepth;
        radar.SetTacticalPosition(map.TacticalPosition());
        --ScenarioSetupDepth;
        radar.Init();
        radar.RadarMap::Activate(3);
        RevealWholeMap = true;
        SelectDrawSurface(&HiddenPage);
        ready = true;
    }
    ~RadarField() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

RadarField& TheField() {
    static RadarField field;
    return field;
}

uint8_t* RadarPixels() {
    return HiddenPage.Offset() + RadarMap::kRadarY * HiddenPage.Pitch() + RadarMap::kRadarX;
}

// Every one of the 4,096 cells looked at and the window's drawn anew, with the box, against a copy of
// the radar's bytes.
void BM_RadarFullRepaint(benchmark::State& state) {
    RadarField& field = TheField();
    if (!field.ready) {
        state.SkipWithError("no battlefield");
        return;
    }
    std::vector<uint8_t> copy(kRadarBytes);
    MeasureAgainst(
        state, kRadarBytes, 20, [&] { field.radar.FullRepaint(); },
        [&] { std::memcpy(copy.data(), RadarPixels(), kRadarBytes); });
    state.counters["cells"] = field.radar.RadarCellsDrawn();
}
BENCHMARK(BM_RadarFullRepaint)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One incremental step: the 200 queued cells of the window drawn, and the scan a full list asks for,
// against the same copy.
void BM_RadarIncrementalStep(benchmark::State& state) {
    RadarField& field = TheField();
    if (!field.ready) {
        state.SkipWithError("no battlefield");
        return;
    }
    BenchRadar& radar = field.radar;
    std::vector<CellNumber> cells;
    for (int32_t row = 0; row < radar.RadarWindowHeight(); ++row) {
        for (int32_t column = 0; column < radar.RadarWindowWidth(); ++column) {
            cells.push_back(static_cast<CellNumber>((radar.RadarWindowRow() + row) * 64 +
                                                    radar.RadarWindowColumn() + column));
        }
    }
    cells.resize(RadarMap::kPendingCapacity);  // a full list: the step scans for cells left over too
    std::vector<uint8_t> copy(kRadarBytes);
    MeasureAgainst(
        state, kRadarBytes, 20, [&] { radar.IncrementalRepaint(); },
        [&] { std::memcpy(copy.data(), RadarPixels(), kRadarBytes); },
        [&] {
            for (const CellNumber cell : cells) radar.PlotCell(cell);
        });
    state.counters["cells"] = radar.RadarCellsDrawn();
}
BENCHMARK(BM_RadarIncrementalStep)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
