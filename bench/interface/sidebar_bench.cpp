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
#include "interface/name_lookups.h"
#include "objects/combat_type.h"
#include "objects/factory.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/map_capture.h"
#include "world/house.h"

namespace {

// The strips' area of the screen: 72 × 110 pixels from (248, 90).
constexpr int32_t kStripsX = 248;
constexpr int32_t kStripsY = 90;
constexpr int32_t kStripsWidth = 72;
constexpr int32_t kStripsHeight = 110;
constexpr int64_t kStripsBytes = int64_t{kStripsWidth} * kStripsHeight;

// The first mission of a demo set written for the run, with both strips full (25 buildings on the
// left; vehicles and soldiers on the right) and every entry's clock running on one factory of its
// strip, half-way through.
struct FullSidebar {
    ScenarioMapCapture capture;
    std::string root;
    bool ready = false;

    FullSidebar() {
        if (!StartFirstMission(capture, root, "sidebar") || PlayerHouse == nullptr) return;
        Sidebar& sidebar = MapDisplay();
        for (int32_t s = 0; s < 2; ++s) sidebar.Strip(s).Init();
        for (int32_t id = 0; id < SidebarStrip::kMaxEntries; ++id) sidebar.AddToStrip(id, kKindBuildingType);
        for (int32_t id = 0; id < 22; ++id) sidebar.AddToStrip(id, kKindUnitType);
        for (int32_t id = 0; id < 3; ++id) sidebar.AddToStrip(id, kKindInfantryType);
        const int32_t left = Job(kKindBuildingType, 0);
        const int32_t right = Job(kKindUnitType, 0);
        if (left < 0 || right < 0) return;
        for (int32_t s = 0; s < 2; ++s) {
            SidebarStrip& strip = sidebar.Strip(s);
            for (int32_t i = 0; i < strip.Count(); ++i) {
                const SidebarEntry& entry = strip.Entry(i);
                sidebar.SetFactory(entry.id, entry.kind, s == 0 ? left : right);
            }
        }
        SelectDrawSurface(&HiddenPage);
        ready = sidebar.Strip(0).Count() == SidebarStrip::kMaxEntries &&
                sidebar.Strip(1).Count() == SidebarStrip::kMaxEntries;
    }
    ~FullSidebar() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A running factory of the player's side for a type, half-way through; its pool index, -1 none.
    static int32_t Job(uint8_t kind, int32_t id) {
        Factory* factory = AllocateFactory();
        if (factory == nullptr ||
            !SetProductType(*factory, PlayerHouse, TypeFromKind(kind, static_cast<int8_t>(id))) ||
            !StartFactory(*factory)) {
            return -1;
        }
        factory->stage = kFactoryStages / 2;
        return FactoryPool.PoolIndexOf(factory);
    }
};

FullSidebar& TheSidebar() {
    static FullSidebar sidebar;
    return sidebar;
}

// Both strips drawn whole (four icons each with their clocks, the empty area and the arrows), against
// a copy of the strips' pixels.
void BM_SidebarStripsRedraw(benchmark::State& state) {
    if (!TheSidebar().ready) {
        state.SkipWithError("no sidebar");
        return;
    }
    Sidebar& sidebar = MapDisplay();
    std::vector<uint8_t> copy(kStripsBytes);
    MeasureAgainst(
        state, kStripsBytes, 50,
        [&] {
            sidebar.Strip(0).Draw(true);
            sidebar.Strip(1).Draw(true);
        },
        [&] {
            std::memcpy(copy.data(), HiddenPage.Offset() + kStripsY * HiddenPage.Pitch() + kStripsX,
                        kStripsBytes);
        });
}
BENCHMARK(BM_SidebarStripsRedraw)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
