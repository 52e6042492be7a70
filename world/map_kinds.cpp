#include <algorithm>

#include "world/map_state.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

// What the map level does with every one of its pools at once: their making and their reset. It stands
// above the overlays, smudges, templates and terrain, so that the map's state below them needs none of
// them.

MapState::MapState()
    : terrain(TargetKind::Terrain),
      templates(TargetKind::Template),
      smudges(TargetKind::None),
      overlays(TargetKind::None) {}

MapState::~MapState() = default;

void ResetMapState() {
    Vector<Trigger*>& triggers = TheMap.cell_triggers;
    std::fill(triggers.Items(), triggers.Items() + triggers.Size(), nullptr);
    TheMap.logic_list.Init();
    // The draw layers hold the objects about to be freed as well.
    for (DisplayLayer& layer : TheMap.display_layers) layer.Init();
    TheMap.terrain.ResetPool();
    TheMap.templates.ResetPool();
    TheMap.smudges.ResetPool();
    TheMap.overlays.ResetPool();
    TheMap.overlay_placement_owner = HouseId::kNone;
    TheMap.smudge_placement_owner = HouseId::kNone;
}
