#include <string>

#include "world/cell_map.h"
#include "world/section_keys.h"
#include "world/terrain.h"
#include "world/trigger.h"

// The scenario's terrain section: each piece made on its cell and given its trigger. It stands above the
// triggers; the terrain itself (world/terrain.cpp) stands below them.

void ReadTerrains(const char* scenarioText) {
    for (const SectionLine& line : ReadSectionLines("TERRAIN", scenarioText, "\r\n")) {
        const size_t comma = line.value.find(',');
        const std::string name = line.value.substr(0, comma);
        const std::string triggerName = comma == std::string::npos ? "" : line.value.substr(comma + 1);
        const int8_t id = TerrainTypeFromName(name.c_str());
        if (id < 0 || !CellOnMap(line.keyNumber)) continue;
        Terrain* terrain = CreateTerrain(id, static_cast<CellNumber>(line.keyNumber));
        if (terrain == nullptr || terrain->IsOffMap()) continue;
        Trigger* trigger = FindTriggerByName(triggerName.c_str());
        if (trigger == nullptr) continue;
        terrain->trigger = trigger;
        ++trigger->holders;
    }
}
