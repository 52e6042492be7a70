#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/core/ratio.h"
#include "interface/cursor_layer.h"
#include "interface/tactical_map.h"
#include "interface/widget.h"
#include "objects/game_object.h"
#include "objects/object_type.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/map_capture.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// The large battle of a demo set written for the run, read onto the game's display object, every cell
// in sight, one of the player's vehicles selected.
struct Battle {
    ScenarioMapCapture capture;
    std::string root;
    int32_t objects = 0;
    int32_t players = 0;
    bool ready = false;

    Battle() {
        char pattern[] = "/tmp/korvald_bench_orders_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root = pattern;
        std::string error;
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) return;
        if (!WriteDemoSet(KORVALD_DEMO_DATA, root, error) || !capture.Start(root, "SCG20EA", error)) {
            std::fprintf(stderr, "battle: %s\n", error.c_str());
            return;
        }
        if (chdir(cwd) != 0) return;
        capture.Step(1);
        RevealWholeMap = true;
        const DisplayLayer& ground = DisplayLayers[0];
        objects = ground.Count();
        for (int32_t i = 0; i < ground.Count(); ++i) {
            GameObject* object = ground[static_cast<uint32_t>(i)];
            if (object->Owner() == LocalPlayerHouse() && object->Kind() != ObjectKind::Building) ++players;
        }
        ready = true;
    }
    ~Battle() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Battle& TheBattle() {
    static Battle battle;
    return battle;
}

// What a plain walk of the ground layer costs: every object's centre against a rectangle.
int32_t WalkGround(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t inside = 0;
    const DisplayLayer& ground = DisplayLayers[0];
    for (int32_t i = 0; i < ground.Count(); ++i) {
        const Coordinate centre = ground[static_cast<uint32_t>(i)]->CenterCoord();
        const int32_t x = CoordX(centre);
        const int32_t y = CoordY(centre);
        inside += (x >= left && x <= right && y >= top && y <= bottom) ? 1 : 0;
    }
    return inside;
}

// The action under the cursor chosen once per pointer move, as the tactical button does while the
// mouse hovers, sweeping across the view; against one plain walk of the ground layer per move.
void BM_MouseActionUnderMovingCursor(benchmark::State& state) {
    Battle& battle = TheBattle();
    if (!battle.ready) {
        state.SkipWithError("no battle");
        return;
    }
    TacticalMap& map = MapDisplay();
    UnselectAll();
    if (GameObject* unit = map.NextObject(nullptr)) unit->Select(VoiceReply::Silent);
    int32_t step = 0;
    int32_t sink = 0;
    MeasureAgainst(
        state, 0, 64,
        [&] {
            step = (step + 37) % (320 * 190);
            map.HandleViewMouse(kInputLeftUp, 1 + step % 318, 9 + step / 320, false);
        },
        [&] {
            step = (step + 37) % (320 * 190);
            sink += WalkGround(step, 0, step + 4096, 4096);
        });
    benchmark::DoNotOptimize(sink);
    state.counters["objects"] = battle.objects;
}
BENCHMARK(BM_MouseActionUnderMovingCursor)->Iterations(200)->UseManualTime()->Unit(benchmark::kNanosecond);

// A band over the whole map, selecting every vehicle and soldier of the player's, against a plain
// walk of the same objects.
void BM_BandSelection(benchmark::State& state) {
    Battle& battle = TheBattle();
    if (!battle.ready) {
        state.SkipWithError("no battle");
        return;
    }
    TacticalMap& map = MapDisplay();
    const int32_t vx = CoordX(map.TacticalPosition());
    const int32_t vy = CoordY(map.TacticalPosition());
    int32_t sink = 0;
    MeasureAgainst(
        state, 0, 10, [&] { map.SelectInBand(-vx, -vy, 64 * 256 - vx, 64 * 256 - vy); },
        [&] { sink += WalkGround(0, 0, 64 * 256, 64 * 256); });
    benchmark::DoNotOptimize(sink);
    state.counters["objects"] = battle.objects;
    state.counters["selected"] = SelectedList.Count();
}
BENCHMARK(BM_BandSelection)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
